#pragma once

// The Fx page: chorus, ensemble, dimension, delay, reverb and the glass and glow stage.
// Placeholder until the page is built: it keeps the page's place in the editor and paints nothing.

#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class FxPage : public juce::Component
{
public:
    explicit FxPage (HalvaneStrellAudioProcessor& processor);
    ~FxPage() override;

    // Greys out the effects that the current performance mode switches off. The editor calls it after a
    // performance-mode click, whether the page is showing or not.
    void updatePerformanceModeRestrictions();

private:
    [[maybe_unused]] HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FxPage)
};
} // namespace halvane::editor
