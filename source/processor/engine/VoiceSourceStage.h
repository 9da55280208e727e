#pragma once

// A voice's source stage for one sample: the oscillators' mix and tone, wind, the shared noise and the
// drive, the gain chain's followers, the layers' phases and noise, and the tremolo. The engine runs it for
// all its voices at once in lanes (kernels/VoiceSourceBatch.h), each lane doing these operations in this
// order; these forms are the reference the lanes are checked against, and sourceSettings gives the lanes
// the terms every voice shares, computed as these forms compute them. Internal to the voice engine and
// its tests.

#include "processor/engine/PadVoice.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/kernels/VoiceSourceLanes.h"

namespace halvane::voiceSources
{
namespace k = kernels;

// Mix of the two oscillators and the tone macro's saturation.
inline float mixAndTone (const RenderSegment& g, const PresetData& a, float osc1, float osc2) noexcept
{
    const auto level1 = k::clamp (1.35f * a.osc1Level, 0.0f, 1.35f);
    const auto level2 = k::clamp (1.35f * a.osc2Level, 0.0f, 1.35f);
    const auto m = 0.7f * ((1.0f - g.oscBlend) * osc1 * level1 + g.oscBlend * osc2 * level2);

    if (g.toneLift > 0.0f || g.toneCut > 0.0f)
    {
        const auto sat = k::fastTanh (g.toneLiftDrive * m) * g.toneLiftGain;
        const auto soft = k::fastTanh ((0.74f - 0.22f * g.toneCut) * m);
        return k::clamp (m + 0.38f * g.toneLift * (sat - m) + 0.34f * g.toneCut * ((1.0f + 0.1f * g.toneCut) * soft - m), -1.45f, 1.45f);
    }

    return k::clamp (m, -1.45f, 1.45f);
}

// Wind, from the phase before this sample's advance.
inline float windSample (const PadVoice& v, const RenderSegment& g, const RenderSample& s, const PresetData& a) noexcept
{
    const auto phi = (1.24 * a.windMotion + 0.32) * v.windPhase + 1.9 * v.phaseOffset;
    return ((0.36f + 0.12f * g.windColourBipolar) * v.windNoise + (0.64f - 0.12f * g.windColourBipolar) * s.windNoiseSample) * a.windAmount
           * (0.24f * g.airSquared + 0.42f + 0.14f * g.halvaneLift) * (0.35f * g.motion + 0.95f + 1.05f * a.windMotion)
           * std::max (0.6f, g.airBody) * (0.3f * k::fastSine (phi) + 0.7f);
}

// The gain chain: the steal and budget fade, the velocity-weighted envelope. True while the voice is audible.
inline bool followGain (PadVoice& v, const PresetData& a, const VoiceControlOutputs& c) noexcept
{
    v.fadeGain = k::clamp01 (v.fadeGain + (v.fadeTarget - v.fadeGain) * 0.0008f);
    const auto ampFaded = c.ampShaped * v.fadeGain;
    v.smoothedGain =
        k::clamp01 (v.smoothedGain + ((v.velocity * a.envAmpVelocity + 1.0f - a.envAmpVelocity) * ampFaded - v.smoothedGain) * 0.002f);

    return v.smoothedGain > 0.0008f || v.smoothedGain >= 1.0f || v.ampEnvelope.isActive();
}

// The sub and shimmer phases, the wind phase and the layers' noise; returns the shimmer's increment.
inline double advanceLayerPhases (PadVoice& v, const RenderSegment& g, const RenderSample& s, const PresetData& a) noexcept
{
    if (g.subOn)
        v.subPhase = k::advancePhase (v.subPhase, g.halfStep * v.currentFrequency);

    auto shimmerIncrement = 0.0;

    if (g.shimmerOn)
    {
        const auto y = 0.45f * g.air + 0.35f * g.halvane + 0.45f * g.ht - 0.18f * g.ad + 0.18f * g.shimmerTuneBipolar;
        const auto ratio = y < 0.0f ? 1.34f : (y > 1.0f ? 2.16f : 1.34f + 0.82f * y);
        shimmerIncrement = (double) ratio * v.currentFrequency * g.fullStep;
        v.shimmerPhase =
            k::advancePhase (v.shimmerPhase, ((0.005 * g.fm + 0.006 + 0.01 * a.shimmerMotion) * s.driftLfo + 1.0) * shimmerIncrement);
    }

    if (g.layerPhasesOn)
    {
        v.windPhase += (0.07 * g.motion + 0.095 * g.drift + 0.12 * a.internalMotion3 + 0.06 * a.slowDriftAmount + 0.09 * g.fm)
                       * g.motionDepth * g.fullStep * (1.0 + 0.35 * v.motionRateOffset);
        v.windPhase = k::foldFreePhase (v.windPhase);
    }

    if (g.layerNoiseOn)
    {
        const auto w = k::nextUniform (v.noiseState);
        v.windNoise += (w - v.windNoise) * 0.0035f;

        if (g.textureLevel > 0.0005f)
        {
            const auto colour = k::clamp01 (a.textureColor);
            v.textureNoise += (w - v.textureNoise) * (0.0015f + 0.115f * colour * colour);
        }
    }

    return shimmerIncrement;
}

inline float tremolo (const PadVoice& v, const RenderSegment& g, const PresetData& a) noexcept
{
    return 1.0f
           + (0.092f * g.motion + 0.078f * g.drift + 0.145f * a.internalMotion1 + 0.07f * a.internalMotion2 + 0.125f * g.fm)
                 * k::fastSine (v.windPhase + v.phaseOffset) * g.motionDepth;
}

// The whole stage for one voice: its driven source, tremolo and shimmer increment into `out`; true while
// the voice is audible.
inline bool renderVoiceSource (PadVoice& v, const RenderSegment& g, const RenderSample& s, const PresetData& a,
                               const VoiceControlOutputs& c, float osc1, float osc2, VoiceSources& out) noexcept
{
    const auto toned = mixAndTone (g, a, osc1, osc2);
    const auto wind = g.windOn ? windSample (v, g, s, a) : 0.0f;

    // Drive.
    const auto pre = 0.75f * (toned + s.noiseSample + wind);
    out.oscOut = pre + (k::fastTanh (pre * g.driveGain) * g.driveNorm - pre) * g.driveBlend;

    const auto audible = followGain (v, a, c);
    out.shimmerIncrement = advanceLayerPhases (v, g, s, a);
    out.trem = tremolo (v, g, a);
    return audible;
}

// The shared terms that hold for a whole segment; takeSample fills in the rest for each sample.
inline k::SourceSettings segmentSourceSettings (const RenderSegment& g, const PresetData& a) noexcept
{
    k::SourceSettings t;
    t.keep1 = 1.0f - g.oscBlend;
    t.blend = g.oscBlend;
    t.level1 = k::clamp (1.35f * a.osc1Level, 0.0f, 1.35f);
    t.level2 = k::clamp (1.35f * a.osc2Level, 0.0f, 1.35f);
    t.toneOn = g.toneLift > 0.0f || g.toneCut > 0.0f;
    t.toneLiftDrive = g.toneLiftDrive;
    t.toneLiftGain = g.toneLiftGain;
    t.softDrive = 0.74f - 0.22f * g.toneCut;
    t.liftShare = 0.38f * g.toneLift;
    t.cutShare = 0.34f * g.toneCut;
    t.cutGain = 1.0f + 0.1f * g.toneCut;

    t.windOn = g.windOn;
    t.windRate = 1.24 * a.windMotion + 0.32;
    t.windOwnShare = 0.36f + 0.12f * g.windColourBipolar;
    t.windAmount = a.windAmount;
    t.windGainA = 0.24f * g.airSquared + 0.42f + 0.14f * g.halvaneLift;
    t.windGainB = 0.35f * g.motion + 0.95f + 1.05f * a.windMotion;
    t.windGainC = std::max (0.6f, g.airBody);

    t.driveGain = g.driveGain;
    t.driveNorm = g.driveNorm;
    t.driveBlend = g.driveBlend;
    t.envAmpVelocity = a.envAmpVelocity;

    t.subOn = g.subOn;
    t.shimmerOn = g.shimmerOn;
    t.layerPhasesOn = g.layerPhasesOn;
    t.layerNoiseOn = g.layerNoiseOn;
    t.textureNoiseOn = g.textureLevel > 0.0005f;
    t.halfStep = g.halfStep;
    t.fullStep = g.fullStep;

    const auto y = 0.45f * g.air + 0.35f * g.halvane + 0.45f * g.ht - 0.18f * g.ad + 0.18f * g.shimmerTuneBipolar;
    t.shimmerRatio = (double) (y < 0.0f ? 1.34f : (y > 1.0f ? 2.16f : 1.34f + 0.82f * y));
    t.windStep = (0.07 * g.motion + 0.095 * g.drift + 0.12 * a.internalMotion3 + 0.06 * a.slowDriftAmount + 0.09 * g.fm) * g.motionDepth
                 * g.fullStep;

    const auto colour = k::clamp01 (a.textureColor);
    t.textureRate = 0.0015f + 0.115f * colour * colour;

    t.tremoloDepth = 0.092f * g.motion + 0.078f * g.drift + 0.145f * a.internalMotion1 + 0.07f * a.internalMotion2 + 0.125f * g.fm;
    t.motionDepth = g.motionDepth;
    return t;
}

// The shared terms that follow the sample's shared noise and drift.
inline void takeSample (k::SourceSettings& t, const RenderSegment& g, const RenderSample& s, const PresetData& a) noexcept
{
    t.windSharedTerm = (0.64f - 0.12f * g.windColourBipolar) * s.windNoiseSample;
    t.noiseSample = s.noiseSample;
    t.shimmerMotion = (0.005 * g.fm + 0.006 + 0.01 * a.shimmerMotion) * s.driftLfo + 1.0;
}

// The terms of one sample that every voice's stage shares, as the forms above compute them.
inline k::SourceSettings sourceSettings (const RenderSegment& g, const RenderSample& s, const PresetData& a) noexcept
{
    auto t = segmentSourceSettings (g, a);
    takeSample (t, g, s, a);
    return t;
}
} // namespace halvane::voiceSources
