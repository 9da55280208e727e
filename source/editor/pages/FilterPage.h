#pragma once

// The Filter page: both filters with their response displays, the filter envelope and the character controls.
// Placeholder until the page is built: it keeps the page's place in the editor and paints nothing, so the
// editor's background shows through.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class FilterPage : public juce::Component
{
public:
    explicit FilterPage (HalvaneStrellAudioProcessor& processor);
    ~FilterPage() override;

private:
    [[maybe_unused]] HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterPage)
};
} // namespace halvane::editor
