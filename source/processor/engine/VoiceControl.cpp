#include "processor/engine/VoiceEngine.h"
#include "processor/engine/VoiceRendering.h"

// First half of a voice's sample: deferred starts and finished fades, glide, wander, gate followers and
// the nine envelopes; then, on control ticks, every live voice's pitch drift, unison increments and filter
// coefficients, from terms the voices share taken once per tick.

namespace halvane
{
namespace k = kernels;

namespace
{
struct FilterTargets
{
    float cutoff, resonance;
};

// Moves a filter's smoothed cutoff and resonance toward their targets and keeps them in range.
void smoothFilter (float& cutoff, float& resonance, FilterTargets target, float cutoffSmoothing, float resonanceSmoothing,
                   float maxResonance) noexcept
{
    cutoff = k::clamp (cutoff + (target.cutoff - cutoff) * cutoffSmoothing, 20.0f, 20000.0f);
    resonance = k::clamp (resonance + (target.resonance - resonance) * resonanceSmoothing, 0.01f, maxResonance);
}

// Re-tunes the state-variable stages only when the cutoff or resonance moved enough to matter.
void pushStateVariable (juce::dsp::StateVariableTPTFilter<float>& stageA, juce::dsp::StateVariableTPTFilter<float>& stageB,
                        bool secondStage, float cutoff, float resonance, float& lastCutoff, float& lastResonance,
                        double sampleRate) noexcept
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

// Wander: the voice's drift value glides toward a target it redraws when it gets close.
void wander (PadVoice& v, const RenderSegment& g) noexcept
{
    if (std::abs (v.driftTarget - v.driftCurrent) < 0.015f)
        v.driftTarget = k::nextUniform (v.noiseState);

    v.driftCurrent += (v.driftTarget - v.driftCurrent) * g.wanderRate;
}

// The air and aura layers follow the gate.
void followGate (PadVoice& v, const RenderSegment& g) noexcept
{
    if (v.gate)
    {
        v.airEnvelope += (1.0f - v.airEnvelope) * g.airEnvAttack;
        v.auraEnvelope += (1.0f - v.auraEnvelope) * g.auraEnvAttack;
    }
    else
    {
        v.airEnvelope += (0.0f - v.airEnvelope) * g.airEnvRelease;
        v.auraEnvelope += (0.0f - v.auraEnvelope) * g.auraEnvRelease;
    }
}

// shapeEnvelope, or its last result while the level and curve are the same values (the same bits but for
// the sign of a zero, which shapeEnvelope does not tell apart).
float shapeEnvelopeHeld (ShapedLevelMemo& memo, float x, float curve) noexcept
{
    if (x != memo.level || curve != memo.curve)
        memo = { x, curve, k::shapeEnvelope (x, curve) };

    return memo.shaped;
}

// One step of every running envelope, then its curve.
void stepEnvelopes (PadVoice& v, const RenderSegment& g, const PresetData& a, VoiceControlOutputs& out) noexcept
{
    out.ampShaped = shapeEnvelopeHeld (v.shapeMemos[0], v.ampEnvelope.getNextSample(), g.ampCurve);
    v.ampLevel = out.ampShaped;

    {
        const auto target = (v.filterEnvActive && a.filterEnvEnabled) ? 1.0f : 0.0f;
        v.filterEnvMix = k::clamp01 (v.filterEnvMix + (target - v.filterEnvMix) * 0.0025f);
        out.filterEnvActing = v.filterEnvActive && v.filterEnvMix > 0.0005f;
        out.filterEnvOut = 0.0f;

        if (out.filterEnvActing)
        {
            const auto x = v.filterEnvelope.getNextSample();
            out.filterEnvOut =
                k::velocityScale (a.filterEnvVelocity, v.velocity) * v.filterEnvMix * shapeEnvelopeHeld (v.shapeMemos[1], x, g.filterCurve);
        }

        v.filterEnvLevel = out.filterEnvOut;
    }

    const auto stepShaped = [&] (bool running, juce::ADSR& envelope, float velocityAmount, float& level, ShapedLevelMemo& memo)
    {
        level = running ? k::clamp01 (k::velocityScale (velocityAmount, v.velocity)
                                      * shapeEnvelopeHeld (memo, envelope.getNextSample(), g.ampCurve))
                        : 0.0f;
    };

    stepShaped (v.gestureActive, v.gestureEnvelope, a.envGestureVelocity, v.gestureLevel, v.shapeMemos[2]);
    stepShaped (v.bodyActive, v.bodyEnvelope, a.envBodyVelocity, v.bodyLevel, v.shapeMemos[3]);
    stepShaped (v.spectralActive, v.spectralEnvelope, a.envSpectralVelocity, v.spectralLevel, v.shapeMemos[4]);

    out.gestureOut = v.gestureLevel * g.gestureAmount;
    out.bodyOut = v.bodyLevel * g.bodyAmount;
    out.spectralOut = v.spectralLevel * g.spectralAmount;

    for (size_t i = 0; i < (size_t) numMotionEnvelopes; ++i)
    {
        auto level = 0.0f;

        if (a.motionEnvEnabled[i])
            level = k::clamp01 (k::velocityScale (a.motionEnvVelocity[i], v.velocity)
                                * shapeEnvelopeHeld (v.shapeMemos[5 + i], v.motionEnvelopes[i].getNextSample(), a.motionEnvCurve[i]));

        v.motionLevels[i] = level;
        out.motionLevel[i] = level;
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

TickTerms tickTerms (const RenderSegment& g, const RenderSample& s, const PresetData& a, float pitchBendSemitones) noexcept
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

// Control tick: the pitch drift, then both oscillators' unison increments.
void tickPitch (PadVoice& v, const RenderSegment& g, const TickTerms& t, const VoiceControlOutputs& out) noexcept
{
    {
        const auto target = k::clamp (t.driftShared + t.ml3Weight * out.motionLevel[2] + t.ml4Weight * out.motionLevel[3], -0.35f, 0.35f);
        v.pitchDrift += (target - v.pitchDrift) * 0.018f;
    }

    const auto drift = (double) k::clamp (v.pitchDrift, -0.35f, 0.35f);
    const auto detune = (double) v.detuneCents / 100.0;
    const auto f1 = v.currentFrequency * std::exp2 ((drift * t.osc1DriftDepth + g.osc1Tune + t.bend + detune) / 12.0);
    const auto f2 = v.currentFrequency * std::exp2 ((t.bend + g.osc2Tune + detune + t.osc2DriftDepth * drift) / 12.0);
    const auto n = g.unisonCount;
    const auto toIncrement = g.toIncrement;

    for (int u = 0; u < n; ++u)
    {
        const auto factor = g.unisonFactor[u];
        v.osc1PhaseDeltas[u] += (f1 * factor * toIncrement - v.osc1PhaseDeltas[u]) * g.incrementSmoothing;
        v.osc2PhaseDeltas[u] += (f2 * factor * toIncrement - v.osc2PhaseDeltas[u]) * g.incrementSmoothing;
    }
}

// pow (q, 0.78), or its last value while q is the same value (the same bits but for the sign of a zero,
// which gives +0 either way).
float resonanceCurve (ResonanceCurveMemo& memo, float q) noexcept
{
    if (q != memo.input)
        memo = { q, std::pow (q, 0.78f) };

    return memo.output;
}

// Control tick: filter 1's cutoff and resonance targets, smoothed, into the ladder or the state-variable
// stages. Returns the voice's cutoff motion offset, which filter 2 follows in part.
float tickFilter1 (PadVoice& v, const RenderSegment& g, const TickTerms& t, const PresetData& a, const VoiceControlOutputs& out,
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
        v.ladder1Feedback = k::ladderFeedback (v.filter1Resonance);
    }
    else if (filter1Live && filter1Svf)
    {
        pushStateVariable (v.filter1StageA, v.filter1StageB, a.filter1Slope == 1, v.filter1Cutoff, v.filter1Resonance, v.filter1LastCutoff,
                           v.filter1LastResonance, g.sr);
    }

    return offset;
}

// Control tick: filter 2's targets, following part of filter 1's motion.
void tickFilter2 (PadVoice& v, const RenderSegment& g, const TickTerms& t, const PresetData& a, const VoiceControlOutputs& out,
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
        v.ladder2Feedback = k::ladderFeedback (v.filter2Resonance);
    }
    else
    {
        pushStateVariable (v.filter2StageA, v.filter2StageB, a.filter2Slope == 1, v.filter2Cutoff, v.filter2Resonance, v.filter2LastCutoff,
                           v.filter2LastResonance, g.sr);
    }
}
} // namespace

//==============================================================================
// A stolen voice starts its pending note once its fade has run out.
void VoiceEngine::startPendingNote (PadVoice& v, const RenderSegment& g) noexcept
{
    const auto& a = audioPad;
    const auto note = v.pendingNote;
    const auto velocity = v.pendingVelocity;
    const auto frequency = v.pendingFrequency;

    v.loadEnvelopeSettings (a);
    v.start (note, velocity, g.sr, voiceRandom, a);
    v.currentFrequency = std::max (1.0, frequency);

    v.takeFilterSettings (a);

    updateVoicePhaseDelta (v, a);
}

// Glide, in the log-frequency domain.
void VoiceEngine::glideVoice (PadVoice& v, const RenderSegment& g) noexcept
{
    const auto l0 = std::log (std::max (1.0, v.currentFrequency));
    const auto l1 = std::log (std::max (1.0, v.targetFrequency));
    const auto l = l0 + (l1 - l0) * g.glideCoefficient;
    v.currentFrequency = std::abs (l1 - l) < 1e-7 ? v.targetFrequency : std::exp (l);
    updateVoicePhaseDelta (v, audioPad);
}

bool VoiceEngine::renderVoiceControl (PadVoice& v, const RenderSegment& g, VoiceControlOutputs& out) noexcept
{
    const auto& a = audioPad;

    // A stolen voice starts its pending note once its fade has run out; a plain fade ends in a reset.
    if (v.pendingStart && v.fadeSamplesRemaining <= 0)
    {
        startPendingNote (v, g);
    }
    else if (v.fastRelease && v.fadeSamplesRemaining <= 0)
    {
        v.reset();
        return false;
    }

    if (v.currentFrequency != v.targetFrequency)
        glideVoice (v, g);

    if (g.wanderOn)
        wander (v, g);

    followGate (v, g);
    stepEnvelopes (v, g, a, out);

    return true;
}

void VoiceEngine::tickVoiceControls (PadVoice* const* live, const VoiceControlOutputs* controls, int count, const RenderSegment& g,
                                     const RenderSample& s) noexcept
{
    const auto& a = audioPad;
    const auto t = tickTerms (g, s, a, controllerState.pitchBendSemitones);

    for (int n = 0; n < count; ++n)
    {
        auto& v = *live[n];
        const auto& out = controls[n];

        tickPitch (v, g, t, out);

        const auto filter1Live = a.filter1Enabled || v.filter1Mix > 0.0005f;
        const auto filter2Live = a.filter2Enabled || v.filter2Mix > 0.0005f;

        if (! filter1Live && ! filter2Live)
            continue;

        const auto offset = tickFilter1 (v, g, t, a, out, filter1Live);

        if (filter2Live)
            tickFilter2 (v, g, t, a, out, offset);
    }
}
} // namespace halvane
