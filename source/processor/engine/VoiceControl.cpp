#include "processor/engine/VoiceControlTick.h"
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/kernels/VoiceControlBatch.h"

// First half of a voice's sample: deferred starts and finished fades, glide, wander, gate followers and
// the nine envelopes; then, on control ticks, every live voice's pitch drift, unison increments and filter
// coefficients, in lanes (VoiceControlTick.h).

namespace halvane
{
namespace k = kernels;

namespace
{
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

    const auto stepShaped = [&] (bool running, kernels::Envelope& envelope, float velocityAmount, float& level, ShapedLevelMemo& memo)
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
    static_assert (numVoices <= k::ControlVoices::capacity, "every voice has a lane");
    const auto& a = audioPad;
    const auto t = voiceControl::tickTerms (g, s, a, controllerState.pitchBendSemitones);
    voiceControl::tickVoicesInLanes (live, controls, count, g, t, a, k::controls::tickControls);
}
} // namespace halvane
