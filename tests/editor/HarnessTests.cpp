/*
 * Tests the editor test support itself: a JUCE assertion must fail the running test, saved
 * pictures must land in the build folder, the live processor must sound after a chord, and timers
 * and repaints must be driven and counted by hand. The tests share no state.
 */
#include "editor/support/EditorHarness.h"

#include <gtest/gtest-spi.h>

using namespace halvane::test::editor;

// The harness's own promises, so a later editor test can trust a green run.
TEST (EditorHarness, AJuceAssertionFailsTheTest)
{
#if JUCE_LOG_ASSERTIONS
    // The macro catches the expected failure, so this passes only when the assertion did report
    // one with that text.
    EXPECT_NONFATAL_FAILURE (jassertfalse, "JUCE Assertion failure");
#else
    GTEST_SKIP() << "assertions are logged only in test builds";
#endif
}

TEST (EditorHarness, PicturesGoUnderTheBuildFolder)
{
    const auto file = savePicture (juce::Image (juce::Image::ARGB, 4, 4, true), "harness-check");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getParentDirectory().getFileName(), "editor-pictures");
    EXPECT_TRUE (file.getParentDirectory().getSiblingFile ("CMakeCache.txt").existsAsFile()); // a build folder
    file.deleteFile();
}

TEST (EditorHarness, TheLiveProcessorIsSounding)
{
    LiveProcessor live;
    live.playChord();
    EXPECT_GT (live->getGuiOutputActivity(), 0.0f);

    const auto telemetry = live->getEnvelopeTelemetrySnapshot();
    EXPECT_TRUE (telemetry.voices[0].active);
}

TEST (EditorHarness, RepaintsAreCountedAndTimersFireByHand)
{
    struct Ticker : juce::Component, juce::Timer
    {
        void timerCallback() override
        {
            ++ticks;
            repaint();
        }
        int ticks = 0;
    } ticker;

    ticker.setBounds (0, 0, 10, 10);
    ticker.setVisible (true);
    // Attached after sizing and showing, since those ask for repaints too and would upset the
    // count of three.
    RepaintCounter repaints (ticker);

    fireTimer (ticker, 3);
    EXPECT_EQ (ticker.ticks, 3);
    EXPECT_EQ (repaints.count(), 3);

    ticker.setVisible (false); // hidden components drop their repaints
    ticker.repaint();
    EXPECT_EQ (repaints.count(), 3);
}
