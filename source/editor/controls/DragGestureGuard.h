#pragma once

// Closes host gestures that a teardown would leave open. A slider's attachment begins a gesture when a
// drag starts and ends it when the drag ends; if the owner is destroyed mid-drag, its attachments go
// before its widgets and the end never reaches the host, which then keeps the parameter "touched".
// The guard watches the drags and ends, on request, every gesture still open.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace halvane::editor
{
class DragGestureGuard final : private juce::Slider::Listener
{
public:
    DragGestureGuard() = default;
    ~DragGestureGuard() override;

    // Watches the slider's drags as gestures on the parameter (nothing is watched for a null parameter).
    void watch (juce::Slider& slider, juce::AudioProcessorParameter* parameter);

    // Ends every open gesture and stops watching. Call it before the attachments are destroyed; after
    // it, a late drag end reaches no one.
    void endOpenGesturesAndDetach();

    int getNumOpenGestures() const noexcept;

private:
    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    struct Watched
    {
        juce::Component::SafePointer<juce::Slider> slider;
        juce::AudioProcessorParameter* parameter = nullptr;
        bool open = false;
    };

    std::vector<Watched> watched;

    JUCE_DECLARE_NON_COPYABLE (DragGestureGuard)
};
} // namespace halvane::editor
