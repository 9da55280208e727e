#pragma once

// The value holder inside the self-drawn controls: a juce::Slider that keeps the value, carries the
// parameter attachment and (where the control lets it) takes the mouse, but paints nothing. Its colours
// are transparent anyway; JUCE's look-and-feel would still build and fill every arc of a rotary slider on
// each paint of the control, for no pixel.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class SilentSlider final : public juce::Slider
{
public:
    void paint (juce::Graphics&) override {}
};
} // namespace halvane::editor
