#include "processor/engine/VoiceEngine.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/VoiceSourceLayers.h"
#include "processor/engine/VoiceSourceStage.h"
#include "processor/engine/kernels/VoiceSourceBatch.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"
#include "processor/engine/kernels/VoiceOscillatorBatch.h"

#include <cstring>

// Second half of a voice's sample: oscillators, mix and tone, wind, noise and drive, the layers, the two
// filters, the gain chain with fades and DC blocker, then the end conditions.

namespace halvane
{
namespace k = kernels;

namespace
{
struct ToneControls
{
    float g0, g1, g2;
};

// The oscillator's Shape pushes its tone, body and edge controls.
ToneControls toneControlsForShape (float shape, float t0, float t1, float t2) noexcept
{
    const auto u = 2.0f * shape - 1.0f;
    const auto b0 = k::clamp01 (t0), b1 = k::clamp01 (t1), b2 = k::clamp01 (t2);

    if (u > 0.0f)
        return { std::min (1.0f, b0 + 0.78f * u), std::min (1.0f, b1 + 0.06f * u), std::min (1.0f, b2 + 0.24f * u) };
    if (u < 0.0f)
        return { std::max (0.0f, b0 + 0.16f * u), std::min (1.0f, b1 - 0.64f * u), std::min (1.0f, b2 - 0.24f * u) };

    return { b0, b1, b2 };
}

// The voice's source sample: its oscillators and every layer, weighted by the motion envelopes.
HALVANE_INLINE float sourceSample (const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c, const VoiceSources& sources,
                                   float auraSample, float glowSample, float airSample) noexcept
{
    const auto ml1 = c.motionLevel[0], ml2 = c.motionLevel[1], ml3 = c.motionLevel[2], ml4 = c.motionLevel[3];
    auto aura = 0.0f, glow = 0.0f, airLayer = 0.0f;

    if (g.auraOn)
        aura = ((0.45f * a.auraEnvAmount + 0.65f) * ml1 + 1.0f + 0.5f * c.bodyOut) * auraSample;

    if (g.glowOn)
    {
        const auto w = k::clamp (0.72f * g.ht + 0.78f - 0.18f * g.ad + 0.18f * g.halvane + 0.1f * g.air, 0.55f, 1.65f);
        glow = (0.36f * ml1 + 1.0f + 0.55f * ml4 + 0.52f * c.spectralOut) * glowSample * w;
    }

    if (g.airTextureOn)
    {
        const auto w = k::clamp (0.5f * g.airBody + 0.7f + 0.22f * g.air + 0.1f * g.space, 0.55f, 1.65f);
        airLayer = (0.72f * ml2 + 1.0f + 0.3f * ml4 + 0.32f * c.gestureOut + 0.4f * c.spectralOut) * airSample * w;
    }

    const auto presence = k::clamp (1.0f + 0.52f * c.gestureOut + 0.32f * c.bodyOut, 0.35f, 1.8f);
    const auto layers = (1.0f + 0.1f * ml3) * sources.sub * c.ampShaped + 0.82f * sources.shimmer * c.ampShaped
                        + 0.68f * sources.texture * c.ampShaped + aura + glow + airLayer;
    return (presence * sources.oscOut * sources.trem + layers * g.layerNormaliser) * g.pluckTrim;
}

// The two filters with their drive, routing and fades.
HALVANE_INLINE float filterSample (PadVoice& v, const RenderSegment& g, const PresetData& a, float x) noexcept
{
    v.filter1Mix = k::clamp01 (v.filter1Mix + ((a.filter1Enabled ? 1.0f : 0.0f) - v.filter1Mix) * 0.0018f);
    v.filter2Mix = k::clamp01 (v.filter2Mix + ((a.filter2Enabled ? 1.0f : 0.0f) - v.filter2Mix) * 0.0018f);

    const auto filter1Runs = a.filter1Enabled || v.filter1Mix > 0.0005f;
    const auto filter2Runs = a.filter2Enabled || v.filter2Mix > 0.0005f;

    auto f1wet = x, f1out = x;

    if (filter1Runs)
    {
        const auto y1 = filterPass (v.filter1StageA, v.filter1StageB, v.ladder1Stages, v.ladder1Coefficient, v.ladder1Feedback,
                                    a.filter1Model, a.filter1Mode, a.filter1Slope, x);
        f1wet = y1 + (k::fastTanh (g.filterDriveGain * y1) - y1) * g.filterDriveBlend;
        f1out = x + (f1wet - x) * v.filter1Mix;
    }

    if (! filter2Runs)
        return f1out;

    const auto serial = filter1Runs && a.filterRouting == 0;
    const auto balanced = filter1Runs && ! serial;
    const auto in2 = serial ? f1out : x;
    const auto u = k::fastTanh (g.filter2DriveGain * in2) * g.filter2DriveNorm;
    const auto y2 = filterPass (v.filter2StageA, v.filter2StageB, v.ladder2Stages, v.ladder2Coefficient, v.ladder2Feedback, a.filter2Model,
                                a.filter2Mode, a.filter2Slope, u);
    auto wet2 = in2 + (y2 - in2) * (0.78f + 0.22f * g.filter2DriveBlend);

    if (balanced)
    {
        const auto b = k::clamp01 (a.filterBalance);
        wet2 = b * wet2 + (1.0f - b) * f1wet;
    }

    return f1out + (wet2 - f1out) * v.filter2Mix;
}

// True when every envelope that keeps the voice alive has finished (motion envelopes never do).
HALVANE_INLINE bool envelopesDone (const PadVoice& v) noexcept
{
    return ! v.ampEnvelope.isActive() && ! (v.filterEnvActive && v.filterEnvelope.isActive())
           && ! (v.gestureActive && v.gestureEnvelope.isActive()) && ! (v.bodyActive && v.bodyEnvelope.isActive())
           && ! (v.spectralActive && v.spectralEnvelope.isActive());
}
} // namespace

void VoiceEngine::renderVoiceOscillators (PadVoice* const* live, const VoiceControlOutputs* controls, int count, const RenderSegment& g,
                                          const RenderSample& s, float* osc1, float* osc2) noexcept
{
    const auto& a = audioPad;

    // The pulse-width targets are the same for every voice.
    auto target1 = a.osc1PulseWidth;

    if (a.osc1PwmEnabled)
        target1 += s.lfo1Out * a.lfo1Depth * a.osc1PwmDepth * 0.42f;

    auto target2 = a.osc2PulseWidth;

    if (a.osc2PwmEnabled)
        target2 += a.lfo2Enabled ? s.lfo2Out * a.lfo2Depth * a.osc2PwmDepth * 0.42f : s.lfo1Out * a.lfo1Depth * a.osc2PwmDepth * 0.42f;

    target1 = k::clamp (target1, 0.05f, 0.95f);
    target2 = k::clamp (target2, 0.05f, 0.95f);

    // 1. Each voice's tone controls, from its envelopes.
    k::OscillatorVoice first[numVoices], second[numVoices];

    for (int n = 0; n < count; ++n)
    {
        auto& v = *live[n];
        const auto& c = controls[n];
        const auto t2 = g.brightC + 0.18f * c.bodyOut;
        const auto t1 = 0.18f * c.bodyOut + g.brightB - 0.1f * c.spectralOut;
        const auto t0 =
            0.35f * s.coreSums[core::tone] + g.brightA + 0.2f * s.coreSums[core::air] + 0.22f * c.gestureOut + 0.28f * c.spectralOut;
        const auto tc1 = toneControlsForShape (a.osc1Shape, t0, t1, t2);
        const auto tc2 = toneControlsForShape (a.osc2Shape, t0, t1, t2);

        first[n] = { v.osc1Phases, v.osc1PhaseDeltas, tc1.g0, tc1.g1, tc1.g2, &v.osc1PulseWidth, target1 };
        second[n] = { v.osc2Phases, v.osc2PhaseDeltas, tc2.g0, tc2.g1, tc2.g2, &v.osc2PulseWidth, target2 };
    }

    // 2. The oscillators: every voice's oscillator 1, then every voice's oscillator 2. Voices share nothing
    // here, so this is each voice's oscillator 1 then 2 in turn.
    k::renderOscillatorVoices (first, count, g.unisonCount, a.osc1Wave, a.osc1Shape, osc1);
    k::renderOscillatorVoices (second, count, g.unisonCount, a.osc2Wave, a.osc2Shape, osc2);
}

void VoiceEngine::renderVoiceSources (PadVoice* const* live, int count, const RenderSegment& g, const RenderSample& s,
                                      const VoiceControlOutputs* controls, const float* osc1, const float* osc2, VoiceSources* out,
                                      bool& anyAudible) noexcept
{
    static_assert (numVoices <= k::SourceVoices::capacity, "every voice has a lane");
    k::SourceVoices v;
    v.count = count;

    for (int n = 0; n < count; ++n)
    {
        const auto& voice = *live[n];
        v.osc1[n] = osc1[n];
        v.osc2[n] = osc2[n];
        v.ampShaped[n] = controls[n].ampShaped;
        v.velocity[n] = voice.velocity;
        v.phaseOffset[n] = voice.phaseOffset;
        v.motionRateOffset[n] = voice.motionRateOffset;
        v.windNoise[n] = voice.windNoise;
        v.textureNoise[n] = voice.textureNoise;
        v.fadeGain[n] = voice.fadeGain;
        v.fadeTarget[n] = voice.fadeTarget;
        v.smoothedGain[n] = voice.smoothedGain;
        const std::uint32_t active = voice.ampEnvelope.isActive() ? 0xFFFFFFFFu : 0u;
        std::memcpy (&v.envelopeActive[n], &active, sizeof active);
        v.currentFrequency[n] = voice.currentFrequency;
        v.windPhase[n] = voice.windPhase;
        v.subPhase[n] = voice.subPhase;
        v.shimmerPhase[n] = voice.shimmerPhase;
        v.noiseState[n] = voice.noiseState;
    }

    for (int n = count; n < v.padded(); ++n)
    {
        v.osc1[n] = v.osc2[n] = v.ampShaped[n] = v.velocity[n] = v.phaseOffset[n] = v.motionRateOffset[n] = v.windNoise[n] =
            v.textureNoise[n] = v.fadeGain[n] = v.fadeTarget[n] = v.smoothedGain[n] = v.envelopeActive[n] = 0.0f;
        v.currentFrequency[n] = v.windPhase[n] = v.subPhase[n] = v.shimmerPhase[n] = 0.0;
        v.noiseState[n] = 1u;
    }

    k::sources::renderSources (v, voiceSources::sourceSettings (g, s, audioPad));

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
        out[n].oscOut = v.oscOut[n];
        out[n].trem = v.trem[n];
        out[n].shimmerIncrement = v.shimmerIncrement[n];

        std::uint32_t audible;
        std::memcpy (&audible, &v.audible[n], sizeof audible);
        anyAudible = anyAudible || audible != 0;
    }
}

