/*
 * Checks the arithmetic of the moving orb first and the component built on it afterwards. The
 * first tests pass plain structs to the free functions for speed, phase and colour blends, so they
 * need no processor. The later ones build a core from a live processor's parameter tree and an
 * activity callback, advance it by firing its timer by hand, then paint it into an image. The
 * phase moves only on such ticks, so each test decides how many pass between two pictures.
 */
#include "editor/visuals/VisionCore.h"
#include "editor/support/EditorHarness.h"
#include "support/RealtimeGuard.h"

#include <cmath>
#include <limits>

using namespace halvane::test::editor;
using halvane::editor::VisionCore;
namespace vision = halvane::editor::vision;

namespace
{
const juce::Colour backdrop (9, 11, 17);
const auto missing = std::numeric_limits<float>::quiet_NaN(); // a parameter the tree lacks

// Positional so that a test case fits on one row: the mode, the three filter switches (filter 1,
// filter 2, envelope), then the five amounts with filter motion last. All but the mode are floats,
// so a swapped pair compiles silently.
vision::PhaseInputs phaseInputs (int mode, float f1, float f2, float fe, float m, float d, float h, float s, float fm)
{
    vision::PhaseInputs in;
    in.mode = mode;
    in.filter1Enabled = f1;
    in.filter2Enabled = f2;
    in.filterEnvEnabled = fe;
    in.motion = m;
    in.drift = d;
    in.halvane = h;
    in.slowDriftAmount = s;
    in.filterMotion = fm;
    return in;
}

// The lambda keeps a reference, not a copy, so the processor must outlive the core that holds it.
// The tests declare the processor first, which makes it the last to be destroyed.
std::function<float()> outputActivityOf (HalvaneStrellAudioProcessor& processor)
{
    return [&processor] { return processor.getGuiOutputActivity(); };
}
} // namespace

