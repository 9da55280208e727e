// The maths behind the generic pages' pictures, without a window: what each display computes from the
// parameters, the performance mode, the output activity and the animation clock.

#include "editor/pages/generic/DriftCloudVisuals.h"
#include "editor/pages/generic/DriftVisuals.h"
#include "editor/pages/generic/EngineVisuals.h"
#include "editor/pages/generic/LayerFieldVisual.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/support/XPageInputsForTests.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvane::editor::xpage;
using halvane::test::editor::XPageParameters;

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Joins the oscillator's prefix to four parameter names, so "osc2" reads osc2Wave, osc2Level,
// osc2Shape and osc2Drift. The joined strings are temporaries that last until the return statement
// is done: the raw pointers are good during the call, and a result that kept one would dangle.
OscillatorPreview preview (const XPageParameters& p, const char* osc = "osc1")
{
    const juce::String o (osc);
    return computeOscillatorPreview (p.inputs(), (o + "Wave").toRawUTF8(), (o + "Level").toRawUTF8(), (o + "Shape").toRawUTF8(),
                                     (o + "Drift").toRawUTF8());
}
} // namespace

//==============================================================================
TEST (XPageEngineVisuals, PreviewWithEveryIdMissingIsAnUnbentSine)
{
    // No parameter is set, so what follows pins the fallback values: sine, full level and 35 %
    // drift.
    const auto p = preview ({});
    EXPECT_EQ (p.wave, PreviewWave::sine);
    EXPECT_EQ (previewWaveName (p.wave), "SINE");
    EXPECT_EQ (oscillatorReadout (p), "LVL 100% / DRIFT 35%");
    EXPECT_TRUE (previewEdgePhases (p).isEmpty());

    // 1.3 lies past the first period and must read as 0.3, so the preview repeats. The peak, at
    // 0.25, is 1.08 rather than 1.
    for (const auto t : { 0.0f, 0.1f, 0.25f, 0.6f, 0.9f, 1.3f })
        EXPECT_NEAR (previewWaveAt (p, t), 1.08f * std::sin (twoPi * (t - std::floor (t))), 1.0e-5f) << t;

    // A shape within 0.001 of the centre bends nothing either.
    const auto nearly = preview (XPageParameters().set ("osc1Shape", 0.5004f));
    EXPECT_NEAR (previewWaveAt (nearly, 0.2f), previewWaveAt (p, 0.2f), 1.0e-6f);
    // A shape well off centre must change the wave; without this check the comparison above would
    // also pass if the shape were ignored.
    const auto bent = preview (XPageParameters().set ("osc1Shape", 0.9f));
    EXPECT_GT (std::abs (previewWaveAt (bent, 0.2f) - previewWaveAt (p, 0.2f)), 0.01f);
}

TEST (XPageEngineVisuals, EdgesSitWhereTheWaveJumps)
{
    // Each set() changes this object in place, so values carry over from one check to the next.
    // The order of the checks below is part of their setup.
    auto params = XPageParameters().set ("osc1Shape", 0.5f);

    // The saw's edge is reported as 1.0, the end of the period where it starts over, and not as 0.
    EXPECT_EQ (previewEdgePhases (preview (params.set ("osc1Wave", 0.75f))), juce::Array<float> ({ 1.0f })); // saw
    EXPECT_TRUE (previewEdgePhases (preview (params.set ("osc1Wave", 0.5f))).isEmpty());                     // triangle

    // Square: between 31 % and 46 % by warmth.
    params.set ("osc1Wave", 0.25f);
    // With tone at 1 and depth at 0, warmth 0 gives the lower end. Both settings stay for the next
    // check, which raises warmth alone to reach the upper end.
    EXPECT_NEAR (previewEdgePhases (preview (params.set ("tone", 1.0f).set ("warmth", 0.0f).set ("depth", 0.0f)))[0], 0.31f, 1.0e-6f);
    EXPECT_NEAR (previewEdgePhases (preview (params.set ("warmth", 1.0f)))[0], 0.46f, 1.0e-6f);

    // Pulse: at the oscillator's own pulse width, 5 % to 95 %.
    params.set ("osc1Wave", 1.0f).set ("osc2Wave", 1.0f).set ("osc1PulseWidth", 0.0f).set ("osc2PulseWidth", 1.0f);
    // Pulse width 0 on the parameter's 0 to 1 scale lands on 0.05, and 1 on 0.95. Giving the two
    // oscillators opposite ends shows that each preview reads its own parameter.
    EXPECT_NEAR (previewEdgePhases (preview (params))[0], 0.05f, 1.0e-6f);
    EXPECT_NEAR (previewEdgePhases (preview (params, "osc2"))[0], 0.95f, 1.0e-6f);

    // An edge is a real jump: the wave changes sign across it.
    const auto pulse = preview (params);
    // Two samples 0.0015 either side of the edge: opposite signs make their product negative, and
    // the factor -1 turns it positive. Values of 0.5 and -0.5 would give 0.25; the 0.1 limit
    // rejects a wave that merely slides through zero there.
    EXPECT_GT (previewWaveAt (pulse, 0.05f - 0.0015f) * previewWaveAt (pulse, 0.05f + 0.0015f) * -1.0f, 0.1f);
}

