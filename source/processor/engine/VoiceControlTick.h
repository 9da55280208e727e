#pragma once

// A voice's control tick: the pitch drift and both oscillators' unison increments, then filter 1's and
// filter 2's cutoff and resonance, smoothed, into the ladders or the state-variable stages. The terms every
// voice shares are taken once per tick (tickTerms); each voice's sums keep their order, so each voice gets
// the bits it would computing them alone. The engine runs the tick for all its voices at once in lanes
// (kernels/VoiceControlBatch.h, through tickVoicesInLanes); tickVoice is the reference the lanes are
// checked against. Internal to the voice engine and its tests.

#include "processor/engine/PadVoice.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/kernels/VoiceControlLanes.h"

#include <cstdint>
#include <cstring>

namespace halvane::voiceControl
{
namespace k = kernels;

struct FilterTargets
{
    float cutoff, resonance;
};

// Moves a filter's smoothed cutoff and resonance toward their targets and keeps them in range.
inline void smoothFilter (float& cutoff, float& resonance, FilterTargets target, float cutoffSmoothing, float resonanceSmoothing,
                          float maxResonance) noexcept
{
    cutoff = k::clamp (cutoff + (target.cutoff - cutoff) * cutoffSmoothing, 20.0f, 20000.0f);
    resonance = k::clamp (resonance + (target.resonance - resonance) * resonanceSmoothing, 0.01f, maxResonance);
}

// Re-tunes the state-variable stages only when the cutoff or resonance moved enough to matter.
inline void pushStateVariable (StateVariableFilter& stageA, StateVariableFilter& stageB, bool secondStage, float cutoff, float resonance,
                               float& lastCutoff, float& lastResonance, double sampleRate) noexcept
{
    if (lastCutoff < 0.0f || std::abs (cutoff - lastCutoff) >= std::max (0.25f, 0.00005f * cutoff))
    {
        const auto safe = k::cutoffBelowNyquist (cutoff, sampleRate);
        stageA.setCutoffFrequency (safe);

        if (secondStage)
            stageB.setCutoffFrequency (safe);

        lastCutoff = cutoff;
    }

    if (lastResonance < 0.0f || std::abs (resonance - lastResonance) >= 0.00005f)
    {
        stageA.setResonance (resonance);

        if (secondStage)
            stageB.setResonance (resonance);

        lastResonance = resonance;
    }
}

// A control tick's terms that every voice shares: the segment's and this sample's, each the leading part
// of a voice's sum (the sums keep their order, so each voice gets the bits it would summing alone).
struct TickTerms
{
    // Pitch: the drift target's shared part, the motion envelopes' weights, both oscillators' drift depths.
    float driftShared, ml3Weight, ml4Weight;
    double bend, osc1DriftDepth, osc2DriftDepth;

    // Filter 1: envelope amount, motion, the core sums' part of the cutoff exponent, the motion offset's
    // shared parts and the resonance's shared part.
    float envAmount1, motion, cutoffShared, formantTerm, htTerm, offsetDrift, offsetWander, offsetModC, resonanceMotion;
    float resonanceShared, resonanceSpan;
    bool motionOn;