void VoiceEngine::renderSourceLayers (PadVoice* const* live, int count, const RenderSegment& g, const VoiceControlOutputs* controls,
                                      VoiceSources* sources) noexcept
{
    static_assert (numVoices % 8 == 0, "the source layers run whole groups of eight voices");
    namespace layers = k::layers;
    const auto& a = audioPad;
    const auto padded = (count + 7) & ~7;
    double phase[numVoices], increment[numVoices];
    float gain[numVoices], level[numVoices], out[numVoices];

    for (int n = count; n < padded; ++n)
    {
        phase[n] = increment[n] = 0.0;
        gain[n] = level[n] = 0.0f;
    }

    if (g.subOn)
    {
        for (int n = 0; n < count; ++n)
        {
            phase[n] = live[n]->subPhase;
            increment[n] = g.halfStep * live[n]->currentFrequency;
            gain[n] = sourceLayers::subFollow (*live[n], a);
            level[n] = sourceLayers::subWeight (controls[n]);
        }

        layers::renderSubLayers (phase, increment, gain, level, padded, g.subShapeBipolar, g.subLevel, out);

        for (int n = 0; n < count; ++n)
            sources[n].sub = out[n];
    }

    if (g.shimmerOn)
    {
        for (int n = 0; n < count; ++n)
        {
            phase[n] = live[n]->shimmerPhase;
            increment[n] = sources[n].shimmerIncrement;
            level[n] = sourceLayers::shimmerWeight (controls[n]);
        }

        layers::renderShimmerLayers (phase, increment, level, padded, g.shimmerColourBipolar, g.shimmerLevel, out);

        for (int n = 0; n < count; ++n)
            sources[n].shimmer = out[n];
    }

    if (g.textureOn)
    {
        for (int n = 0; n < count; ++n)
        {
            phase[n] = sourceLayers::texturePhase (*live[n], g, a, controls[n]);
            gain[n] = live[n]->textureNoise;
            level[n] = sourceLayers::textureWeight (controls[n]);
        }

        layers::renderTextureLayers (phase, gain, level, padded, a.textureColor, g.textureLevel, out);

        for (int n = 0; n < count; ++n)
            sources[n].texture = out[n];
    }
}