TEST (XPageEngineVisuals, FilterStageCountsByPerformanceMode)
{
    // One performance mode with a single filter switch on, and whether the preview should count
    // the filter as active.
    struct Case
    {
        int mode;
        const char* onlySwitch;
        bool active;
    };

    // Modes 2 and 3 drop stages although their switch is on: mode 2 ignores filter 2, and mode 3
    // ignores both filter 2 and the filter envelope. Filter 1 counts in both.
    const Case cases[] = {
        { 0, "filter2Enabled", true }, { 1, "filterEnvEnabled", true }, { 1, "filter1Enabled", true },
        { 2, "filter1Enabled", true }, { 2, "filterEnvEnabled", true }, { 2, "filter2Enabled", false },
        { 3, "filter1Enabled", true }, { 3, "filter2Enabled", false },  { 3, "filterEnvEnabled", false },
    };

    for (const auto& c : cases)
    {
        // The three switches are cleared before the case's own is set, as the later value has to
        // win. Tone, air, halvane and depth are zeroed so that filter motion is the one thing left
        // to raise the brightness.
        auto params = XPageParameters()
                          .mode (c.mode)
                          .set ("filter1Enabled", 0.0f)
                          .set ("filter2Enabled", 0.0f)
                          .set ("filterEnvEnabled", 0.0f)
                          .set (c.onlySwitch, 1.0f)
                          .set ("tone", 0.0f)
                          .set ("air", 0.0f)
                          .set ("halvane", 0.0f)
                          .set ("depth", 0.0f)
                          .set ("filterMotion", 1.0f);
        const auto p = preview (params);
        EXPECT_EQ (p.filterActive, c.active) << c.mode << " " << c.onlySwitch;

        // Filter motion brightens only a stage that runs, weighted by the mode.
        const auto weight = c.mode >= 3 ? 0.12f : c.mode == 2 ? 0.42f : 1.0f;
        // In mode 2, filter 1 alone gives 0.36 x 0.42 = 0.1512, while filter 2 alone gives 0
        // because that stage does not run there.
        EXPECT_NEAR (p.brightness, c.active ? 0.36f * weight : 0.0f, 1.0e-6f) << c.mode << " " << c.onlySwitch;
    }
}