    // Filter 2: envelope amount, the macros' part of the cutoff exponent, the resonance target.
    float envAmount2, cutoff2Shared, resonance2;
};

inline TickTerms tickTerms (const RenderSegment& g, const RenderSample& s, const PresetData& a, float pitchBendSemitones) noexcept
{
    TickTerms t;
    const auto* sums = s.coreSums;

    t.driftShared = (0.16f + 0.12f * g.motion + 0.12f * g.fm + 0.16f * a.internalMotion2) * s.driftLfo + 0.18f * s.modB
                    + 0.045f * sums[core::motion] + 0.07f * sums[core::depth];
    t.ml3Weight = 0.16f * a.internalMotion2 + 0.12f;
    t.ml4Weight = 0.08f * g.fm + 0.05f;
    t.bend = (double) pitchBendSemitones;
    t.osc1DriftDepth = 3.2 * a.osc1Drift + 0.35;
    t.osc2DriftDepth = 3.2 * a.osc2Drift + 0.35;

    t.envAmount1 = k::clamp (a.filter1EnvAmount, -0.85f, 1.65f);
    t.cutoffShared = 1.8f * sums[core::filter1Cutoff] + 0.68f * sums[core::tone] + 0.42f * sums[core::air];
    t.formantTerm = 0.7f * g.formant;
    t.htTerm = 0.55f * g.ht;
    t.motion = k::clamp01 (a.filterMotion);
    t.motionOn = t.motion > 0.0005f;
    t.offsetDrift = 0.42f * t.motion * s.driftLfo;
    t.offsetWander = 0.36f * t.motion;
    t.offsetModC = 0.52f * t.motion * s.modC;
    t.resonanceMotion = 0.18f * s.modD + (t.motionOn ? 0.18f * t.motion * s.driftLfo : 0.0f);
    t.resonanceShared = t.resonanceMotion + 1.0f + 0.5f * g.ht - 0.3f * g.ad + 0.22f * g.lf + 0.78f * sums[core::filter1Resonance]
                        + 0.22f * sums[core::tone];
    t.resonanceSpan = g.filter1MaxResonance - 0.01f;

    t.envAmount2 = k::clamp (a.filter2EnvAmount, -0.85f, 1.65f);
    t.cutoff2Shared = 0.25f * g.ht + 0.48f * g.formant - 0.45f * g.ad - 0.2f * g.lf;
    t.resonance2 = k::clamp ((0.24f * t.resonanceMotion + 1.0f + 0.2f * g.ht - 0.12f * g.ad + 0.1f * g.lf) * a.filter2Resonance, 0.01f,
                             g.filter2MaxResonance);
    return t;
}

// The unison increments' glide toward both oscillators' frequencies.
inline void glideIncrements (PadVoice& v, const RenderSegment& g, double f1, double f2) noexcept
{
    const auto n = g.unisonCount;
    const auto toIncrement = g.toIncrement;

    for (int u = 0; u < n; ++u)
    {
        const auto factor = g.unisonFactor[u];
        v.osc1PhaseDeltas[u] += (f1 * factor * toIncrement - v.osc1PhaseDeltas[u]) * g.incrementSmoothing;
        v.osc2PhaseDeltas[u] += (f2 * factor * toIncrement - v.osc2PhaseDeltas[u]) * g.incrementSmoothing;
    }
}

// Control tick: the pitch drift, then both oscillators' unison increments.
inline void tickPitch (PadVoice& v, const RenderSegment& g, const TickTerms& t, const VoiceControlOutputs& out) noexcept
{
    {
        const auto target = k::clamp (t.driftShared + t.ml3Weight * out.motionLevel[2] + t.ml4Weight * out.motionLevel[3], -0.35f, 0.35f);
        v.pitchDrift += (target - v.pitchDrift) * 0.018f;
    }

    const auto drift = (double) k::clamp (v.pitchDrift, -0.35f, 0.35f);
    const auto detune = (double) v.detuneCents / 100.0;
    const auto f1 = v.currentFrequency * std::exp2 ((drift * t.osc1DriftDepth + g.osc1Tune + t.bend + detune) / 12.0);
    const auto f2 = v.currentFrequency * std::exp2 ((t.bend + g.osc2Tune + detune + t.osc2DriftDepth * drift) / 12.0);
    glideIncrements (v, g, f1, f2);
}

// pow (q, 0.78), or its last value while q is the same value (the same bits but for the sign of a zero,
// which gives +0 either way).
inline float resonanceCurve (CurveMemo& memo, float q) noexcept
{
    if (q != memo.input)
        memo = { q, std::pow (q, 0.78f) };

    return memo.output;
}

// A ladder's feedback, or its last value while the smoothed resonance holds still (a sustained note's
// resonance settles on one value).
inline float ladderFeedbackHeld (CurveMemo& memo, float resonance) noexcept
{
    if (resonance != memo.input)
        memo = { resonance, k::ladderFeedback (resonance) };

    return memo.output;
}

// Control tick: filter 1's cutoff and resonance targets, smoothed, into the ladder or the state-variable
// stages. Returns the voice's cutoff motion offset, which filter 2 follows in part.
inline float tickFilter1 (PadVoice& v, const RenderSegment& g, const TickTerms& t, const PresetData& a, const VoiceControlOutputs& out,
                          bool filter1Live) noexcept
{
    const auto filter1Ladder = filter1Live && a.filter1Model == 1 && a.filter1Mode == 0;
    const auto filter1Svf = ! (a.filter1Model == 1 && a.filter1Mode == 0);
    auto offset = 0.0f;

    auto kt = (float) (v.note - 60) * a.filter1KeyTrack / 12.0f;

    if (out.filterEnvActing && std::abs (t.envAmount1) > 0.0005f)
        kt += 1.1f * t.envAmount1 * out.filterEnvOut;

    const auto o = t.cutoffShared + 1.2f * out.gestureOut + 0.75f * out.bodyOut + 2.2f * out.spectralOut + 1.35f * out.motionLevel[3] + kt;
    auto cutoffMotion = 0.0f;

    if (t.motionOn)
    {
        offset = t.offsetDrift + t.offsetWander * v.driftCurrent * a.slowDriftAmount * std::max (0.2f, g.motionDepth) + t.offsetModC;
        cutoffMotion = k::clamp (offset, -1.25f, 1.25f);
    }

    auto c1 = (1.0f + v.cutoffOffset) * std::exp2 (o + cutoffMotion + t.formantTerm + t.htTerm) * g.cutoffMacro * a.filter1Cutoff;

    if (a.filter1Velocity > 0.0f)
        c1 *= 1.0f + 3.0f * a.filter1Velocity * v.velocity;

    c1 = k::clamp (c1, 20.0f, 20000.0f);

    const auto q = k::clamp01 (((t.resonanceShared + 0.16f * out.spectralOut + 0.08f * out.bodyOut) * a.filter1Resonance - 0.01f) / 1.99f);
    const auto r1 =
        k::clamp (resonanceCurve (v.resonanceCurveMemo, q) * g.driveCompensation * t.resonanceSpan + 0.01f, 0.01f, g.filter1MaxResonance);

    smoothFilter (v.filter1Cutoff, v.filter1Resonance, { c1, r1 }, g.cutoffSmoothing, g.resonanceSmoothing, g.filter1MaxResonance);

    if (filter1Ladder)
    {
        v.ladder1Coefficient = k::ladderCoefficient (v.filter1Cutoff, g.sr);
        v.ladder1Feedback = ladderFeedbackHeld (v.ladderFeedbackMemos[0], v.filter1Resonance);
    }
    else if (filter1Live && filter1Svf)
    {
        pushStateVariable (v.filter1StageA, v.filter1StageB, a.filter1Slope == 1, v.filter1Cutoff, v.filter1Resonance, v.filter1LastCutoff,
                           v.filter1LastResonance, g.sr);
    }

    return offset;
}

// Control tick: filter 2's targets, following part of filter 1's motion.
inline void tickFilter2 (PadVoice& v, const RenderSegment& g, const TickTerms& t, const PresetData& a, const VoiceControlOutputs& out,
                         float filter1Offset) noexcept
{
    auto kt2 = (float) (v.note - 60) * a.filter2KeyTrack / 12.0f;

    if (out.filterEnvActing && std::abs (t.envAmount2) > 0.0005f)
        kt2 += 1.1f * t.envAmount2 * out.filterEnvOut;

    const auto m2 = k::clamp (0.45f * filter1Offset, -0.85f, 0.85f);
    const auto c2 = k::clamp (a.filter2Cutoff
                                  * std::exp2 (t.cutoff2Shared + 0.7f * out.gestureOut + 0.42f * out.bodyOut + 1.3f * out.spectralOut
                                               + 0.82f * out.motionLevel[3] + kt2 + m2),
                              20.0f, 20000.0f);

    smoothFilter (v.filter2Cutoff, v.filter2Resonance, { c2, t.resonance2 }, g.cutoffSmoothing, g.resonanceSmoothing,
                  g.filter2MaxResonance);

    if (a.filter2Mode == 0 && a.filter2Model == 1)
    {
        v.ladder2Coefficient = k::ladderCoefficient (v.filter2Cutoff, g.sr);
        v.ladder2Feedback = ladderFeedbackHeld (v.ladderFeedbackMemos[1], v.filter2Resonance);
    }
    else
    {
        pushStateVariable (v.filter2StageA, v.filter2StageB, a.filter2Slope == 1, v.filter2Cutoff, v.filter2Resonance, v.filter2LastCutoff,
                           v.filter2LastResonance, g.sr);
    }
}
inline bool filter1Live (const PadVoice& v, const PresetData& a) noexcept { return a.filter1Enabled || v.filter1Mix > 0.0005f; }
inline bool filter2Live (const PadVoice& v, const PresetData& a) noexcept { return a.filter2Enabled || v.filter2Mix > 0.0005f; }

// The whole tick for one voice.
inline void tickVoice (PadVoice& v, const RenderSegment& g, const TickTerms& t, const PresetData& a,
                       const VoiceControlOutputs& out) noexcept
{
    tickPitch (v, g, t, out);

    const auto live1 = filter1Live (v, a);
    const auto live2 = filter2Live (v, a);

    if (! live1 && ! live2)
        return;

    const auto offset = tickFilter1 (v, g, t, a, out, live1);

    if (live2)
        tickFilter2 (v, g, t, a, out, offset);
}

// The terms of one tick that every voice's lane shares, as the forms above compute them.
inline k::ControlTickSettings tickSettings (const RenderSegment& g, const TickTerms& t, const PresetData& a) noexcept
{
    k::ControlTickSettings s;
    s.driftShared = t.driftShared;
    s.ml3Weight = t.ml3Weight;
    s.ml4Weight = t.ml4Weight;
    s.osc1DriftDepth = t.osc1DriftDepth;
    s.osc1Tune = (double) g.osc1Tune;
    s.osc2DriftDepth = t.osc2DriftDepth;
    s.osc2Tune = (double) g.osc2Tune;
    s.bend = t.bend;

    s.keyTrack1 = a.filter1KeyTrack;
    s.envAmount1 = t.envAmount1;
    s.envOn1 = std::abs (t.envAmount1) > 0.0005f;
    s.motionOn = t.motionOn;
    s.velocityOn = a.filter1Velocity > 0.0f;
    s.cutoffShared = t.cutoffShared;
    s.offsetDrift = t.offsetDrift;
    s.offsetWander = t.offsetWander;
    s.slowDrift = a.slowDriftAmount;
    s.motionDepthFloor = std::max (0.2f, g.motionDepth);
    s.offsetModC = t.offsetModC;
    s.formantTerm = t.formantTerm;
    s.htTerm = t.htTerm;
    s.cutoffMacro = g.cutoffMacro;
    s.cutoff1 = a.filter1Cutoff;
    s.velocityAmount = a.filter1Velocity;
    s.resonanceShared = t.resonanceShared;
    s.resonance1 = a.filter1Resonance;
    s.driveCompensation = g.driveCompensation;
    s.resonanceSpan = t.resonanceSpan;
    s.maxResonance1 = g.filter1MaxResonance;

    s.keyTrack2 = a.filter2KeyTrack;
    s.envAmount2 = t.envAmount2;
    s.envOn2 = std::abs (t.envAmount2) > 0.0005f;
    s.cutoff2Shared = t.cutoff2Shared;
    s.cutoff2 = a.filter2Cutoff;
    s.resonance2 = t.resonance2;
    s.maxResonance2 = g.filter2MaxResonance;

    s.cutoffSmoothing = g.cutoffSmoothing;
    s.resonanceSmoothing = g.resonanceSmoothing;
    return s;
}

inline float laneMask (bool on) noexcept
{
    const std::uint32_t b = on ? 0xFFFFFFFFu : 0u;
    float m;
    std::memcpy (&m, &b, sizeof m);
    return m;
}

using TickLanes = void (*) (k::ControlVoices&, const k::ControlTickSettings&);

// The voices' values the lanes read, and harmless values in the padding lanes, which are never written back.
inline void gatherControlVoices (k::ControlVoices& c, PadVoice* const* voices, const VoiceControlOutputs* controls, int count,
                                 const PresetData& a) noexcept
{
    c.count = count;

    for (int n = 0; n < count; ++n)
    {
        const auto& v = *voices[n];
        const auto& out = controls[n];
        c.ml3[n] = out.motionLevel[2];
        c.ml4[n] = out.motionLevel[3];
        c.gestureOut[n] = out.gestureOut;
        c.bodyOut[n] = out.bodyOut;
        c.spectralOut[n] = out.spectralOut;
        c.filterEnvOut[n] = out.filterEnvOut;
        c.filterEnvActing[n] = laneMask (out.filterEnvActing);
        c.filtersLive[n] = laneMask (filter1Live (v, a) || filter2Live (v, a));
        c.filter2Live[n] = laneMask (filter2Live (v, a));
        c.pitchDrift[n] = v.pitchDrift;
        c.detuneCents[n] = v.detuneCents;
        c.keyOffset[n] = (float) (v.note - 60);
        c.driftCurrent[n] = v.driftCurrent;
        c.cutoffOffset[n] = v.cutoffOffset;
        c.velocity[n] = v.velocity;
        c.filter1Cutoff[n] = v.filter1Cutoff;
        c.filter1Resonance[n] = v.filter1Resonance;
        c.filter2Cutoff[n] = v.filter2Cutoff;
        c.filter2Resonance[n] = v.filter2Resonance;
        c.currentFrequency[n] = v.currentFrequency;
        c.curveInput[n] = v.resonanceCurveMemo.input;
        c.curveOutput[n] = v.resonanceCurveMemo.output;
    }

    for (int n = count; n < c.padded(); ++n)
    {
        c.ml3[n] = c.ml4[n] = c.gestureOut[n] = c.bodyOut[n] = c.spectralOut[n] = c.filterEnvOut[n] = c.filterEnvActing[n] =
            c.filtersLive[n] = c.filter2Live[n] = c.pitchDrift[n] = c.detuneCents[n] = c.keyOffset[n] = c.driftCurrent[n] =
                c.cutoffOffset[n] = c.velocity[n] = c.curveInput[n] = c.curveOutput[n] = 0.0f;
        c.filter1Cutoff[n] = c.filter2Cutoff[n] = 1000.0f;
        c.filter1Resonance[n] = c.filter2Resonance[n] = 0.5f;
        c.currentFrequency[n] = 0.0;
    }
}

// Lane n's moved cutoffs and resonances into a voice whose filters run, and from them its ladder or
// state-variable coefficients.
inline void writeBackFilters (PadVoice& v, const k::ControlVoices& c, int n, const RenderSegment& g, const PresetData& a, bool ladder1,
                              bool ladder2) noexcept
{
    const auto live1 = filter1Live (v, a);
    const auto live2 = filter2Live (v, a);

    if (! live1 && ! live2)
        return;

    v.resonanceCurveMemo = { c.curveInput[n], c.curveOutput[n] };
    v.filter1Cutoff = c.filter1Cutoff[n];
    v.filter1Resonance = c.filter1Resonance[n];

    if (live1 && ladder1)
    {
        v.ladder1Coefficient = k::ladderCoefficient (v.filter1Cutoff, g.sr);
        v.ladder1Feedback = ladderFeedbackHeld (v.ladderFeedbackMemos[0], v.filter1Resonance);
    }
    else if (live1)
    {
        pushStateVariable (v.filter1StageA, v.filter1StageB, a.filter1Slope == 1, v.filter1Cutoff, v.filter1Resonance, v.filter1LastCutoff,
                           v.filter1LastResonance, g.sr);
    }

    if (! live2)
        return;

    v.filter2Cutoff = c.filter2Cutoff[n];
    v.filter2Resonance = c.filter2Resonance[n];

    if (ladder2)
    {
        v.ladder2Coefficient = k::ladderCoefficient (v.filter2Cutoff, g.sr);
        v.ladder2Feedback = ladderFeedbackHeld (v.ladderFeedbackMemos[1], v.filter2Resonance);
    }
    else
    {
        pushStateVariable (v.filter2StageA, v.filter2StageB, a.filter2Slope == 1, v.filter2Cutoff, v.filter2Resonance, v.filter2LastCutoff,
                           v.filter2LastResonance, g.sr);
    }
}

// tickVoice for every voice, the arithmetic in lanes: the voices' values gathered, the lanes run, the moved
// values written back, then each voice's unison increments and filter coefficients.
inline void tickVoicesInLanes (PadVoice* const* voices, const VoiceControlOutputs* controls, int count, const RenderSegment& g,
                               const TickTerms& t, const PresetData& a, TickLanes lanes) noexcept
{
    k::ControlVoices c;
    gatherControlVoices (c, voices, controls, count, a);
    lanes (c, tickSettings (g, t, a));

    const auto ladder1 = a.filter1Model == 1 && a.filter1Mode == 0;
    const auto ladder2 = a.filter2Mode == 0 && a.filter2Model == 1;

    for (int n = 0; n < count; ++n)
    {
        auto& v = *voices[n];
        v.pitchDrift = c.pitchDrift[n];
        glideIncrements (v, g, c.osc1Frequency[n], c.osc2Frequency[n]);
        writeBackFilters (v, c, n, g, a, ladder1, ladder2);
    }
}
} // namespace halvane::voiceControl
