/*
 * Takes a snapshot of the processor's presets and works out which of them a category lists, and in
 * what order. readCatalogue asks the processor about each preset in index order, and listedIndices
 * then reads only that copy, so its results are positions in the vector it was given and hold
 * until the stored presets change.
 */
#include "editor/PresetCatalogue.h"

#include "processor/PluginProcessor.h"

namespace halvane::editor::presetlist
{
std::vector<StoredPreset> readCatalogue (const HalvaneStrellAudioProcessor& processor)
{
    const auto total = processor.getNumFactoryPresets();
    const auto factoryCount = processor.getBuiltInFactoryPresetCount();
    std::vector<StoredPreset> catalogue;
    catalogue.reserve ((size_t) juce::jmax (0, total));

    for (int i = 0; i < total; ++i)
    {
        const auto preset = processor.getPresetData (i);
        const auto isFactory = i < factoryCount;
        // Favourites are looked up by name and factory flag, not by index.
        catalogue.push_back ({ preset.name, preset.category, isFactory, processor.isPresetFavourite (preset.name, isFactory) });
    }

    return catalogue;
}

std::vector<int> listedIndices (const std::vector<StoredPreset>& presets, const juce::String& category)
{
    const auto onlyFavourites = category == "Favourites";
    const auto any = onlyFavourites || category == "All Presets" || category == "All Pads";

    std::vector<int> favourites, others;

    for (int i = 0; i < (int) presets.size(); ++i)
    {
        const auto& preset = presets[(size_t) i];
        const auto listed = any || preset.category == category || (! preset.isFactory && category == "User");

        if (! listed)
            continue;

        if (preset.favourite)
            favourites.push_back (i);
        else if (! onlyFavourites)
            others.push_back (i);
    }

    // With presets 0 to 3 and only 2 a favourite, "All Presets" gives 2, 0, 1, 3.
    favourites.insert (favourites.end(), others.begin(), others.end());
    return favourites;
}
} // namespace halvane::editor::presetlist