TEST (XPageEngineVisuals, PwmChipStates)
{
    // expectedLfo serves twice: it is the slot the test fills with LFO activity, and the slot the
    // chip must report.
    struct Case
    {
        const char* oscillator;
        int mode;
        float lfo2Enabled, pwmOn, pwmDepth;
        bool lfoActive;
        int expectedLfo;
        const char* status;
    };

    // The switch decides OFF. With it on, zero depth or an idle LFO leaves the chip ARMED, and
    // LIVE needs both. Oscillator 2 takes the second LFO in the mode 0 row; with LFO 2 switched
    // off, or in modes 2 and 3, it falls back to the first.
    const Case cases[] = {
        { "osc1", 1, 1.0f, 0.0f, 0.5f, true, 0, "PWM OFF" },      { "osc1", 1, 1.0f, 1.0f, 0.0f, true, 0, "PWM ARMED" },
        { "osc1", 1, 1.0f, 1.0f, 0.5f, false, 0, "PWM ARMED" },   { "osc1", 1, 1.0f, 1.0f, 0.5f, true, 0, "PWM LIVE 50%" },
        { "osc2", 0, 1.0f, 1.0f, 0.5f, true, 1, "PWM LIVE 50%" }, { "osc2", 1, 0.0f, 1.0f, 0.5f, true, 0, "PWM LIVE 50%" },
        { "osc2", 2, 1.0f, 1.0f, 0.5f, true, 0, "PWM LIVE 50%" }, { "osc2", 3, 1.0f, 1.0f, 0.5f, true, 0, "PWM LIVE 50%" },
    };

    for (const auto& c : cases)
    {
        const juce::String o (c.oscillator);
        auto in = XPageParameters()
                      .mode (c.mode)
                      .set ("lfo2Enabled", c.lfo2Enabled)
                      .set ((o + "PwmEnabled").toStdString(), c.pwmOn)
                      .set ((o + "PwmDepth").toStdString(), c.pwmDepth)
                      .set ((o + "PulseWidth").toStdString(), 0.5f)
                      .inputs();
        // The LFO state is written after inputs() has built the struct, since it is not set
        // through the parameters here. Output 1 puts the sweep at its highest point.
        in.lfo.active[c.expectedLfo] = c.lfoActive;
        in.lfo.effectiveDepth[c.expectedLfo] = 1.0f;
        in.lfo.output[c.expectedLfo] = 1.0f;

        const auto chip = computePwmChip (in, (o + "PulseWidth").toRawUTF8(), (o + "PwmDepth").toRawUTF8(), (o + "PwmEnabled").toRawUTF8());
        EXPECT_EQ (chip.lfo, c.expectedLfo) << c.oscillator << " mode " << c.mode;
        EXPECT_EQ (pwmChipStatus (chip), c.status) << c.oscillator << " mode " << c.mode;

        // The live rows share a PWM depth of 0.5 and a centred pulse width, so one set of numbers
        // fits them: 0.3215 to 0.6785. A live row with another depth would need its own expected
        // swing.
        if (chip.live)
        {
            // Depth 0.85 x 1 and half the PWM depth: a swing of 0.42 x 0.5 x 0.85 each way, the edge at its top.
            EXPECT_NEAR (chip.low, 0.5f - 0.1785f, 1.0e-5f);
            EXPECT_NEAR (chip.high, 0.5f + 0.1785f, 1.0e-5f);
            EXPECT_NEAR (chip.current, 0.5f + 0.1785f, 1.0e-5f);
        }
        else
        {
            // A chip that is not live shows the resting pulse width: the parameter's 0.5 is the
            // middle of 0.05 to 0.95, which is 0.5 again.
            EXPECT_FLOAT_EQ (chip.current, 0.5f);
        }
    }

    // The sweep stops at the pulse width's limits.
    auto in = XPageParameters().set ("osc1PwmEnabled", 1.0f).set ("osc1PwmDepth", 1.0f).set ("osc1PulseWidth", 1.0f).inputs();
    // The first LFO runs at full depth and output, the second is idle. By the swing worked out
    // above, the edge would reach 0.95 + 0.42 x 0.85 = 1.307, so the limit has to act.
    in.lfo = { { 1.0f, 0.0f }, { 1.0f, 0.0f }, { true, false } };
    const auto chip = computePwmChip (in, "osc1PulseWidth", "osc1PwmDepth", "osc1PwmEnabled");
    EXPECT_FLOAT_EQ (chip.high, 0.95f);
    EXPECT_FLOAT_EQ (chip.current, 0.95f);
}

