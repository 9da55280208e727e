#pragma once

// The timer of a page that refreshes itself from the processor: it ticks only while the page is on
// screen, so a hidden page costs nothing. Page derives from it and from juce::Component, and has
// refreshFromProcessor(), one tick's work whether shown or not.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
// Runs a component's timer only while the component is visible. A hidden page's tick would do nothing,
// yet every running timer still wakes the message thread on each period: an idle window paid for the
// timers of all its hidden pages. Call from the constructor and from visibilityChanged().
inline void runTimerWhileVisible (juce::Component& component, juce::Timer& timer, int hz)
{
    if (! component.isVisible())
        timer.stopTimer();
    else if (! timer.isTimerRunning())
        timer.startTimerHz (hz);
}

template <typename Page>
class ShownPageTimer : public juce::Timer
{
public:
    void timerCallback() final
    {
        auto& page = static_cast<Page&> (*this);

        if (page.isShowing())
            page.refreshFromProcessor();
    }
};
} // namespace halvane::editor
