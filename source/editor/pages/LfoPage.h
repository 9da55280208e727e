#pragma once

// The Motion page: the three LFOs and the two random sources.
// Placeholder until the page is built: it keeps the page's place in the editor and paints nothing, so the
// editor's background shows through.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class LfoPage : public juce::Component
{
public:
    explicit LfoPage (HalvaneStrellAudioProcessor& processor);
    ~LfoPage() override;

private:
    [[maybe_unused]] HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfoPage)
};
} // namespace halvane::editor