//==============================================================================
TEST (XPageDriftVisuals, AuroraAndDualFieldInputs)
{
    // The 0.5 is the output activity. Apart from the mode no parameter is set, so the motion below
    // comes from fallback values.
    const auto full = computeAurora (XPageParameters().mode (0).inputs (0.5f));
    const auto optimal = computeAurora (XPageParameters().mode (1).inputs (0.5f));
    const auto saver = computeAurora (XPageParameters().mode (2).inputs (0.5f));
    const auto ultra = computeAurora (XPageParameters().mode (3).inputs (0.5f));

    EXPECT_FLOAT_EQ (full.motion, optimal.motion);
    // The three terms average 0.12, and the added 0.03 makes 0.15. That gives 0.063 in mode 2,
    // 0.018 in mode 3, and a live value of 0.075 at half activity.
    EXPECT_NEAR (full.motion, (0.14f + 0.1f + 0.12f) / 3.0f + 0.03f, 1.0e-6f);
    EXPECT_NEAR (saver.motion, 0.42f * full.motion, 1.0e-6f);
    EXPECT_NEAR (ultra.motion, 0.12f * full.motion, 1.0e-6f);
    EXPECT_NEAR (full.live, 0.5f * full.motion, 1.0e-6f);
    // Silence must give exactly zero, with no idle minimum left in the live value.
    EXPECT_FLOAT_EQ (computeAurora (XPageParameters().inputs (0.0f)).live, 0.0f);

    // Both oscillators at rest: minimum ribbons, no spikes, empty meter; spikes from a Shape 0.1 off centre.
    const auto still = computeDualPhase (
        XPageParameters().set ("osc1Drift", 0.0f).set ("osc2Drift", 0.0f).set ("osc1Shape", 0.5f).set ("osc2Shape", 0.5f).inputs (1.0f));
    EXPECT_FLOAT_EQ (still.level1, 0.0f);
    EXPECT_FLOAT_EQ (still.motion, 0.0f);
    EXPECT_FLOAT_EQ (still.live, 0.0f);
    // 0.6 has no exact float value, so the upper bound gets a little slack. The next check needs
    // none, as 0.61 is clearly past the limit.
    EXPECT_LE (computeDualPhase (XPageParameters().set ("osc1Shape", 0.6f).inputs()).s1, 0.2f + 1.0e-6f);
    EXPECT_GT (computeDualPhase (XPageParameters().set ("osc1Shape", 0.61f).inputs()).s1, 0.2f);
}

TEST (XPageDriftVisuals, SteppedSinesFollowTheSine)
{
    // Phases either side of zero and far from it, steps small and past a turn: every value within a
    // float's reach of the sine, over more steps than a ribbon takes.
    const struct
    {
        // The first step is that of a 145-point ribbon. A step of 1.3 goes more than a full turn
        // each time, and a step of 0 must hold the same value throughout.
        float phase, step;
    } cases[] = { { 0.0f, 1.0f / 144.0f }, { -0.37f, 8.7f / 128.0f }, { 41.913f, 0.013f }, { -12.25f, 1.3f }, { 0.5f, 0.0f } };

    for (const auto [phase, step] : cases)
    {
        // The stepper carries state from value to value, so every case needs a fresh one.
        SineSteps steps (phase, step);

        for (int k = 0; k < 400; ++k)
        {
            // The reference works in double and multiplies k by the step instead of summing, so it
            // gathers no rounding error of its own. Any drift found belongs to the stepper.
            const auto expected = std::sin (juce::MathConstants<double>::twoPi * ((double) phase + (double) k * (double) step));
            // next() hands out the value for k and moves on; the first call must return the sine
            // of the starting phase itself. The assert stops at the first miss, as later values
            // would probably repeat it.
            ASSERT_NEAR (steps.next(), expected, 2.0e-6) << "phase " << phase << ", step " << step << ", value " << k;
        }
    }
}

