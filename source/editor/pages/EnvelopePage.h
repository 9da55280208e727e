#pragma once

// The Env page: the amplitude, filter, aura and air envelopes with their graphs.
// Placeholder until the page is built: it keeps the page's place in the editor and paints nothing, so the
// editor's background shows through.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class EnvelopePage : public juce::Component
{
public:
    explicit EnvelopePage (HalvaneStrellAudioProcessor& processor);
    ~EnvelopePage() override;

private:
    [[maybe_unused]] HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopePage)
};
} // namespace halvane::editor