TEST (VisionCore, PhaseSpeedFollowsTheMotionControlsAndTheMode)
{
    struct Case
    {
        vision::PhaseInputs in;
        float speed;
        const char* what;
    };
    // The expected speed is 0.01 plus 0.072 times a weighted sum of the amounts, 0.082 at most.
    // Slow drift and filter motion weigh 0.14 each, and modes 2 and 3 scale them by 0.42 and 0.12.
    // With filter 1 on in mode 3 both count: 0.01 + 0.072 x 0.28 x 0.12 = 0.01242. Motion 5 and
    // drift -3 clamp to 1 and 0, leaving motion's weight of 0.34.
    const Case cases[] = {
        { phaseInputs (1, 0, 0, 0, 0, 0, 0, 0, 0), 0.01f, "everything at 0" },
        { phaseInputs (0, 1, 0, 0, 1, 1, 1, 1, 1), 0.082f, "everything at 1, mode 0: the cap" },
        { phaseInputs (1, 0, 0, 1, 1, 1, 1, 1, 1), 0.082f, "the filter envelope counts in mode 1" },
        { phaseInputs (1, 0, 0, 0, 1, 1, 1, 1, 1), 0.01f + 0.072f * 0.86f, "no filter on: filter motion ignored" },
        { phaseInputs (2, 0, 1, 0, 0, 0, 0, 1, 1), 0.01f + 0.072f * 0.14f * 0.42f, "mode 2 ignores filter 2 and scales the layers" },
        { phaseInputs (2, 0, 0, 1, 0, 0, 0, 1, 1), 0.01f + 0.072f * 0.28f * 0.42f, "mode 2 counts the filter envelope" },
        { phaseInputs (3, 0, 1, 1, 0, 0, 0, 0, 1), 0.01f, "mode 3: only filter 1 lets filter motion count" },
        { phaseInputs (3, 1, 0, 0, 0, 0, 0, 1, 1), 0.01f + 0.072f * 0.28f * 0.12f, "mode 3 with filter 1" },
        { phaseInputs (1, 0, 0, 0, 5, -3, 0, 0, 0), 0.01f + 0.072f * 0.34f, "raw values are clamped to 0..1" },
        { phaseInputs (1, 1, 0, 0, missing, missing, missing, missing, missing),
          0.01f + 0.072f * (0.17f + 0.06f + 0.049f + 0.014f + 0.028f), "missing values take their fallbacks" },
        { phaseInputs (1, missing, missing, missing, 0, 0, 0, 0, 1), 0.01f, "missing filter switches are off" },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (vision::phaseSpeed (c.in), c.speed, 1.0e-6f) << c.what;
}

TEST (VisionCore, PhaseMovesBySpeedTimesActivityAndWrapsToZero)
{
    struct Case
    {
        float phase, speed, activity, next;
    };
    // The last two rows sit on either side of 32 pi, about 100.531: 100.5 + 0.082 = 100.582 passes
    // it and restarts at 0, while 100.53 falls just short and is kept. A NaN activity counts as
    // silence, so it cannot spread into the phase.
    const Case cases[] = {
        { 1.0f, 0.05f, 0.0f, 1.0f },                                    // silence stands still
        { 1.0f, 0.05f, 0.5f, 1.025f },    { 1.0f, 0.05f, 3.0f, 1.05f }, // activity clamped to 1
        { 1.0f, 0.05f, -1.0f, 1.0f },     { 1.0f, 0.05f, missing, 1.0f },
        { 100.5f, 0.082f, 1.0f, 0.0f }, // passing 32 pi gives 0, not the remainder
        { 100.5f, 0.03f, 1.0f, 100.53f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (vision::advancePhase (c.phase, c.speed, c.activity), c.next) << c.phase << " + " << c.speed << " x " << c.activity;
}

TEST (VisionCore, ColourBlendsFollowTheModeAndTheEffectSwitches)
{
    vision::ColourInputs base;
    base.glowAmount = 0.9f;
    base.sparkleAmount = 0.9f;
    base.chorusAmount = 0.9f;
    base.reverbAmount = 0.9f;

    // Exact comparison of all three blends: a change in any one of them counts as a difference.
    const auto differs = [] (const vision::ColourInputs& a, const vision::ColourInputs& b)
    {
        const auto x = vision::computeBlends (a);
        const auto y = vision::computeBlends (b);
        return x.warm != y.warm || x.cool != y.cool || x.core != y.core;
    };

    auto lowGlow = base;
    lowGlow.glowAmount = 0.0f;
    lowGlow.sparkleAmount = 0.0f;

    // Glow and sparkle drop from 0.9 to 0 together. Modes 0 and 1 must show it in the colours,
    // modes 2 and 3 must not.
    for (const auto mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        auto a = base, b = lowGlow;
        a.performanceMode = b.performanceMode = mode;
        EXPECT_EQ (differs (a, b), mode < 2.0f) << "glow and sparkle in mode " << mode;
    }

    auto noChorusReverb = base;
    noChorusReverb.chorusAmount = 0.0f;
    noChorusReverb.reverbAmount = 0.0f;

    // The cut-off lies one mode higher here: mode 2 still takes chorus and reverb into account,
    // mode 3 no longer does.
    for (const auto mode : { 1.0f, 2.0f, 3.0f })
    {
        auto a = base, b = noChorusReverb;
        a.performanceMode = b.performanceMode = mode;
        EXPECT_EQ (differs (a, b), mode < 3.0f) << "chorus and reverb in mode " << mode;
    }

    // A switched-off chorus takes its amount's weight away, however high the amount.
    auto chorusOff = base, chorusOffHigh = base;
    chorusOff.chorus = chorusOffHigh.chorus = 0.0f;
    chorusOff.chorusAmount = 0.0f;
    chorusOffHigh.chorusAmount = 1.0f;
    EXPECT_FALSE (differs (chorusOff, chorusOffHigh));

    // Every weight at or below zero falls back to the fallback colour's share.
    const auto blends = vision::computeBlends ({});
    EXPECT_EQ (blends.warm.getAlpha(), 255);
    EXPECT_NE (blends.warm, blends.cool);

    // Warm settings pull the warm blend toward red, cool settings the cool blend toward blue.
    vision::ColourInputs warm;
    warm.warmth = warm.space = 1.0f;
    EXPECT_GT (vision::computeBlends (warm).warm.getRed(), 240);
    // Checked with the same warm inputs: even then the cool blend keeps more blue than red.
    EXPECT_GT (vision::computeBlends (warm).cool.getBlue(), vision::computeBlends (warm).cool.getRed());
}

TEST (VisionCore, SilenceFreezesThePictureAndPlayingMovesIt)
{
    LiveProcessor live;
    live.renderBlocks (4);
    // Exactly zero is needed here, as any remaining activity would move the phase and make the two
    // pictures differ.
    ASSERT_FLOAT_EQ (live->getGuiOutputActivity(), 0.0f);

    VisionCore core (live.tree(), outputActivityOf (live.get()));
    core.setBounds (0, 0, 280, 320);

    fireTimer (core);
    const auto first = renderOnBackground (core, backdrop);
    fireTimer (core);
    const auto second = renderOnBackground (core, backdrop);
    EXPECT_FLOAT_EQ (core.getAnimationPhase(), 0.0f);
    EXPECT_TRUE (imagesIdentical (first, second));

    // Everything that drives the speed at 1, a filter on, mode Optimal: 0.082 x activity per tick.
    for (const auto* id : { "motion", "drift", "halvane", "slowDriftAmount", "filterMotion", "filter1Enabled" })
        live.setParameter (id, 1.0f);

    live.playChord();
    // Read once and used for all ten ticks below: no audio is rendered in between, so each tick
    // sees the same activity.
    const auto activity = live->getGuiOutputActivity();
    ASSERT_GT (activity, 0.0f);

    fireTimer (core);
    EXPECT_NEAR (core.getAnimationPhase(), 0.082f * activity, 1.0e-6f);
    // Nine more ticks make ten in all. The tolerance is ten times wider because the phase is a
    // running float sum.
    fireTimer (core, 9);
    EXPECT_NEAR (core.getAnimationPhase(), 10.0f * 0.082f * activity, 1.0e-5f);
    EXPECT_FALSE (imagesIdentical (renderOnBackground (core, backdrop), second));
}

TEST (VisionCore, ReadsTheProcessorWithoutAnyLock)
{
    if (! halvane::test::realtimeCountingAvailable())
        GTEST_SKIP() << "counting is off in sanitizer builds";

    LiveProcessor live;
    live.playChord();
    VisionCore core (live.tree(), outputActivityOf (live.get()));
    core.setBounds (0, 0, 280, 320);
    core.setVisible (true);
    // Created before the counting starts, like the graphics context below, so that their own
    // allocations are not charged to the core.
    juce::Image image (juce::Image::ARGB, 280, 320, true);

    halvane::test::RealtimeCounts tick, paint;
    {
        halvane::test::ScopedRealtimeCheck check;
        fireTimer (core, 3);
        tick = check.counts();
    }
    {
        juce::Graphics g (image);
        halvane::test::ScopedRealtimeCheck check;
        core.paintEntireComponent (g, true);
        paint = check.counts();
    }

    // A tick is a handful of atomic loads: no lock, no allocation, no file.
    EXPECT_TRUE (tick.isClean()) << tick.describe();
    // Painting is held to less than a tick: it may allocate, but must neither lock a mutex nor
    // open a file.
    EXPECT_EQ (paint.mutexLocks, 0) << paint.describe();
    EXPECT_EQ (paint.fileOpens, 0) << paint.describe();
}

TEST (VisionCore, Pictures)
{
    LiveProcessor live;
    VisionCore core (live.tree(), outputActivityOf (live.get()));
    core.setBounds (0, 0, 280, 320);

    struct Look
    {
        const char* name;
        std::vector<std::pair<const char*, float>> settings;
    };
    // The looks build on each other, since one processor serves them all and nothing is reset.
    // Cool keeps the sparkle of 1 set by warm, and ultra-saver is drawn with cool's settings.
    // Reordering the rows changes the pictures.
    const Look looks[] = {
        { "default", {} },
        { "warm", { { "warmth", 1.0f }, { "space", 1.0f }, { "sparkleAmount", 1.0f }, { "motion", 0.0f }, { "depth", 0.0f } } },
        { "cool",
          { { "warmth", 0.0f }, { "space", 0.0f }, { "motion", 1.0f }, { "depth", 1.0f }, { "width", 1.0f }, { "glowAmount", 1.0f } } },
        { "ultra-saver", { { "performanceMode", 1.0f } } },
    };

    live.playChord();

    for (const auto& look : looks)
    {
        for (const auto& [id, value] : look.settings)
            live.setParameter (id, value);

        fireTimer (core, 40);
        const auto image = renderOnBackground (core, backdrop);
        savePicture (image, juce::String ("vision-core-") + look.name);

        // The orb fills its middle with colour; its corners stay the backdrop.
        EXPECT_GT (averageColour (image, { 110, 130, 60, 60 }).getBrightness(), backdrop.getBrightness() + 0.04f) << look.name;
        EXPECT_EQ (image.getPixelAt (1, 1), backdrop) << look.name;
    }

    // Still the last look at the same phase, drawn at twice the scale. It is only saved, with no
    // expectation on its pixels.
    savePicture (renderOnBackground (core, backdrop, 2.0f), "vision-core-2x");
}
