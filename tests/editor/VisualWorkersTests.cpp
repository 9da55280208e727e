// The generic pages' moving visuals drawn at once on worker threads: the window gets the same bytes as
// when they are drawn one after the other, tick after tick, at whole and fractional scales; the workers
// run every job exactly once, and none when switched off.

#include "editor/render/StillLayer.h"
#include "editor/pages/generic/VisualWorkers.h"
#include "editor/pages/generic/XPagePictures.h"
#include "editor/support/EditorHarness.h"
#include "editor/support/XPageInputsForTests.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using halvane::editor::StillLayer;
using halvane::editor::xpage::PagePictures;
using halvane::editor::xpage::VisualWorkers;
using halvane::test::editor::imagesIdentical;
using halvane::test::editor::XPageParameters;

namespace
{
struct WorkersSwitch
{
    explicit WorkersSwitch (bool on) { VisualWorkers::setEnabled (on); }
    ~WorkersSwitch() { VisualWorkers::setEnabled (true); }
};
} // namespace

TEST (VisualWorkers, RunEveryJobOnceAndOnlyHereWhenSwitchedOff)
{
    VisualWorkers workers;

    for (const auto on : { true, false })
        for (const auto count : { 0, 1, 2, 5, 7, 70 })
            for (int round = 0; round < 3; ++round)
            {
                const WorkersSwitch switched (on);
                std::array<std::atomic<int>, 80> runs {};
                std::array<std::thread::id, 80> where {};
                std::vector<int> order;

                workers.run (count,
                             [&] (int i)
                             {
                                 runs[(size_t) i]++;
                                 where[(size_t) i] = std::this_thread::get_id();

                                 if (! on)
                                     order.push_back (i);
                             });

                for (int i = 0; i < count; ++i)
                    EXPECT_EQ (runs[(size_t) i].load(), 1) << "job " << i << " of " << count << (on ? ", on" : ", off");

                if (! on)
                    for (int i = 0; i < count; ++i)
                    {
                        EXPECT_EQ (where[(size_t) i], std::this_thread::get_id());
                        EXPECT_EQ (order[(size_t) i], i);
                    }
            }
}

// The caller's job waits (five seconds at most) for another thread to run one: the threads take part.
TEST (VisualWorkers, JobsAreSharedWithTheThreads)
{
    if (VisualWorkers::threadsFor (std::thread::hardware_concurrency()) == 0)
        GTEST_SKIP() << "one core: every job runs on the caller";

    VisualWorkers workers;
    const auto before = VisualWorkers::jobsRunBeside();
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> besideRan { false };

    workers.run (4,
                 [&] (int)
                 {
                     if (std::this_thread::get_id() != caller)
                     {
                         besideRan = true;
                         return;
                     }

                     for (int i = 0; i < 500 && ! besideRan; ++i)
                         std::this_thread::sleep_for (std::chrono::milliseconds (10));
                 });

    EXPECT_TRUE (besideRan);
    EXPECT_GT (VisualWorkers::jobsRunBeside(), before);
}

TEST (VisualWorkers, LeaveTheCallerItsCoreAndStopAtFour)
{
    const std::pair<unsigned int, int> cases[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 4, 3 }, { 5, 4 }, { 64, 4 } };

    for (const auto& [cores, threads] : cases)
        EXPECT_EQ (VisualWorkers::threadsFor (cores), threads) << cores << " cores";
}

// Two painters of the same page fed the same inputs tick after tick, one with the workers and one
// without, each tick asking first what to repaint as the editor's tick does: byte for byte the same
// window and the same areas asked for every tick, once the visuals move and go straight to it, and when
// every kept picture was forgotten meanwhile (each visual makes its own again on its thread, with
// captions in text and the pictures the wells share). After painting what was asked, nothing is left to
// repaint for the same inputs. Every layer sounds, so that every well on the Layers page moves.
TEST (VisualWorkers, GenericPagesDrawTheSameBytesAtOnceAsInTurn)
{
    const auto parameters = XPageParameters()
                                .set ("whiteNoiseMix", 0.4f)
                                .set ("pinkNoiseMix", 0.3f)
                                .set ("windAmount", 0.7f)
                                .set ("subAmount", 0.8f)
                                .set ("shimmerAmount", 0.6f)
                                .set ("textureAmount", 0.7f);

    for (const auto page : { 2, 4 })
        for (const auto scale : { 1.0f, 1.5f, 2.0f })
        {
            PagePictures atOnce, inTurn;
            juce::Image a (juce::Image::ARGB, (int) (1180 * scale), (int) (720 * scale), true);
            juce::Image b (a.getFormat(), a.getWidth(), a.getHeight(), true);
            const auto besideThisPage = VisualWorkers::jobsRunBeside();

            for (int tick = 0; tick < 5; ++tick)
            {
                const auto in = parameters.inputs (0.35f + 0.1f * (float) tick, 0.4f * (float) tick);
                const auto when = "page " + std::to_string (page) + " at " + std::to_string (scale) + "x, tick " + std::to_string (tick);

                if (tick == 4)
                {
                    StillLayer::forgetShared();
                    StillLayer::forgetAll();
                }

                EXPECT_EQ (atOnce.changedAreas (page, in), inTurn.changedAreas (page, in)) << when;

                for (auto* target : { &a, &b })
                {
                    const WorkersSwitch switched (target == &a);
                    juce::Graphics g (*target);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    (target == &a ? atOnce : inTurn).paint (g, page, in);
                }

                EXPECT_TRUE (imagesIdentical (a, b)) << when;
                EXPECT_TRUE (atOnce.changedAreas (page, in, false).empty()) << when << ": painted, yet still to repaint";
            }

            if (VisualWorkers::threadsFor (std::thread::hardware_concurrency()) > 0)
            {
                EXPECT_GT (VisualWorkers::jobsRunBeside(), besideThisPage)
                    << "page " << page << " at " << scale << "x: no visual beside the caller";
            }
        }
}
