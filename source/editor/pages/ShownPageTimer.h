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

// Component::isShowing for the pages' ticks: the component and its parents visible, their window on the
// desktop and not minimised. Whether it is minimised is asked at most twice a second: on Linux the
// question is a round trip to the X server, which every tick of a shown page paid.
inline bool isOnScreen (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    auto* peer = component.getPeer();

    if (peer == nullptr)
        return false;

    struct Known
    {
        const juce::ComponentPeer* peer = nullptr;
        juce::uint32 askedAt = 0;
        bool minimised = false;
    };

    static Known known; // message thread only
    const auto now = juce::Time::getMillisecondCounter();

    if (known.peer != peer || now - known.askedAt >= 500)
        known = { peer, now, peer->isMinimised() };

    return ! known.minimised;
}

template <typename Page>
class ShownPageTimer : public juce::Timer
{
public:
    void timerCallback() final
    {
        auto& page = static_cast<Page&> (*this);

        if (isOnScreen (page))
            page.refreshFromProcessor();
    }
};
} // namespace halvane::editor