TEST (XPageDriftVisuals, RibbonPointsAreTheRibbonsYs)
{
    // The stepped points against ribbonY point by point: plain and spiky sets, first, middle and last
    // ribbons, at rest and far along the clock.
    const juce::Rectangle<float> area (12.0f, 30.0f, 540.0f, 96.0f);
    // The first two numbers are intensity and density, and the last flag is spiky. The third set
    // has both at zero, which covers a flat ribbon.
    const RibbonSet sets[] = { { 0.6f, 0.4f, 0.44f, 10, {}, {}, 0.05f, 0.8f, false },
                               { 1.0f, 0.9f, 0.58f, 7, {}, {}, 0.37f, 1.0f, true },
                               { 0.0f, 0.0f, 0.36f, 5, {}, {}, 0.68f, 0.0f, false } };

    for (const auto& set : sets)
        for (const auto u : { 0.0f, 0.5f, 1.0f })
            for (const auto motion : { 0.0f, 0.37f, 23.9f })
            {
                // 145 points span 144 equal steps, so both ends of the area get a point. The loop
                // below relies on that count when it divides by 144.
                std::vector<juce::Point<float>> points (145);
                ribbonPoints (set, area, motion, u, points);

                for (size_t k = 0; k < points.size(); ++k)
                {
                    // Point 72 is at 72 / 144 = 0.5, so its x is 12 + 0.5 x 540 = 282.
                    const auto s = (float) k / 144.0f;
                    ASSERT_FLOAT_EQ (points[k].x, area.getX() + s * area.getWidth());
                    // The height may differ by 0.002 of a pixel, because stepping the sines rounds
                    // differently from computing each one directly. The x has no such excuse and
                    // is held to float equality.
                    ASSERT_NEAR (points[k].y, ribbonY (set, area, motion, u, s), 2.0e-3)
                        << (set.spiky ? "spiky" : "plain") << ", u " << u << ", motion " << motion << ", point " << k;
                }
            }
}

TEST (XPageDriftVisuals, RibbonsAndSparksMoveOnlyWithTheClock)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 500.0f, 90.0f);
    RibbonSet set { 0.6f, 0.4f, 0.5f, 8, {}, {}, 0.1f, 0.3f, true };

    EXPECT_FLOAT_EQ (ribbonMotion (set, 0.0f), 0.0f);
    EXPECT_NE (ribbonMotion (set, 3.0f), 0.0f);
    // ribbonY takes the motion that ribbonMotion derived, not the raw clock; passing the clock
    // itself would skip the set's own scaling.
    EXPECT_NE (ribbonY (set, area, ribbonMotion (set, 3.0f), 0.5f, 0.3f), ribbonY (set, area, 0.0f, 0.5f, 0.3f));

    // Intensity + density / 2 at 0 or below: no motion whatever the clock.
    EXPECT_FLOAT_EQ (ribbonMotion ({ -0.2f, 0.4f, 0.5f, 8, {}, {}, 0.0f, 0.0f, false }, 200.0f), 0.0f);

    // Sparks: the same clock gives the same place; a spark drifting past the right edge comes back at the left.
    const SparkField field { 26, 0.65f, 0.5f, 0.4f, {}, 0.0312f, 0.7712f };

    for (int k = 0; k < field.count; ++k)
    {
        // Exact equality holds only if the position depends on nothing but the arguments: no
        // random generator and no state kept between calls.
        EXPECT_EQ (sparkPosition (field, k, 7.0f), sparkPosition (field, k, 7.0f));

        // The long clocks carry sparks past the edge many times over, where a wrap that handled a
        // single crossing would fail.
        for (const auto phase : { 0.0f, 10.0f, 500.0f, 4000.0f })
        {
            const auto at = sparkPosition (field, k, phase);
            EXPECT_GE (at.x, 0.0f);
            // The range is half open: a spark at exactly 1 has already come back at 0. Vertically
            // a 0.05 margin is kept at both ends, and its limits are allowed.
            EXPECT_LT (at.x, 1.0f);
            EXPECT_GE (at.y, 0.05f);
            EXPECT_LE (at.y, 0.95f);
        }
    }

    EXPECT_GE (hash (3.0f), 0.0f);
    EXPECT_LT (hash (3.0f), 1.0f);
    // -0.25 minus its floor, -1, is 0.75. Cutting off the whole part towards zero would leave it
    // negative.
    EXPECT_FLOAT_EQ (wrap (-0.25f), 0.75f);
}

