/*
 * Ties together the editor's four mode buttons, the performanceMode parameter behind them and the
 * look of the main page's effect controls. A change is driven from both ends: a click writes the
 * parameters and restyles the controls, while a value set from outside reaches the buttons on a
 * tick of the editor's timer. Ticks are fired by hand, so no test has to wait for the real timer.
 */
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
// Components keep their alpha in 8 bits.
constexpr float alphaStep = 1.0f / 255.0f;

// A button's place here is its mode number, 0 for Full up to 3 for Ultra Saver, so reordering the
// list breaks the values the tests expect. The pointers belong to the editor and end with it.
std::array<juce::TextButton*, 4> segments (Editor& e)
{
    return { &e.fullModeButton, &e.optimalModeButton, &e.cpuSaverModeButton, &e.ultraSaverModeButton };
}

// Gives the value in the parameter's own range, 0 to 3 for the mode, where getValue() gives 0 to
// 1. The id must name an existing parameter, since the pointer is read straight away.
float rawValue (OpenEditor& open, const char* id) { return open.live.tree().getRawParameterValue (id)->load(); }
} // namespace

TEST (EditorPerformanceMode, ASegmentClickWritesTheModeInOneGestureAndTheLegacySwitch)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& tree = open.live.tree();

    struct Case
    {
        int segment;
        float cpuSaver;
    };

    // The order 2, 1, 3, 0 makes the expected cpuSaver value flip on each pass, so from the second
    // click on, a switch left as it was would fail.
    for (const auto& c : { Case { 2, 1.0f }, Case { 1, 0.0f }, Case { 3, 1.0f }, Case { 0, 0.0f } })
    {
        SCOPED_TRACE (c.segment);
        ParameterWatcher mode (*tree.getParameter ("performanceMode"));
        ParameterWatcher legacy (*tree.getParameter ("cpuSaver"));
        const auto fxUpdates = e.getFxPageModeUpdateCount();

        clickButton (*segments (e)[(size_t) c.segment]);

        EXPECT_FLOAT_EQ (rawValue (open, "performanceMode"), (float) c.segment);
        // Normalised over three steps: segment 2 reads 2 / 3, about 0.667, while its raw value is
        // 2.
        EXPECT_NEAR (tree.getParameter ("performanceMode")->getValue(), c.segment / 3.0f, 1.0e-6f);
        EXPECT_EQ (mode.gestureBegins, 1);
        EXPECT_EQ (mode.gestureEnds, 1);
        EXPECT_EQ (mode.valueChangesOutsideGesture, 0);
        EXPECT_FLOAT_EQ (rawValue (open, "cpuSaver"), c.cpuSaver);
        // cpuSaver changes with no gesture of its own, so the click counts as one edit, that of
        // the mode.
        EXPECT_EQ (legacy.gestureBegins, 0);

        // Exactly the chosen segment is on and fully opaque; the segments never toggle themselves.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (segments (e)[(size_t) i]->getToggleState(), i == c.segment);
            // 0.72 falls between two 8-bit levels (183.6 of 255), hence the tolerance of one step.
            EXPECT_NEAR (segments (e)[(size_t) i]->getAlpha(), i == c.segment ? 1.0f : 0.72f, alphaStep);
        }

        // The Fx page is told at once, although it is not showing.
        EXPECT_FALSE (e.fxPage.isVisible());
        EXPECT_EQ (e.getFxPageModeUpdateCount(), fxUpdates + 1);
    }
}

TEST (EditorPerformanceMode, ThinnerModesGreyOutTheMainPageEffects)
{
    OpenEditor open;
    auto& e = open.editor();

    // Enabled per mode 0..3: chorus, ensemble, dimension, reverb toggle, sparkle knob, reverb knob.
    const std::array<std::array<bool, 6>, 4> enabled { { { true, true, true, true, true, true },
                                                         { true, true, true, true, true, true },
                                                         { true, false, false, true, false, true },
                                                         { false, false, false, false, false, false } } };

    for (int m = 0; m < 4; ++m)
    {
        SCOPED_TRACE (m);
        clickButton (*segments (e)[(size_t) m]);

        // Same order as the table's columns: in mode 2 the chorus, the reverb toggle and the
        // reverb knob stay on, and the other three are greyed out.
        const juce::Component* controls[] = { &e.chorusToggle, &e.ensembleToggle, &e.dimensionToggle,
                                              &e.reverbToggle, &e.sparkleKnob,    &e.reverbKnob };

        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_EQ (controls[i]->isEnabled(), enabled[(size_t) m][i]) << i;
            EXPECT_NEAR (controls[i]->getAlpha(), enabled[(size_t) m][i] ? 1.0f : 0.3f, alphaStep) << i;
        }

        // These four stay live in every mode: greying out picks its controls and is not applied to
        // the whole page.
        for (const juce::Component* envelope : { &e.attackKnob, &e.decayKnob, &e.sustainKnob, &e.releaseKnob })
        {
            EXPECT_TRUE (envelope->isEnabled());
            EXPECT_FLOAT_EQ (envelope->getAlpha(), 1.0f);
        }
    }

    // The controls keep their parameter values; only their state and look change.
    EXPECT_FLOAT_EQ (rawValue (open, "reverb"), e.reverbToggle.getToggleState() ? 1.0f : 0.0f);
}

TEST (EditorPerformanceMode, TheTimerFollowsAModeSetElsewhere)
{
    OpenEditor open;
    auto& e = open.editor();

    // The host automates the mode; the header follows at the next tick.
    open.live.setParameter ("performanceMode", 1.0f);
    // The 1.0 just set is normalised, the top of the range, so it means mode 3 and not mode 1.
    fireTimer (e);
    EXPECT_TRUE (e.ultraSaverModeButton.getToggleState());
    EXPECT_FALSE (e.chorusToggle.isEnabled());

    // And back to Full: every effect control returns.
    open.live.setParameter ("performanceMode", 0.0f);
    fireTimer (e);
    EXPECT_TRUE (e.fullModeButton.getToggleState());
    EXPECT_TRUE (e.chorusToggle.isEnabled());
}

TEST (EditorPerformanceMode, AnUnchangedModeRepaintsNothingOnATick)
{
    OpenEditor open;
    auto& e = open.editor();
    // JUCE drops the repaint requests of a hidden component, so without this the zeros below would
    // prove nothing.
    e.setVisible (true);
    clickButton (e.ultraSaverModeButton);
    pumpMessages();

    // Counting starts only after the click's messages are pumped, which keeps the repaints of the
    // mode change itself out of the counts.
    RepaintCounter chorus (e.chorusToggle);
    RepaintCounter segment (e.ultraSaverModeButton);
    fireTimer (e, 5);
    EXPECT_EQ (chorus.count(), 0);
    EXPECT_EQ (segment.count(), 0);
}
