#pragma once

// The Matrix page: the twelve modulation routes.
// Placeholder until the page is built: it keeps the page's place in the editor and paints nothing, so the
// editor's background shows through.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class MatrixPage : public juce::Component
{
public:
    explicit MatrixPage (HalvaneStrellAudioProcessor& processor);
    ~MatrixPage() override;

private:
    [[maybe_unused]] HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MatrixPage)
};
} // namespace halvane::editor
