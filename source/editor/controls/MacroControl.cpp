/*
 * Sets up the hidden slider behind a macro control and wraps its value changes in drag
 * notifications. The slider takes no mouse clicks itself: a derived control reads the mouse, calls
 * beginDragGesture on the press and sets the value, and mouseUp here ends the gesture.
 */
#include "editor/controls/MacroControl.h"

#include <optional>

namespace halvane::editor
{
MacroControl::MacroControl (const juce::String& titleToUse, juce::Colour accentToUse, double startValue)
    : title (titleToUse), accent (accentToUse)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0, 0.001);
    // Never notified: the attachment would write it into the parameter (see PageKnob).
    slider.setValue (startValue, juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    slider.setInterceptsMouseClicks (false, false);
    slider.onValueChange = [this] { repaint(); };

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

MacroControl::~MacroControl() = default;

void MacroControl::mouseUp (const juce::MouseEvent&) { dragGesture.reset(); }

void MacroControl::beginDragGesture() { dragGesture = std::make_unique<juce::Slider::ScopedDragNotification> (slider); }

void MacroControl::setValueFromWheel (double value)
{
    // Lives until the function returns, so listeners get the drag start, the value and the drag
    // end in that order.
    std::optional<juce::Slider::ScopedDragNotification> wheelGesture;

    // A second start and end inside a drag would report the drag as over while the button is still
    // down.
    if (dragGesture == nullptr)
        wheelGesture.emplace (slider);

    slider.setValue (value, juce::sendNotificationSync);
}
} // namespace halvane::editor
