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

#include <algorithm>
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

// Ten ticks to settle, then forty counted: no repaint's larger side may pass `largestRepaint` pixels,
// and with 0 nothing may repaint at all.
void expectSettledTicksRepaintAtMost (Editor& e, LiveProcessor& live, int largestRepaint)
{
    std::vector<juce::Timer*> timers;
    collectRunningTimers (e, timers);
    ASSERT_FALSE (timers.empty());

    for (int i = 0; i < 10; ++i)
        tickAll (live, timers);

    const RepaintCounter repaints (e);

    for (int i = 0; i < 40; ++i)
        tickAll (live, timers);

    if (largestRepaint == 0)
    {
        EXPECT_EQ (repaints.count(), 0) << "first repaint: "
                                        << (repaints.repaintedAreas().empty() ? juce::String()
                                                                              : repaints.repaintedAreas().front().toString());
    }

    for (const auto& r : repaints.repaintedAreas())
        EXPECT_LE (juce::jmax (r.getWidth(), r.getHeight()), largestRepaint) << r.toString();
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
            expectSettledTicksRepaintAtMost (e, open.live, c.largestRepaint);
        }
}

// The same after a chord played and released, with the host's blocks running on past its tail: once the
// tail has come to silence the activity stands still, and so does every page but what the default
// sound's free-running LFO moves (a Main knob's ring, the Motion page's phase markers).
TEST (SilentWindowTicks, PagesComeToRestAfterAReleasedChord)
{
    HALVANE_REQUIRE_DISPLAY();

    struct Case
    {
        Editor::HalvanePage page;
        int largestRepaint; // as above
    };

    const Case cases[] = { { Editor::pageMain, 70 },     { Editor::pageEngine, 0 }, { Editor::pageLayers, 0 }, { Editor::pageAura, 0 },
                           { Editor::pageDrift, 0 },     { Editor::pageEnv, 0 },    { Editor::pageFilter, 0 }, { Editor::pageMotion, 24 },
                           { Editor::pageMotionEnv, 0 }, { Editor::pageFx, 0 },     { Editor::pageMatrix, 0 }, { Editor::pagePresets, 0 } };

    OpenEditor open;
    auto& e = open.editor();
    const ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });
    pumpMessages();

    open.live.playChord ({ 48, 55, 60, 64, 67 }, 190, 100);
    ASSERT_GT (open.live->getGuiOutputActivity(), 0.05f);
    open.live.releaseAll();

    // 40 s of blocks, about 10 s past the tail the host is told of.
    open.live.renderBlocks (3750);
    const auto settled = open.live->getGuiOutputActivity();
    open.live.renderBlocks (90);
    EXPECT_EQ (settled, 0.0f);
    EXPECT_EQ (open.live->getGuiOutputActivity(), 0.0f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Editor::getPageName (c.page).toStdString());
        e.switchToPage (c.page);
        pumpMessages();
        ASSERT_NE (e.getPeer(), nullptr);
        e.getPeer()->performAnyPendingRepaintsNow();
        expectSettledTicksRepaintAtMost (e, open.live, c.largestRepaint);
    }
}

// Every running timer wakes the message thread on each period, even one whose tick does nothing because
// its page is hidden. On each page only the editor's timer and the timer of what that page shows run,
// whatever page was shown before.
TEST (SilentWindowTicks, OnlyTheShownPageRunsATimer)
{
    OpenEditor open;
    auto& e = open.editor();
    e.setVisible (true);

    struct Case
    {
        Editor::HalvanePage page;
        juce::Timer* own; // besides the editor's; null: none
    };

    const Case cases[] = { { Editor::pageEnv, &e.envelopePage },  { Editor::pageMain, &e.visionCore },
                           { Editor::pageFilter, &e.filterPage }, { Editor::pageEngine, nullptr },
                           { Editor::pageMotion, &e.lfoPage },    { Editor::pageMotionEnv, &e.motionEnvelopePage },
                           { Editor::pageLayers, nullptr },       { Editor::pageFx, &e.fxPage },
                           { Editor::pageMatrix, &e.matrixPage }, { Editor::pagePresets, &e.presetsPage },
                           { Editor::pageDrift, nullptr },        { Editor::pageMain, &e.visionCore },
                           { Editor::pageAura, nullptr } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Editor::getPageName (c.page).toStdString());
        e.switchToPage (c.page);

        std::vector<juce::Timer*> running;
        collectRunningTimers (e, running);
        std::vector<juce::Timer*> expected { &e };

        if (c.own != nullptr)
            expected.push_back (c.own);

        std::sort (running.begin(), running.end());
        std::sort (expected.begin(), expected.end());
        EXPECT_EQ (running, expected);
    }
}

// The central visual ticks only on the main page: a colour setting changed while another page showed
// must be in its first paint when the main page comes back, not one tick later.
TEST (SilentWindowTicks, TheVisualShowsSettingsChangedWhileHidden)
{
    OpenEditor open;
    auto& e = open.editor();
    e.setVisible (true);
    fireTimer (e.visionCore);
    const auto before = e.visionCore.getBlends();

    e.switchToPage (Editor::pageFx);
    open.live.setParameter ("glowAmount", 0.95f);
    open.live.setParameter ("warmth", 0.9f);
    e.switchToPage (Editor::pageMain);

    const auto same = [] (const auto& a, const auto& b) { return a.warm == b.warm && a.cool == b.cool && a.core == b.core; };
    const auto shown = e.visionCore.getBlends();
    EXPECT_FALSE (same (shown, before));

    // The next tick finds nothing new to show.
    const RepaintCounter repaints (e.visionCore);
    fireTimer (e.visionCore);
    EXPECT_EQ (repaints.count(), 0);
    EXPECT_TRUE (same (e.visionCore.getBlends(), shown));
}
