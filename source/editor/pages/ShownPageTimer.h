#pragma once

// The timer of a page that refreshes itself from the processor: it ticks only while the page is on
// screen, so a hidden page costs nothing. Page derives from it and from juce::Component, and has
// refreshFromProcessor(), one tick's work whether shown or not.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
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
