/*
 * Runs the same voices through the tick in lanes and the scalar tick side by side and compares
 * their state after each step. The builder functions make a preset, a render segment, voices,
 * samples and control outputs from a case, a voice count or a step number alone, so a failure
 * repeats exactly. The check loops over cases and counts, copies the starting voices, and gives
 * both forms the same inputs for four ticks. State carries over from one tick to the next, so the
 * memories and smoothed values are tested in use and not just from a cold start.
 */
#pragma once

// Checks shared by the builds of the batched control tick: the SSE2 and AVX2 forms (ControlBatchTests.cpp)
// and the portable form (LayerBatchPortableTests.cpp). Internal linkage, so each test file gets its own
// copy built against its own form.
//
// A control tick run for many voices in lanes must leave every voice in the state the scalar tick leaves
// it: pitch drift, unison increments, both filters' smoothed values, ladder coefficients, state-variable
// tuning and the resonance curve's memory, with each switch of the tick on and off, voices whose filters
// are faded out, and ticks whose inputs repeat (the curve's memory answers) or move.

#include "processor/engine/VoiceControlTick.h"
#include "processor/engine/kernels/VoiceControlBatch.h"

#include "support/LaneBits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace halvane::test
{
namespace
{
// One row of the table in checkControlTickLanesMatchTheScalarTick. The rows are filled by
// position, so a field added or moved here shifts the meaning of the numbers there.
struct ControlTickCase
{
    const char* what;
    int filter1Model, filter1Mode, filter2Model, filter2Mode, slope;
    bool filter1On, filter2On;
    float envAmount1, envAmount2, motion, velocity;
};

inline PresetData controlTickPreset (const ControlTickCase& c)
{
    // Fields not set here keep the defaults of PresetData. The fixed amounts are non-zero, so key
    // tracking and drift have something to contribute in each case.
    PresetData a;
    a.filter1Model = c.filter1Model;
    a.filter1Mode = c.filter1Mode;
    a.filter2Model = c.filter2Model;
    a.filter2Mode = c.filter2Mode;
    // Both filters share one slope, so a row cannot give them different ones.
    a.filter1Slope = a.filter2Slope = c.slope;
    a.filter1Enabled = c.filter1On;
    a.filter2Enabled = c.filter2On;
    a.filter1EnvAmount = c.envAmount1;
    a.filter2EnvAmount = c.envAmount2;
    a.filterMotion = c.motion;
    a.filter1Velocity = c.velocity;
    a.filter1KeyTrack = 0.7f;
    a.filter2KeyTrack = 0.35f;
    a.filter1Cutoff = 1800.0f;
    a.filter2Cutoff = 5200.0f;
    a.filter1Resonance = 0.9f;
    a.filter2Resonance = 0.6f;
    a.slowDriftAmount = 0.4f;
    a.internalMotion2 = 0.3f;
    a.osc1Drift = 0.25f;
    a.osc2Drift = 0.6f;
    return a;
}

// The unison count follows the voice count, so that it varies across the cases too.
inline RenderSegment controlTickSegment (const ControlTickCase& c, int count)
{
    RenderSegment g;
    g.sr = 48000.0;
    // Derived from the sample rate on the line above, so a change of sr has to come first.
    g.toIncrement = halvane::kernels::twoPi / g.sr;
    g.motion = 0.5f;
    g.fm = 0.3f;
    g.ht = 0.4f;
    g.ad = 0.2f;
    g.lf = 0.1f;
    g.formant = 0.3f;
    g.motionDepth = 0.6f;
    g.osc1Tune = -12.0f;
    g.osc2Tune = 7.0f;
    g.cutoffMacro = 1.3f;
    g.driveCompensation = 0.9f;
    // The resonance ceilings must belong to the models in the preset, so they come from the same
    // case.
    g.filter1MaxResonance = maxResonanceForModel (c.filter1Model);
    g.filter2MaxResonance = maxResonanceForModel (c.filter2Model);
    // Gives 1 to 16 unison voices: a count of 3 gives 4, 31 gives 16, and 32 wraps round to 1.
    g.unisonCount = 1 + count % 16;
    g.incrementSmoothing = 0.05;
    g.cutoffSmoothing = 0.03f;
    g.resonanceSmoothing = 0.02f;

    // Factors rise in steps of 0.001 around exactly 1.0 at u = 4: u = 0 gives 0.996 and u = 15
    // gives 1.011, so a mix-up between unison slots changes the result.
    for (int u = 0; u < g.unisonCount; ++u)
        g.unisonFactor[u] = 1.0 + 0.001 * (u - 4);

    return g;
}

inline std::vector<PadVoice> controlTickVoices (int count)
{
    // The seed depends on the count alone, so 4 voices start from seed 31 on each run. Values are
    // drawn in sequence, and adding or moving a draw changes those after it.
    std::mt19937 rng ((unsigned) count * 7u + 3u);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::vector<PadVoice> voices ((size_t) count);

    for (int n = 0; n < count; ++n)
    {
        auto& v = voices[(size_t) n];
        v.note = 24 + (n * 7) % 80;
        v.velocity = unit (rng);
        // Frequencies spread evenly in pitch over eight octaves, from 30 Hz up to 7680 Hz.
        v.currentFrequency = 30.0 * std::pow (2.0, 8.0 * unit (rng));
        v.detuneCents = 20.0f * unit (rng) - 10.0f;
        v.pitchDrift = 0.8f * unit (rng) - 0.4f; // some outside the clamp
        v.driftCurrent = 2.0f * unit (rng) - 1.0f;
        v.cutoffOffset = 0.2f * unit (rng) - 0.1f;
        v.filter1Cutoff = 20.0f + 15000.0f * unit (rng);
        v.filter2Cutoff = 20.0f + 15000.0f * unit (rng);
        v.filter1Resonance = 0.01f + unit (rng);
        v.filter2Resonance = 0.01f + unit (rng);
        // Faded filters: a disabled filter still runs while its mix is above the floor.
        v.filter1Mix = n % 3 == 0 ? 0.0f : 0.4f;
        // The two patterns repeat at different lengths, so neighbouring lanes differ: voice 0 has
        // filter 1 at zero, voice 1 has filter 2, voice 2 neither, and voice 9 both.
        v.filter2Mix = n % 4 == 1 ? 0.0f : 0.3f;

        for (int u = 0; u < maxUnisonVoices; ++u)
            v.osc1PhaseDeltas[u] = v.osc2PhaseDeltas[u] = 0.01 * unit (rng);
    }

    return voices;
}

inline RenderSample controlTickSample (int step)
{
    // The same sample serves all voices of a tick. The drift value moves from 0.3 down to about 0
    // over steps 0 to 3, so the pitch inputs change even while the resonance input repeats.
    RenderSample s;
    s.driftLfo = 0.3f - 0.1f * (float) step;
    s.modB = 0.2f;
    s.modC = -0.4f;
    s.modD = step < 2 ? 0.1f : 0.3f; // two ticks on the same resonance input, then a new one
    s.coreSums[core::motion] = 0.1f;
    s.coreSums[core::depth] = -0.2f;
    s.coreSums[core::filter1Cutoff] = 0.3f;
    s.coreSums[core::filter1Resonance] = 0.2f;
    s.coreSums[core::tone] = -0.1f;
    s.coreSums[core::air] = 0.25f;
    return s;
}

inline void setControlTickOutputs (std::vector<VoiceControlOutputs>& controls, int step)
{
    for (int n = 0; n < (int) controls.size(); ++n)
    {
        auto& out = controls[(size_t) n];
        // Alternating voices have the filter envelope acting, so one group of lanes holds both
        // kinds and a choice made for the whole group would show.
        out.filterEnvActing = n % 2 == 0;
        out.filterEnvOut = out.filterEnvActing ? 0.1f * (float) (n % 9) : 0.0f;
        out.gestureOut = 0.05f * (float) (n % 5);
        // All voices share 0.3 for the first two steps, so their input repeats. From step 2 they
        // spread out by n % 4, from 0.3 down to 0.24.
        out.bodyOut = step < 2 ? 0.3f : 0.3f - 0.02f * (float) (n % 4);
        out.spectralOut = 0.04f * (float) (n % 6) - 0.1f;
        out.motionLevel[2] = 0.1f * (float) (n % 3);
        out.motionLevel[3] = 0.07f * (float) (n % 7);
    }
}

// Every field a control tick writes, bit for bit; stops at the first that differs.
inline void expectSameControlState (const PadVoice& b, const PadVoice& p, const std::string& where)
{
    // Comparing bits is stricter than comparing values: it tells 0.0 from -0.0, and it accepts two
    // NaNs only if their patterns match.
    ASSERT_EQ (laneBits (b.pitchDrift), laneBits (p.pitchDrift)) << where;

    // Covers the slots beyond the segment's unison count as well. They start with random
    // increments, so a lane write that runs past the count is caught.
    for (int u = 0; u < maxUnisonVoices; ++u)
    {
        ASSERT_EQ (laneBits (b.osc1PhaseDeltas[u]), laneBits (p.osc1PhaseDeltas[u])) << "unison " << u << ", " << where;
        ASSERT_EQ (laneBits (b.osc2PhaseDeltas[u]), laneBits (p.osc2PhaseDeltas[u])) << "unison " << u << ", " << where;
    }

    ASSERT_EQ (laneBits (b.filter1Cutoff), laneBits (p.filter1Cutoff)) << where;
    ASSERT_EQ (laneBits (b.filter1Resonance), laneBits (p.filter1Resonance)) << where;
    ASSERT_EQ (laneBits (b.filter2Cutoff), laneBits (p.filter2Cutoff)) << where;
    ASSERT_EQ (laneBits (b.filter2Resonance), laneBits (p.filter2Resonance)) << where;
    ASSERT_EQ (laneBits (b.ladder1Coefficient), laneBits (p.ladder1Coefficient)) << where;
    ASSERT_EQ (laneBits (b.ladder1Feedback), laneBits (p.ladder1Feedback)) << where;
    ASSERT_EQ (laneBits (b.ladder2Coefficient), laneBits (p.ladder2Coefficient)) << where;
    ASSERT_EQ (laneBits (b.ladder2Feedback), laneBits (p.ladder2Feedback)) << where;
    ASSERT_EQ (laneBits (b.filter1LastCutoff), laneBits (p.filter1LastCutoff)) << where;
    ASSERT_EQ (laneBits (b.filter1LastResonance), laneBits (p.filter1LastResonance)) << where;
    ASSERT_EQ (laneBits (b.filter2LastCutoff), laneBits (p.filter2LastCutoff)) << where;
    ASSERT_EQ (laneBits (b.filter2LastResonance), laneBits (p.filter2LastResonance)) << where;
    // Both halves of the memory are compared, because a wrong stored input could leave this tick
    // correct and give a stale answer on a later one.
    ASSERT_EQ (laneBits (b.resonanceCurveMemo.input), laneBits (p.resonanceCurveMemo.input)) << where;
    ASSERT_EQ (laneBits (b.resonanceCurveMemo.output), laneBits (p.resonanceCurveMemo.output)) << where;

    for (int m = 0; m < 2; ++m)
    {
        ASSERT_EQ (laneBits (b.ladderFeedbackMemos[m].input), laneBits (p.ladderFeedbackMemos[m].input)) << where;
        ASSERT_EQ (laneBits (b.ladderFeedbackMemos[m].output), laneBits (p.ladderFeedbackMemos[m].output)) << where;
    }
}

// The lane function is a parameter, so a test can pass another form and run it through the same
// cases.
inline void checkControlTickLanesMatchTheScalarTick (voiceControl::TickLanes lanes = halvane::kernels::controls::tickControlLanes)
{
    const ControlTickCase cases[] = {
        { "ladders, envelopes, motion, velocity", 1, 0, 1, 0, 0, true, true, 0.8f, -0.5f, 0.6f, 0.4f },
        { "state-variable stages, 24 dB, nothing moving them", 0, 0, 2, 1, 1, true, true, 0.0f, 0.0f, 0.0f, 0.0f },
        { "ladder 1 only, filter 2 off", 1, 0, 0, 2, 0, true, false, 1.4f, 0.3f, 0.2f, 0.0f },
        { "filter 1 off, notch 2", 0, 3, 0, 3, 1, false, true, -0.7f, 1.6f, 0.9f, 0.7f },
        { "both off, some voices fading out", 2, 1, 1, 0, 0, false, false, 0.5f, 0.5f, 0.5f, 0.5f },
    };

    // The counts sit on and around multiples of four and eight, so full groups and leftovers both
    // occur: 5 is one group of four and one voice over, 31 is one short of 32.
    for (const auto& c : cases)
        for (const auto count : { 1, 3, 4, 5, 8, 9, 13, 31, 32 })
        {
            const auto a = controlTickPreset (c);
            const auto g = controlTickSegment (c, count);
            auto batched = controlTickVoices (count);
            std::vector<VoiceControlOutputs> controls ((size_t) count);
            // The copy is taken before the first tick, so both sets start from identical voices.
            auto plain = batched;
            std::vector<PadVoice*> pointers;

            // The pointers lead into batched, which must not be resized from here on.
            for (auto& v : batched)
                pointers.push_back (&v);

            for (int step = 0; step < 4; ++step)
            {
                const auto s = controlTickSample (step);
                setControlTickOutputs (controls, step);

                // The terms are worked out once per tick and given to both forms, so a difference
                // can only come from the per-voice work.
                const auto t = voiceControl::tickTerms (g, s, a, 1.5f);
                voiceControl::tickVoicesInLanes (pointers.data(), controls.data(), count, g, t, a, lanes);

                for (int n = 0; n < count; ++n)
                {
                    auto& p = plain[(size_t) n];
                    voiceControl::tickVoice (p, g, t, a, controls[(size_t) n]);
                    const auto where = std::string (c.what) + ", voices " + std::to_string (count) + ", voice " + std::to_string (n)
                                       + ", tick " + std::to_string (step);
                    // An assertion that fails inside the helper returns from the helper alone.
                    // This wrapper also ends the check here, so later ticks do not repeat the
                    // failure.
                    ASSERT_NO_FATAL_FAILURE (expectSameControlState (batched[(size_t) n], p, where));
                }
            }
        }
}
} // namespace
} // namespace halvane::test
