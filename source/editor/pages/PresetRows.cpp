/*
 * Turns the catalogue of stored presets into the rows the list shows, and finds the row of the
 * current preset among them. The selector's text becomes a Source, which with the shown category
 * picks the indices to list; the source and the needle then drop entries without reordering the
 * rest. Nothing is kept between calls, so a change of source, category or needle needs a fresh
 * build.
 */
#include "editor/pages/PresetRows.h"

namespace halvane::editor::presetrows
{
Source sourceFromText (const juce::String& text)
{
    if (text == "Factory")
        return Source::factory;
    if (text == "User")
        return Source::user;
    if (text == "Favourites")
        return Source::favourites;
    return Source::all;
}

juce::String listCategory (Source source, const juce::String& shownCategory)
{
    if (source == Source::favourites)
        return "Favourites";

    return shownCategory.isEmpty() ? juce::String ("All Presets") : shownCategory;
}

juce::String searchNeedle (const juce::String& searchText) { return searchText.trim().toLowerCase(); }

// The needle must already be lower case, as searchNeedle returns it: only the joined text is
// lowered here. "sea pa" finds "Deep Sea" in "Pads".
bool matchesSearch (const juce::String& name, const juce::String& category, const juce::String& needle)
{
    if (needle.isEmpty())
        return true;

    // Joined, so a needle may run from the end of the name into the category.
    return (name + " " + category).toLowerCase().contains (needle);
}

std::vector<PresetRow> buildRows (const std::vector<presetlist::StoredPreset>& catalogue, Source source, const juce::String& shownCategory,
                                  const juce::String& needle)
{
    std::vector<PresetRow> rows;

    for (const auto index : presetlist::listedIndices (catalogue, listCategory (source, shownCategory)))
    {
        const auto& preset = catalogue[(size_t) index];

        if ((source == Source::factory && ! preset.isFactory) || (source == Source::user && preset.isFactory))
            continue;

        if (source == Source::favourites && ! preset.favourite)
            continue;

        if (! matchesSearch (preset.name, preset.category, needle))
            continue;

        rows.push_back ({ index, preset.name, preset.category, preset.isFactory, preset.favourite });
    }

    return rows;
}

// An index of 0 or more decides alone: if its row is filtered out the answer is -1, even when a
// listed row has the same name.
int rowForCurrentPreset (const std::vector<PresetRow>& rows, int currentIndex, const juce::String& currentName)
{
    if (currentIndex < 0 && currentName.isEmpty())
        return -1;

    for (size_t k = 0; k < rows.size(); ++k)
    {
        const auto& row = rows[k];

        if (currentIndex >= 0 ? row.presetIndex == currentIndex : row.name == currentName)
            return (int) k;
    }

    return -1;
}

juce::String footerText (int factoryCount, int visibleRows)
{
    return juce::String (factoryCount) + " factory presets  |  " + juce::String (visibleRows) + " visible";
}

juce::String browserSubtitle (int factoryCount)
{
    return juce::String (factoryCount) + " hand-tailored cinematic factory sounds, user presets, favourites and search";
}
} // namespace halvane::editor::presetrows
