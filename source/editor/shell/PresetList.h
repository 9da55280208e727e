#pragma once

// The preset bar's choice among the stored presets it lists (editor/PresetCatalogue.h).

#include "editor/PresetCatalogue.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace halvane::editor::presetlist
{
// The item to select for the current preset: the entry with its index, or, when the current preset has
// no index (a generated or restored sound), the first entry with its name. -1 for none.
int entryForCurrentPreset (const std::vector<int>& indices, const juce::StringArray& names, int currentIndex,
                           const juce::String& currentName);
} // namespace halvane::editor::presetlist
