#pragma once

// The Presets page: the preset browser with search, favourites, user files and curated variations.
// Placeholder until the page is built: it keeps the page's place in the editor and paints nothing.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class HalvaneStrellAudioProcessorEditor;

namespace halvane::editor
{
class PresetsPage : public juce::Component
{
public:
    // Only stores the editor: the editor's members declared after the pages do not exist yet.
    PresetsPage (HalvaneStrellAudioProcessorEditor& editor, HalvaneStrellAudioProcessor& processor);
    ~PresetsPage() override;

    // Re-reads the preset library and the current preset.
    void syncFromProcessor();

private:
    [[maybe_unused]] HalvaneStrellAudioProcessorEditor& editorRef;
    [[maybe_unused]] HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPage)
};
} // namespace halvane::editor