void VoiceEngine::renderBatchedLayers (PadVoice* const* live, int count, const RenderSegment& g, const RenderSample& s, float* aura,
                                       float* glow, float* airTexture) noexcept
{
    static_assert (numVoices % 8 == 0 && numVoices <= k::LayerVoices::capacity, "the batched layers write whole groups of eight voices");

    if (! g.auraOn && ! g.glowOn && ! g.airTextureOn)
        return;

    const auto auraLevel = k::clamp01 (0.72f * s.coreSums[core::auraAmount] + g.auraMacroAmount);
    const k::LayerInputs auraIn { s.halvaneClamped, g.drift, s.toneMod, s.airMod, g.fxGlowAmount, g.motion, 0.0f, s.driftLfo, auraLevel };
    const k::LayerInputs glowIn { s.halvaneClamped,         g.drift, s.toneMod, s.airMod, g.fxGlowAmount, g.motion, 0.0f, s.driftLfo,
                                  g.harmonicGlowMacroAmount };
    const k::LayerInputs airIn { s.halvaneClamped,       0.0f, s.toneMod, s.airMod, g.fxGlowAmount, g.motion, g.airSquared, s.driftLfo,
                                 g.airTextureMacroAmount };

    k::layers::renderLayerVoices (live, count, audioPad, g.auraOn ? &auraIn : nullptr, g.glowOn ? &glowIn : nullptr,
                                  g.airTextureOn ? &airIn : nullptr, sampleRate, aura, glow, airTexture);
}

