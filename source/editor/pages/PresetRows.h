#pragma once

// The rows of the Presets page's list: the library's list for a category, each row keeping its own
// preset index (a user preset named like a factory one stays itself), filtered by the source selector
// and the search text. Plain functions over a catalogue of the stored presets, so the rules can be
// checked, and timed over a large library, without a window.

#include "editor/PresetCatalogue.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace halvane::editor::presetrows
{
struct PresetRow
{
    int presetIndex = -1; // factory presets first, user presets after them
    juce::String name;
    juce::String category;
    bool isFactory = true;
    bool isFavourite = false;
};

enum class Source
{
    all,
    factory,
    user,
    favourites
};

// The source selector's text; an empty or unknown text lists everything.
Source sourceFromText (const juce::String& text);

// The category the library lists: "Favourites" under that source, else the shown category ("All
// Presets" when the box is empty).
juce::String listCategory (Source source, const juce::String& shownCategory);

// The search needle: surrounding white space trimmed, lower case.
juce::String searchNeedle (const juce::String& searchText);

// A preset matches when its name, a space and its category, lower-cased, contain the needle; an empty
// needle matches everything.
bool matchesSearch (const juce::String& name, const juce::String& category, const juce::String& needle);

// Catalogue entry i is preset index i (the first factoryCount are factory presets).
std::vector<PresetRow> buildRows (const std::vector<presetlist::StoredPreset>& catalogue, Source source, const juce::String& shownCategory,
                                  const juce::String& needle);

// The row to select for the current preset: the row with its index; for a preset without one (generated,
// or restored from a host project) the first row with its name; -1 when none.
int rowForCurrentPreset (const std::vector<PresetRow>& rows, int currentIndex, const juce::String& currentName);

// The browser's footer: "280 factory presets  |  12 visible".
juce::String footerText (int factoryCount, int visibleRows);

// The browser's subtitle, counting the same factory presets as the footer.
juce::String browserSubtitle (int factoryCount);
} // namespace halvane::editor::presetrows
