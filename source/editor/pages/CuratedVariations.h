#pragma once

// CURATED VARIATION picks a factory preset of the category shown on the Presets page at random, applies
// it, evolves it and names the result after it. The choices are plain functions here; the page's
// createInspiredPreset runs them against the processor.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace halvane::editor::curated
{
// A category that narrows the draw: not empty and none of "All Presets", "User" and "Favourites".
bool isSpecificCategory (const juce::String& trimmedCategory);

// The category the candidates are listed under: the chosen one when specific, else "All Presets".
juce::String listingCategory (const juce::String& trimmedCategory);

// The factory indices to draw from: for each listed name, in order, the index the library finds for it,
// kept when it is a factory index and, for a specific category, that preset's own category is the
// chosen one. A name listed twice adds its preset twice.
std::vector<int> candidates (const juce::StringArray& listedNames, int factoryCount, const juce::String& chosenCategory,
                             const std::function<int (const juce::String&)>& indexOfName,
                             const std::function<juce::String (int)>& categoryOfIndex);

// The seed of the draw: (count x 7919) XOR the low 32 bits of the address XOR the millisecond counter,
// as a signed 32-bit value widened to 64 bits.
juce::int64 drawSeed (int candidateCount, const void* address, juce::uint32 milliseconds) noexcept;

// "Variation - " followed by the base preset's name.
juce::String variationName (const juce::String& baseName);
} // namespace halvane::editor::curated