TEST (XPageDriftVisuals, UnisonCloudFollowsVoicesWithinTheModeCap)
{
    struct Case
    {
        int mode;
        float unisonVoices;
        int voices, particles;
    };

    // The parameter's 0 to 1 covers 1 to 16 voices, so 0.2 asks for 1 + 0.2 x 15 = 4. The mode
    // then caps that: mode 3 brings it down to 1, and the particles follow the capped count, 46
    // instead of 51.
    const Case cases[] = {
        { 0, 1.0f, 16, 72 }, { 1, 1.0f, 5, 53 }, { 2, 1.0f, 3, 49 }, { 3, 1.0f, 1, 46 },
        { 0, 0.0f, 1, 46 },  { 0, 0.2f, 4, 51 }, { 3, 0.2f, 1, 46 },
    };

    for (const auto& c : cases)
    {
        const auto s = computeUnisonCloud (XPageParameters().mode (c.mode).set ("unisonVoices", c.unisonVoices).inputs());
        EXPECT_EQ (s.voices, c.voices) << c.mode << " " << c.unisonVoices;
        EXPECT_EQ (s.particles, c.particles) << c.mode << " " << c.unisonVoices;
    }

    // Ultra Saver scales variation by 0.15 and the unison spread's share by 0.35.
    auto params = XPageParameters()
                      .set ("voiceVariation", 1.0f)
                      .set ("unisonSpread", 1.0f)
                      .set ("depth", 0.0f)
                      .set ("width", 0.0f)
                      .set ("drift", 0.0f)
                      .set ("motion", 0.0f);
    // The other contributors are zero in params, so each result is the mode's factor itself.
    // mode() overwrites the mode in the shared object, which is why the calls can follow one
    // another.
    EXPECT_FLOAT_EQ (computeUnisonCloud (params.mode (3).inputs()).variation, 0.15f);
    EXPECT_NEAR (computeUnisonCloud (params.mode (3).inputs()).spread, 0.35f, 1.0e-6f);
    EXPECT_NEAR (computeUnisonCloud (params.mode (2).inputs()).spread, 0.58f, 1.0e-6f);

    // Glide switched off counts as no glide, however long the glide time.
    EXPECT_FLOAT_EQ (computeUnisonCloud (XPageParameters().set ("glideEnabled", 0.0f).set ("glideTime", 1.0f).inputs()).glide, 0.0f);
    EXPECT_FLOAT_EQ (computeUnisonCloud (XPageParameters().set ("glideEnabled", 1.0f).set ("glideTime", 0.7f).inputs()).glide, 0.7f);
    // One cap for each of the modes 0 to 3; a new mode needs an entry here as well.
    EXPECT_EQ ((int) performanceUnisonCaps.size(), 4);
}

