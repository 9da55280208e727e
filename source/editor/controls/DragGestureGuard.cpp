/*
 * Keeps an entry for each watched slider, whose flag follows the drag callbacks, and uses the
 * flags to send the gesture ends still owed. Parameters are held as plain pointers, so they must
 * stay alive until endOpenGesturesAndDetach has run.
 */
#include "editor/controls/DragGestureGuard.h"

namespace halvane::editor
{
// After an explicit call the list is empty, so this one does nothing and no gesture ends twice.
DragGestureGuard::~DragGestureGuard() { endOpenGesturesAndDetach(); }

void DragGestureGuard::watch (juce::Slider& slider, juce::AudioProcessorParameter* parameter)
{
    if (parameter == nullptr)
        return;

    slider.addListener (this);
    watched.push_back ({ &slider, parameter, false });
}

void DragGestureGuard::endOpenGesturesAndDetach()
{
    for (auto& entry : watched)
    {
        if (entry.open)
            entry.parameter->endChangeGesture();

        entry.open = false;

        // The pointer turns null when its slider is deleted; the gesture above is ended either
        // way.
        if (auto* slider = entry.slider.getComponent())
            slider->removeListener (this);
    }

    watched.clear();
}

int DragGestureGuard::getNumOpenGestures() const noexcept
{
    int open = 0;

    for (const auto& entry : watched)
        open += entry.open ? 1 : 0;

    return open;
}

void DragGestureGuard::sliderDragStarted (juce::Slider* slider)
{
    for (auto& entry : watched)
        if (entry.slider.getComponent() == slider)
            entry.open = true;
}

void DragGestureGuard::sliderDragEnded (juce::Slider* slider)
{
    for (auto& entry : watched)
        if (entry.slider.getComponent() == slider)
            entry.open = false;
}
} // namespace halvane::editor
