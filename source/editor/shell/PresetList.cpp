#include "editor/shell/PresetList.h"

namespace halvane::editor::presetlist
{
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

    favourites.insert (favourites.end(), others.begin(), others.end());
    return favourites;
}

int entryForCurrentPreset (const std::vector<int>& indices, const juce::StringArray& names, int currentIndex,
                           const juce::String& currentName)
{
    if (currentIndex >= 0)
    {
        for (size_t k = 0; k < indices.size(); ++k)
            if (indices[k] == currentIndex)
                return (int) k;

        return -1;
    }

    return names.indexOf (currentName);
}
} // namespace halvane::editor::presetlist