TEST (XPageDriftVisuals, TerrainStandsStillWithoutARunningFilterStage)
{
    struct Case
    {
        int mode; // -1: no performanceMode parameter
        const char* onlySwitch;
        bool running;
    };

    // Without a performanceMode parameter filter 2 still runs, as in mode 0 and unlike in mode 2.
    const Case cases[] = {
        { 0, "filter2Enabled", true },  { 1, "filterEnvEnabled", true }, { -1, "filter2Enabled", true }, { 2, "filterEnvEnabled", true },
        { 2, "filter2Enabled", false }, { 3, "filter1Enabled", true },   { 3, "filter2Enabled", false }, { 3, "filterEnvEnabled", false },
    };

    for (const auto& c : cases)
    {
        auto params = XPageParameters()
                          .set ("filter1Enabled", 0.0f)
                          .set ("filter2Enabled", 0.0f)
                          .set ("filterEnvEnabled", 0.0f)
                          .set (c.onlySwitch, 1.0f);

        // -1 is a marker for this table and must not reach mode(), which would set the parameter
        // the case wants absent.
        if (c.mode >= 0)
            params.mode (c.mode);

        // Full activity and a clock of 50 would move the terrain if anything could, so the zeros
        // below come from the stopped filter and not from idle inputs.
        const auto s = computeTerrain (params.inputs (1.0f, 50.0f));
        EXPECT_EQ (s.filterRunning, c.running) << c.mode << " " << c.onlySwitch;

        if (! c.running)
        {
            EXPECT_FLOAT_EQ (s.energy, 0.0f);
            EXPECT_FLOAT_EQ (s.live, 0.0f);
            EXPECT_FLOAT_EQ (s.terrainPhase, 0.0f);
        }
        else
        {
            EXPECT_GT (s.live, 0.0f);
        }
    }

    // Filter motion is scaled by the mode; the terrain phase follows it.
    const auto saver = computeTerrain (XPageParameters().mode (2).set ("filter1Enabled", 1.0f).set ("filterMotion", 1.0f).inputs());
    // Full filter motion, 1.0, leaves just the mode 2 factor; filter 1 is switched on because it
    // still runs in that mode.
    EXPECT_NEAR (saver.motion, 0.42f, 1.0e-6f);
}

//==============================================================================
TEST (XPageLayerVisuals, GeometryOfTheFiveFields)
{
    struct Case
    {
        juce::Rectangle<int> module;
        juce::Rectangle<float> visual, inner;
    };

    // First row traced: the visual starts 18 right and 55 down of the module, at 36, 73, and is
    // 373 - 36 = 337 wide and 336 - 168 = 168 high. The inner field is inset by 12 at the sides
    // and 10 above and below: 48, 83, 313, 148.
    const Case cases[] = {
        { { 18, 18, 373, 336 }, { 36, 73, 337, 168 }, { 48, 83, 313, 148 } },
        { { 403, 18, 373, 336 }, { 421, 73, 337, 168 }, { 433, 83, 313, 148 } },
        { { 788, 18, 374, 336 }, { 806, 73, 338, 168 }, { 818, 83, 314, 148 } },
        { { 18, 366, 566, 336 }, { 36, 421, 530, 168 }, { 48, 431, 506, 148 } },
        { { 596, 366, 566, 336 }, { 614, 421, 530, 168 }, { 626, 431, 506, 148 } },
    };

    for (const auto& c : cases)
    {
        const auto geometry = layerFieldGeometry (c.module);
        EXPECT_EQ (geometry.visual, c.visual);
        EXPECT_EQ (geometry.inner, c.inner);
    }

    // These four pin the smallest module that shows anything: 168 of the height and 36 of the
    // width go to margins, so one pixel more leaves a visual one pixel high or wide.
    EXPECT_TRUE (layerFieldGeometry ({ 0, 0, 373, 168 }).visual.isEmpty());
    EXPECT_FALSE (layerFieldGeometry ({ 0, 0, 373, 169 }).visual.isEmpty());
    EXPECT_TRUE (layerFieldGeometry ({ 0, 0, 36, 336 }).visual.isEmpty());
    EXPECT_FALSE (layerFieldGeometry ({ 0, 0, 37, 336 }).visual.isEmpty());
}

