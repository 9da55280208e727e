/*
 * Matches by index alone when the current preset has one, so an entry with the same name but
 * another index is not selected by mistake.
 */
#include "editor/shell/PresetList.h"

namespace halvane::editor::presetlist
{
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
