#pragma once

// The sub, shimmer and texture layers of one voice for one sample. The engine renders them for all its
// voices at once in lanes (VoiceLayerBatch.h), each lane doing these operations in this order; these
// forms are the reference the lanes are checked against. Internal to the voice engine and its tests.

#include "processor/engine/PadVoice.h"
#include "processor/engine/VoiceRendering.h"

namespace halvane::sourceLayers
{
// The sub's key follow and its motion and body weighting, per voice.
inline float subFollow (const PadVoice& v, const PresetData& a) noexcept
{
    return kernels::clamp (1.1f - 0.014f * (float) (v.note - 60) * a.subFollow, 0.35f, 1.8f);
}

inline float subWeight (const VoiceControlOutputs& c) noexcept { return 0.28f * c.motionLevel[2] + 1.0f + 0.45f * c.bodyOut; }

inline float shimmerWeight (const VoiceControlOutputs& c) noexcept
{
    return 0.55f * c.motionLevel[1] + 1.0f + 0.42f * c.motionLevel[3] + 0.56f * c.spectralOut;
}

// The texture's wobble phase from the voice's wind phase, and its motion, gesture and spectral weighting.
inline double texturePhaseAt (double windPhase, const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c) noexcept
{
    return (0.92 * a.textureMotion + 0.32 + 0.28 * c.motionLevel[2]) * windPhase + 2.0 + 0.8 * g.textureColourBipolar;
}

inline double texturePhase (const PadVoice& v, const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c) noexcept
{
    return texturePhaseAt (v.windPhase, g, a, c);
}

inline float textureWeight (const VoiceControlOutputs& c) noexcept
{
    return 0.48f * c.motionLevel[2] + 1.0f + 0.38f * c.motionLevel[3] + 0.42f * c.gestureOut + 0.38f * c.spectralOut;
}

inline float subLayer (const PadVoice& v, const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c) noexcept
{
    namespace k = kernels;
    const auto p = v.subPhase;
    const auto d = g.halfStep * v.currentFrequency;
    const auto tri = k::bandLimitedTriangle (p, d);
    const auto sn = k::fastSine (p);
    const auto b = g.subShapeBipolar;
    const auto sinePart = b < 0.0f ? -b * sn : 0.0f;
    const auto sawWeight = b < 0.0f ? 0.0f : b;
    const auto saw = sawWeight > 0.0f ? k::bandLimitedSoftSaw (p, d) : 0.0f;
    return ((1.0f - 0.45f * std::abs (b)) * tri + 0.55f * sinePart + 0.38f * sawWeight * saw) * g.subLevel * subFollow (v, a)
           * subWeight (c);
}

inline float shimmerLayer (const PadVoice& v, const RenderSegment& g, const VoiceControlOutputs& c, double increment) noexcept
{
    namespace k = kernels;
    const auto p = v.shimmerPhase;
    const auto d = increment;
    const auto up = std::max (0.0f, g.shimmerColourBipolar);
    const auto down = std::max (0.0f, -g.shimmerColourBipolar);
    const auto base = (0.22f * up + 0.025f) * k::bandLimitedTriangle (2.0 * p + 1.7, 2.0 * d)
                      + (0.28f * up + 0.08f) * k::bandLimitedSoftSaw (p + 0.9, d)
                      + (0.14f * down + 0.78f - 0.26f * up) * k::fastSine (p) * k::partialFade (1, d);
    const auto third = k::fastSine (3.0 * p + 0.35) * k::partialFade (3, d);
    return shimmerWeight (c) * (0.13f * up * third + base) * g.shimmerLevel;
}

inline float textureLayer (const PadVoice& v, const RenderSegment& g, const PresetData& a, const VoiceControlOutputs& c) noexcept
{
    return (0.42f * kernels::fastSine (texturePhase (v, g, a, c)) + 0.72f) * (1.18f * a.textureColor + 1.72f) * v.textureNoise
           * g.textureLevel * textureWeight (c);
}
} // namespace halvane::sourceLayers