TEST (XPageLayerVisuals, PerformanceModeSwitchesLayersOff)
{
    auto params = XPageParameters()
                      .set ("whiteNoiseMix", 0.4f)
                      .set ("pinkNoiseMix", 0.4f)
                      .set ("windAmount", 0.8f)
                      .set ("subAmount", 1.0f)
                      .set ("shimmerAmount", 1.0f)
                      .set ("textureAmount", 1.0f);

    // Full and Optimal keep everything.
    for (const auto mode : { 0, 1 })
    {
        const auto in = params.mode (mode).inputs();
        // Two mixes of 0.4 already fill the noise core to 1, more than their plain sum of 0.8,
        // whereas the wind below passes through unchanged.
        EXPECT_FLOAT_EQ (layerEnergy (in, "NOISE CORE"), 1.0f);
        EXPECT_FLOAT_EQ (layerEnergy (in, "WIND NOISE"), 0.8f);
        EXPECT_FLOAT_EQ (layerEnergy (in, "SUB LAYER"), 1.0f);
    }

    // Ultra Saver: noise and wind are off, the sub keeps 30 %, shimmer and texture keep only their macros.
    const auto ultra = params.mode (3).inputs();
    EXPECT_FLOAT_EQ (layerEnergy (ultra, "NOISE CORE"), 0.0f);
    EXPECT_FLOAT_EQ (layerEnergy (ultra, "WIND NOISE"), 0.0f);
    EXPECT_FLOAT_EQ (layerEnergy (ultra, "SUB LAYER"), 0.3f);
    // No macro is set in params, so nothing remains of shimmer and texture although both amounts
    // are at 1.
    EXPECT_FLOAT_EQ (layerEnergy (ultra, "SHIMMER LAYER"), 0.0f);
    EXPECT_FLOAT_EQ (layerEnergy (ultra, "TEXTURE LAYER"), 0.0f);
    // A title that matches no layer yields zero energy instead of failing.
    EXPECT_FLOAT_EQ (layerEnergy (ultra, "UNKNOWN"), 0.0f);

    const auto saver = layerModeFactors (2);
    EXPECT_FLOAT_EQ (saver.noise, 0.22f);
    EXPECT_FLOAT_EQ (saver.layer, 0.34f);
    EXPECT_FLOAT_EQ (saver.sub, 0.62f);
    EXPECT_FLOAT_EQ (saver.motion, 0.42f);
    EXPECT_FLOAT_EQ (saver.stereo, 0.35f);
    // Wind at 1 returns 0.22, which shows that it is weighed by the noise factor and not by the
    // layer factor, 0.34.
    EXPECT_NEAR (layerEnergy (params.mode (2).set ("windAmount", 1.0f).inputs(), "WIND NOISE"), 0.22f, 1.0e-6f);
}

// Each module keeps its own grain pattern, seeded by its title: the same title always gives the same
// lines, and no two modules share them.
TEST (XPageLayerVisuals, GrainPatternsAreSeededByTitle)
{
    const char* const titles[] = { "NOISE CORE", "WIND NOISE", "SUB LAYER", "SHIMMER LAYER", "TEXTURE LAYER" };
    std::vector<std::vector<float>> patterns;

    for (const auto* title : titles)
    {
        std::vector<float> pattern;
        const auto seed = juce::String (title).hashCode();

        for (int j = 0; j < 12; ++j)
        {
            const auto position = grainPosition (seed, j, 0.3f, 0.0f);
            // The seed is worked out afresh from the title, so this also fails if the hash gave
            // different values for equal text.
            EXPECT_EQ (position, grainPosition (juce::String (title).hashCode(), j, 0.3f, 0.0f));
            EXPECT_GE (position, 0.0f);
            EXPECT_LT (position, 1.0f);
            pattern.push_back (position);
        }

        // Whole patterns are compared, so two titles may share a single line but not all twelve.
        // This must come before the pattern is stored, or it would be compared with itself.
        for (const auto& other : patterns)
            EXPECT_NE (pattern, other) << title;

        patterns.push_back (pattern);
    }

    // The lines drift with the module's phase, and stand still without it.
    const auto seed = juce::String ("NOISE CORE").hashCode();
    // At phase 0 the third argument has no effect, so 0.1 and 0.9 agree exactly. The next check
    // holds it at 0.5 and changes the phase alone.
    EXPECT_EQ (grainPosition (seed, 3, 0.1f, 0.0f), grainPosition (seed, 3, 0.9f, 0.0f));
    EXPECT_NE (grainPosition (seed, 3, 0.5f, 10.0f), grainPosition (seed, 3, 0.5f, 0.0f));
}
