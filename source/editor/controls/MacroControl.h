#pragma once

// What the main page's macro controls share: a title and accent, a slider that only holds the value and
// carries the attachment, the modulation amount, and the host gesture a drag holds open.

#include "editor/controls/SilentSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace halvane::editor
{
class MacroControl : public juce::Component
{
public:
    ~MacroControl() override;

    juce::Slider& getSlider() noexcept { return slider; }
    const juce::Slider& getSlider() const noexcept { return slider; }

    float getModulationAmount() const noexcept { return modulationAmount; }

    const juce::String& getTitle() const noexcept { return title; }

    void mouseUp (const juce::MouseEvent& e) override;

protected:
    MacroControl (const juce::String& title, juce::Colour accent, double startValue);

    void beginDragGesture();

    // A wheel step is a host gesture of its own unless a drag holds one open.
    void setValueFromWheel (double value);

    juce::String title;
    juce::Colour accent;
    SilentSlider slider;
    float modulationAmount = 0.0f;

private:
    // Open from mouse-down to mouse-up, so a whole drag is one host gesture.
    std::unique_ptr<juce::Slider::ScopedDragNotification> dragGesture;

    JUCE_DECLARE_NON_COPYABLE (MacroControl)
};
} // namespace halvane::editor
