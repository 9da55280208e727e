/*
 * Renders the audio-rate part of a voice's sample for a batch of voices at once, with each step
 * working across arrays instead of voice by voice. Per-voice inputs sit at the dense index n of
 * the live list, while finishLanes is indexed by the lane a voice holds, and lanesOf translates
 * between the two. The source step leaves its moved phases and noise in the SourceVoices lanes,
 * which the sub, shimmer and texture layers then read, so it has to run before them. Both write
 * their results into finishLanes, and the finish step combines these with the batched layers and
 * the control outputs into the mix sum.
 */
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/VoiceFinishStage.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/VoiceSourceLayers.h"
#include "processor/engine/VoiceSourceStage.h"
#include "processor/engine/kernels/VoiceFinishBatch.h"
#include "processor/engine/kernels/VoiceSourceBatch.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"
#include "processor/engine/kernels/VoiceOscillatorBatch.h"

#include <cstring>

// Second half of a voice's sample: oscillators, mix and tone, wind, noise and drive, the layers, then the
// finish stage (VoiceFinishStage.h) in lanes: the two filters, the gain chain with fades and DC blocker and
// the end conditions.

namespace halvane
{
namespace k = kernels;

namespace
{
struct ToneControls
{
    float g0, g1, g2;
};

// How an oscillator's Shape pushes its tone, body and edge controls: the direction and the three products,
// taken once per sample instead of once per voice.
struct ShapePush
{
    // u is the signed direction, and p0 to p2 carry its sign, so all three products are negative
    // when u is.
    float u, p0, p1, p2;
};

// Turns Shape into a push around its midpoint: 0.5 gives no push, and each side has its own
// weights.
ShapePush shapePushFor (float shape) noexcept
{
    // Maps 0..1 to -1..1, so a Shape of 0.75 gives 0.5 and 0.25 gives -0.5.
    const auto u = 2.0f * shape - 1.0f;

    // At u = 0.5 the products are 0.39, 0.03 and 0.12, so the upper half mostly raises the first
    // control.
    if (u > 0.0f)
        return { u, 0.78f * u, 0.06f * u, 0.24f * u };
    // At u = -0.5 the products are -0.08, -0.32 and -0.12, so the lower half mostly moves the
    // second control.
    if (u < 0.0f)
        return { u, 0.16f * u, 0.64f * u, 0.24f * u };

    return { u, 0.0f, 0.0f, 0.0f };
}

// The oscillator's Shape pushes its tone, body and edge controls (b0..b2 already clamped to 0..1).
inline ToneControls toneControlsForShape (const ShapePush& push, float b0, float b1, float b2) noexcept
{
    // All pushes are positive here and the inputs are already at least 0, so only the upper limit
    // needs checking.
    if (push.u > 0.0f)
        return { std::min (1.0f, b0 + push.p0), std::min (1.0f, b1 + push.p1), std::min (1.0f, b2 + push.p2) };
    // The products are negative: adding p0 lowers the first control, while subtracting p1 and p2
    // raises the other two. With b1 = 0.5 and p1 = -0.32 the result is 0.82.
    if (push.u < 0.0f)
        return { std::max (0.0f, b0 + push.p0), std::min (1.0f, b1 - push.p1), std::min (1.0f, b2 - push.p2) };

    return { b0, b1, b2 };
}

} // namespace

// Fills osc1 and osc2 by dense voice index, the same order the source lanes use. What all voices
// share is worked out once, before the loop.
void VoiceEngine::renderVoiceOscillators (PadVoice* const* live, const VoiceControlOutputs* controls, int count, const RenderSegment& g,
                                          const RenderSample& s, float* osc1, float* osc2) noexcept
{
    const auto& a = audioPad;

    // The pulse-width targets are the same for every voice.
    auto target1 = a.osc1PulseWidth;

    // At full LFO output and depths the swing is 0.42, so a width of 0.5 reaches 0.92.
    if (a.osc1PwmEnabled)
        target1 += s.lfo1Out * a.lfo1Depth * a.osc1PwmDepth * 0.42f;

    auto target2 = a.osc2PulseWidth;

    // Oscillator 2 follows LFO 2 when that is enabled and otherwise falls back to LFO 1, so its
    // modulation still has a source.
    if (a.osc2PwmEnabled)
        target2 += a.lfo2Enabled ? s.lfo2Out * a.lfo2Depth * a.osc2PwmDepth * 0.42f : s.lfo1Out * a.lfo1Depth * a.osc2PwmDepth * 0.42f;

    // Limits the sum after modulation, since a width of 0.7 plus 0.42 would otherwise pass 1; it
    // stops at 0.95.
    target1 = k::clamp (target1, 0.05f, 0.95f);
    target2 = k::clamp (target2, 0.05f, 0.95f);

    // 1. Each voice's tone controls, from its envelopes.
    const auto push1 = shapePushFor (a.osc1Shape), push2 = shapePushFor (a.osc2Shape);
    // Sized for the full voice count, so count must not exceed numVoices.
    k::OscillatorVoice first[numVoices], second[numVoices];

    for (int n = 0; n < count; ++n)
    {
        auto& v = *live[n];
        const auto& c = controls[n];
        const auto t2 = g.brightC + 0.18f * c.bodyOut;
        const auto t1 = 0.18f * c.bodyOut + g.brightB - 0.1f * c.spectralOut;
        const auto t0 =
            0.35f * s.coreSums[core::tone] + g.brightA + 0.2f * s.coreSums[core::air] + 0.22f * c.gestureOut + 0.28f * c.spectralOut;
        // toneControlsForShape checks only the limit each push can cross, so it relies on this
        // clamp for the other one.
        const auto b0 = k::clamp01 (t0), b1 = k::clamp01 (t1), b2 = k::clamp01 (t2);
        const auto tc1 = toneControlsForShape (push1, b0, b1, b2);
        const auto tc2 = toneControlsForShape (push2, b0, b1, b2);

        // The pulse width goes in by address because it belongs to the voice, next to the target
        // that all voices share.
        first[n] = { v.osc1Phases, v.osc1PhaseDeltas, tc1.g0, tc1.g1, tc1.g2, &v.osc1PulseWidth, target1 };
        second[n] = { v.osc2Phases, v.osc2PhaseDeltas, tc2.g0, tc2.g1, tc2.g2, &v.osc2PulseWidth, target2 };
    }

    // 2. The oscillators: every voice's oscillator 1, then every voice's oscillator 2. Voices share nothing
    // here, so this is each voice's oscillator 1 then 2 in turn.
    k::renderOscillatorVoices (first, count, g.unisonCount, a.osc1Wave, a.osc1Shape, osc1);
    k::renderOscillatorVoices (second, count, g.unisonCount, a.osc2Wave, a.osc2Shape, osc2);
}

// Gathers voice state into lanes, runs the stage, then scatters the results back. The first count
// entries of v.osc1 and v.osc2 must already be filled, as nothing here sets them.
void VoiceEngine::renderVoiceSources (PadVoice* const* live, const int* lanesOf, int count, const VoiceControlOutputs* controls,
                                      const k::SourceSettings& t, k::SourceVoices& v, bool& anyAudible) noexcept
{
    static_assert (numVoices <= k::SourceVoices::capacity, "every voice has a lane");
    v.count = count;

    for (int n = 0; n < count; ++n)
    {
        const auto& voice = *live[n];
        v.ampShaped[n] = controls[n].ampShaped;
        v.velocity[n] = voice.velocity;
        v.phaseOffset[n] = voice.phaseOffset;
        v.motionRateOffset[n] = voice.motionRateOffset;
        v.windNoise[n] = voice.windNoise;
        v.textureNoise[n] = voice.textureNoise;
        v.fadeGain[n] = voice.fadeGain;
        v.fadeTarget[n] = voice.fadeTarget;
        v.smoothedGain[n] = voice.smoothedGain;
        // The flag is stored as a bit mask in a float lane. Copying the bytes keeps the pattern
        // exact, where a conversion would turn it into an ordinary number.
        const std::uint32_t active = voice.ampEnvelope.isActive() ? 0xFFFFFFFFu : 0u;
        std::memcpy (&v.envelopeActive[n], &active, sizeof active);
        v.currentFrequency[n] = voice.currentFrequency;
        v.windPhase[n] = voice.windPhase;
        v.subPhase[n] = voice.subPhase;
        v.shimmerPhase[n] = voice.shimmerPhase;
        v.noiseState[n] = voice.noiseState;
    }

    // Fills the unused lanes up to the padded width with fixed values, so the stage never computes
    // on leftovers from an earlier call.
    for (int n = count; n < v.padded(); ++n)
    {
        v.osc1[n] = v.osc2[n] = v.ampShaped[n] = v.velocity[n] = v.phaseOffset[n] = v.motionRateOffset[n] = v.windNoise[n] =
            v.textureNoise[n] = v.fadeGain[n] = v.fadeTarget[n] = v.smoothedGain[n] = v.envelopeActive[n] = 0.0f;
        v.currentFrequency[n] = v.windPhase[n] = v.subPhase[n] = v.shimmerPhase[n] = 0.0;
        v.noiseState[n] = 1u;
    }

    k::sources::renderSources (v, t);

    auto& finish = finishLanes;
    std::uint32_t audible = 0;

    // Copies back only the state that moves from sample to sample; inputs such as velocity and the
    // fade target stay as they are in the voice.
    for (int n = 0; n < count; ++n)
    {
        auto& voice = *live[n];
        voice.windNoise = v.windNoise[n];
        voice.textureNoise = v.textureNoise[n];
        voice.fadeGain = v.fadeGain[n];
        voice.smoothedGain = v.smoothedGain[n];
        voice.windPhase = v.windPhase[n];
        voice.subPhase = v.subPhase[n];
        voice.shimmerPhase = v.shimmerPhase[n];
        voice.noiseState = v.noiseState[n];

        const auto i = lanesOf[n];
        finish.oscOut[i] = v.oscOut[n];
        finish.trem[i] = v.trem[n];

        std::uint32_t bits;
        std::memcpy (&bits, &v.audible[n], sizeof bits);
        audible |= bits;
    }

    // Only ever raises the flag, so the caller has to clear it before the first batch.
    anyAudible = anyAudible || audible != 0;
}

// Needs the lanes as renderVoiceSources left them, in the same voice order, because it reads their
// advanced phases and noise.
void VoiceEngine::renderSourceLayers (PadVoice* const* live, const int* lanesOf, int count, const RenderSegment& g,
                                      const VoiceControlOutputs* controls, const k::SourceVoices& sources) noexcept
{
    static_assert (numVoices % 8 == 0, "the source layers run whole groups of eight voices");
    namespace layers = k::layers;
    const auto& a = audioPad;
    // Rounds up to a multiple of eight: 5 becomes 8, 8 stays 8 and 9 becomes 16. The assertion
    // above keeps this within the arrays.
    const auto padded = (count + 7) & ~7;
    double phase[numVoices], increment[numVoices];
    float gain[numVoices], level[numVoices], out[numVoices];

    // The source stage's lanes hold the moved phases, the shimmer's increment and the texture's noise, in
    // the same order; their padding lanes are finite, and a padding lane's level is zero.
    for (int n = count; n < padded; ++n)
    {
        phase[n] = increment[n] = 0.0;
        gain[n] = level[n] = 0.0f;
    }

    // A layer that is off gives zeros.
    const auto scatter = [&] (float* lanes, bool on)
    {
        // Writing zeros for a layer that is off replaces the lane's earlier value, and out is not
        // read before a layer has filled it.
        for (int n = 0; n < count; ++n)
            lanes[lanesOf[n]] = on ? out[n] : 0.0f;
    };

    if (g.subOn)
    {
        for (int n = 0; n < count; ++n)
        {
            // The same step the source stage advances the sub phase by, so the waveform's band
            // limiting matches its real pitch.
            increment[n] = g.halfStep * sources.currentFrequency[n];
            gain[n] = sourceLayers::subFollow (*live[n], a);
            level[n] = sourceLayers::subWeight (controls[n]);
        }

        layers::renderSubLayers (sources.subPhase, increment, gain, level, padded, g.subShapeBipolar, g.subLevel, out);
    }

    scatter (finishLanes.sub, g.subOn);

    if (g.shimmerOn)
    {
        // Stops at count, so the padding levels set to zero above stay zero for each layer.
        for (int n = 0; n < count; ++n)
            level[n] = sourceLayers::shimmerWeight (controls[n]);

        layers::renderShimmerLayers (sources.shimmerPhase, sources.shimmerIncrement, level, padded, g.shimmerColourBipolar, g.shimmerLevel,
                                     out);
    }

    scatter (finishLanes.shimmer, g.shimmerOn);

    if (g.textureOn)
    {
        for (int n = 0; n < count; ++n)
        {
            // The texture keeps no phase of its own; its wobble is derived from the wind phase
            // after this sample's advance.
            phase[n] = sourceLayers::texturePhaseAt (sources.windPhase[n], g, a, controls[n]);
            level[n] = sourceLayers::textureWeight (controls[n]);
        }

        layers::renderTextureLayers (phase, sources.textureNoise, level, padded, a.textureColor, g.textureLevel, out);
    }

    scatter (finishLanes.texture, g.textureOn);
}

void VoiceEngine::renderBatchedLayers (PadVoice* const* live, int count, const RenderSegment& g, const RenderSample& s, float* aura,
                                       float* glow, float* airTexture) noexcept
{
    static_assert (numVoices % 8 == 0 && numVoices <= k::LayerVoices::capacity, "the batched layers write whole groups of eight voices");

    // Leaves the three output arrays untouched, so they keep what the caller put there.
    if (! g.auraOn && ! g.glowOn && ! g.airTextureOn)
        return;

    const auto auraLevel = k::clamp01 (0.72f * s.coreSums[core::auraAmount] + g.auraMacroAmount);
    const k::LayerInputs auraIn { s.halvaneClamped, g.drift, s.toneMod, s.airMod, g.fxGlowAmount, g.motion, 0.0f, s.driftLfo, auraLevel };
    const k::LayerInputs glowIn { s.halvaneClamped,         g.drift, s.toneMod, s.airMod, g.fxGlowAmount, g.motion, 0.0f, s.driftLfo,
                                  g.harmonicGlowMacroAmount };
    // Drift is zero for the air texture, and the squared air, zero in the other two, is passed
    // only here.
    const k::LayerInputs airIn { s.halvaneClamped,       0.0f, s.toneMod, s.airMod, g.fxGlowAmount, g.motion, g.airSquared, s.driftLfo,
                                 g.airTextureMacroAmount };

    // A null input marks a layer as off for this call.
    k::layers::renderLayerVoices (live, count, audioPad, g.auraOn ? &auraIn : nullptr, g.glowOn ? &glowIn : nullptr,
                                  g.airTextureOn ? &airIn : nullptr, sampleRate, aura, glow, airTexture);
}

bool VoiceEngine::renderVoiceControlInLane (PadVoice& v, int lane, const RenderSegment& g, VoiceControlOutputs& out) noexcept
{
    // Decided before the control call and kept, so that the steps on either side of it agree even
    // if the call changes the pending start.
    const auto starts = v.pendingStart && v.fadeSamplesRemaining <= 0;

    // While a voice sounds, its finish state lives in the lane. It goes back to the voice before
    // the start is handled and is taken up again afterwards.
    if (starts)
        finishStage::giveBackVoice (v, finishLanes, lane);

    const auto renders = renderVoiceControl (v, g, out);

    // A starting voice takes its lane whatever the control call returned; the lane is cleared only
    // when a voice that is not starting has nothing to render.
    if (starts)
        finishStage::takeVoice (v, finishLanes, lane);
    else if (! renders)
        finishStage::clearLane (finishLanes, lane);

    return renders;
}

// Expects the source and layer lanes of this sample to be in finishLanes already. Inputs must be
// filled before renderFinish, and finishLives reads the lanes after it.
void VoiceEngine::finishVoices (PadVoice* const* live, const int* lanesOf, int count, const RenderSegment& g,
                                const VoiceControlOutputs* controls, const float* aura, const float* glow, const float* airTexture,
                                k::FinishSettings& t, float& mixSum) noexcept
{
    finishStage::takeFilterMixes (t, finishLanes);
    finishStage::fillControlInputs (live, lanesOf, count, t, controls, aura, glow, airTexture, finishLanes);
    k::finish::renderFinish (finishLanes, t);
    finishStage::finishLives (live, lanesOf, count, g, finishLanes, mixSum, rendererState.voiceGuardSubstitutions);
}
} // namespace halvane
