// An open window in silence (the host runs blocks, no note was ever played): once its pictures have
// settled, a tick of every timer the window runs asks to repaint nothing. A repaint of pixels that do not
// change still costs a whole paint of that area on the message thread. The default sound's LFO runs free
// with the blocks: the Motion page's phase markers and a Main knob's modulation ring follow it, and may
// repaint only those small areas, never a whole display, the central visual or the window. (The envelope
// pages have their own test of this.)
//
// However late the window paints: each page is ticked once with its first paint done before the ticks, and
// once with that paint still to come while the ticks run (a loaded message thread), where a tick must not
// ask again for what it already asked for.

#include "editor/support/EditorFixture.h"
#include "editor/support/EditorHarness.h"

#include <vector>

using namespace halvane::test::editor;

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;

void collectRunningTimers (juce::Component& component, std::vector<juce::Timer*>& timers)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component); timer != nullptr && timer->isTimerRunning())
        timers.push_back (timer);

    for (auto* child : component.getChildren())
        collectRunningTimers (*child, timers);
}

// Three blocks of audio, then each running timer once: about one 30 Hz tick of a host at 48 kHz.
void tickAll (LiveProcessor& live, const std::vector<juce::Timer*>& timers)
{
    live.renderBlocks (3);

    for (auto* timer : timers)
        fireTimer (*timer);
}
} // namespace

TEST (SilentWindowTicks, SettledPagesRepaintNothing)
{
    HALVANE_REQUIRE_DISPLAY();

    struct Case
    {
        Editor::HalvanePage page;
        int largestRepaint; // the largest side of any one repaint, in pixels; 0: nothing repaints
    };

    const Case cases[] = { { Editor::pageMain, 70 },  { Editor::pageEngine, 0 }, { Editor::pageLayers, 0 },  { Editor::pageAura, 0 },
                           { Editor::pageDrift, 0 },  { Editor::pageFilter, 0 }, { Editor::pageMotion, 24 }, { Editor::pageFx, 0 },
                           { Editor::pageMatrix, 0 }, { Editor::pagePresets, 0 } };

    for (const auto& c : cases)
        for (const bool paintedFirst : { true, false })
        {
            SCOPED_TRACE (Editor::getPageName (c.page).toStdString() + (paintedFirst ? ", painted first" : ", paint still to come"));
            OpenEditor open;
            auto& e = open.editor();
            const ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });
            pumpMessages();
            e.switchToPage (c.page);

            if (paintedFirst)
            {
                pumpMessages();
                ASSERT_NE (e.getPeer(), nullptr);
                e.getPeer()->performAnyPendingRepaintsNow();
            }

            ASSERT_EQ (open.live->getGuiOutputActivity(), 0.0f);

            std::vector<juce::Timer*> timers;
            collectRunningTimers (e, timers);
            ASSERT_FALSE (timers.empty());

            for (int i = 0; i < 10; ++i)
                tickAll (open.live, timers);

            const RepaintCounter repaints (e);

            for (int i = 0; i < 40; ++i)
                tickAll (open.live, timers);

            if (c.largestRepaint == 0)
            {
                EXPECT_EQ (repaints.count(), 0)
                    << "first repaint: "
                    << (repaints.repaintedAreas().empty() ? juce::String() : repaints.repaintedAreas().front().toString());
            }

            for (const auto& r : repaints.repaintedAreas())
                EXPECT_LE (juce::jmax (r.getWidth(), r.getHeight()), c.largestRepaint) << r.toString();
        }
}
