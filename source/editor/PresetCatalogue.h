#pragma once

// The stored presets as the preset bar and the Presets page list them: each with its own preset index, so
// that two presets sharing a name (a user preset named like a factory one) stay two different entries.

#include <juce_core/juce_core.h>

#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor::presetlist
{
struct StoredPreset
{
    juce::String name;
    juce::String category;
    bool isFactory = true;
    bool favourite = false;
};

// Every stored preset, entry i being preset index i: the factory presets, then the user presets.
std::vector<StoredPreset> readCatalogue (const HalvaneStrellAudioProcessor& processor);

// Preset indices in browser order: favourites first, then the rest, each part in index order. "All
// Presets", "All Pads" and "Favourites" take every preset ("Favourites" only the favourites); "User" takes
// every user preset and the factory presets of a category named "User"; any other category its own.
std::vector<int> listedIndices (const std::vector<StoredPreset>& presets, const juce::String& category);
} // namespace halvane::editor::presetlist
