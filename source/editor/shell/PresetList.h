#pragma once

// Which stored presets the preset bar lists for a category, each with its own preset index, so that two
// presets sharing a name (a user preset named like a factory one) stay two different entries.

#include <juce_core/juce_core.h>

#include <vector>

namespace halvane::editor::presetlist
{
struct StoredPreset
{
    juce::String name;
    juce::String category;
    bool isFactory = true;
    bool favourite = false;
};

// Preset indices in browser order: favourites first, then the rest, each part in index order. "All
// Presets", "All Pads" and "Favourites" take every preset ("Favourites" only the favourites); "User" takes
// every user preset and the factory presets of a category named "User"; any other category its own.
std::vector<int> listedIndices (const std::vector<StoredPreset>& presets, const juce::String& category);

// The item to select for the current preset: the entry with its index, or, when the current preset has
// no index (a generated or restored sound), the first entry with its name. -1 for none.
int entryForCurrentPreset (const std::vector<int>& indices, const juce::StringArray& names, int currentIndex,
                           const juce::String& currentName);
} // namespace halvane::editor::presetlist