void VoiceEngine::finishVoiceSignal (PadVoice& v, const RenderSegment& g, const VoiceControlOutputs& c, const VoiceSources& sources,
                                     float auraSample, float glowSample, float airSample, float& mixSum) noexcept
{
    const auto& a = audioPad;

    // The source sample and its guard, the filters and the output guard.
    bool substituted = false;
    const auto x = k::guardSample (sourceSample (g, a, c, sources, auraSample, glowSample, airSample), v.lastSourceSample,
                                   v.hasLastSourceSample, substituted);
    rendererState.voiceGuardSubstitutions += substituted ? 1u : 0u;

    const auto out = k::guardSample (filterSample (v, g, a, x), v.lastFilteredSample, v.hasLastFilteredSample, substituted);
    rendererState.voiceGuardSubstitutions += substituted ? 1u : 0u;

    // Voice gain, the 18 ms fade-in, the linear steal and budget fade, the DC blocker.
    auto y = k::fadeInGain (v.age) * v.smoothedGain * out;

    if (v.fadeSamplesRemaining > 0)
    {
        y *= k::clamp01 ((float) v.fadeSamplesRemaining / (float) std::max (1, v.fadeSamplesTotal));
        --v.fadeSamplesRemaining;
    }

    mixSum += k::blockDc (y, v.dcInput, v.dcOutput) * k::inverseSqrt2 * 0.7f;

    // End conditions and ages.
    if (envelopesDone (v))
    {
        v.fadeTarget = 0.0f;

        if (std::abs (v.smoothedGain) < 0.0005f && ! v.pendingStart)
        {
            v.reset();
            return;
        }
    }

    v.age += g.secondsPerSample;

    if (v.released)
        v.releaseAge += g.secondsPerSample;
}
} // namespace halvane
