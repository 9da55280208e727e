#pragma once

// Band-limited waves and the sub, shimmer and texture layers in lanes (VoiceSimd.h): four voices at a time
// in the SSE2 and portable forms, eight in the AVX2 form (built in VoiceLanesAvx2.cpp and chosen
// at run time). Each lane does the scalar operations in their order, so every form gives the scalar bits.

#include "processor/engine/kernels/VoiceOscillatorBatch.h"

namespace halvane::kernels
{
// The AVX2 forms of the source-layer lanes below; call them only when cpu::hasAvx2().
void renderSubLanesAvx2 (const double* phases, const double* increments, const float* gain, const float* level, int count, float b,
                         float subLevel, float* out) noexcept;
void renderShimmerLanesAvx2 (const double* phases, const double* increments, const float* level, int count, float colourBipolar,
                             float shimmerLevel, float* out) noexcept;
void renderTextureLanesAvx2 (const double* phases, const float* gain, const float* level, int count, float colour, float textureLevel,
                             float* out) noexcept;

inline namespace HALVANE_VOICE_LANES
{
namespace layers
{
using namespace simd;

//==============================================================================
// The faded waves of VoiceKernels.h on floatLanes lanes, each phase and increment given as two halves.
HALVANE_INLINE Floats nyquistFade (Floats u) noexcept
{
    const auto s = (u - broadcast (0.72f)) / broadcast (0.26f);
    const auto smooth = broadcast (1.0f) - s * s * (broadcast (3.0f) - broadcast (2.0f) * s);
    return select (lessOrEqual (u, broadcast (0.72f)), broadcast (1.0f),
                   select (greaterOrEqual (u, broadcast (0.98f)), broadcast (0.0f), smooth));
}

HALVANE_INLINE Floats partialFade (double n, Doubles lo, Doubles hi) noexcept
{
    const auto scaledLo = broadcast (n) * lo, scaledHi = broadcast (n) * hi;
    const auto limit = broadcast (fadeFreeIncrement);

    // Lanes at or below the limit (non-positive and NaN increments included) have a fade of exactly 1.
    if (! any (maskOr (greaterThan (scaledLo, limit), greaterThan (scaledHi, limit))))
        return broadcast (1.0f);

    const auto fade = nyquistFade (toFloat (scaledLo / broadcast (pi), scaledHi / broadcast (pi)));
    const auto zero = broadcast (0.0);
    return select (narrowMask (greaterThan (lo, zero), greaterThan (hi, zero)), fade, broadcast (1.0f));
}

struct Phase
{
    Doubles lo, hi;
};

HALVANE_INLINE Floats sineOf (Phase p) noexcept { return batch::sineOfPhase (p.lo, p.hi); }
HALVANE_INLINE Floats cosineOf (Phase p) noexcept { return batch::cosineOfPhase (p.lo, p.hi); }
HALVANE_INLINE Floats fadeOf (double n, Phase increment) noexcept { return partialFade (n, increment.lo, increment.hi); }

HALVANE_INLINE Floats bandLimitedTriangle (Phase p, Phase d) noexcept
{
    const auto c = cosineOf (p);
    const auto [c3, c5, c7] = batch::oddCosines (c);

    return broadcast (-0.81056947f)
           * (c * fadeOf (1, d) + c3 * fadeOf (3, d) * broadcast (ninth) + c5 * fadeOf (5, d) * broadcast (twentyFifth)
              + c7 * fadeOf (7, d) * broadcast (fortyNinth));
}

HALVANE_INLINE Floats bandLimitedSoftSaw (Phase p, Phase d) noexcept
{
    const auto s = sineOf (p);
    const auto c = cosineOf (p);
    const auto sin2 = broadcast (2.0f) * s * c;
    const auto sin3 = broadcast (3.0f) * s - broadcast (4.0f) * s * s * s;
    const auto sin4 = broadcast (2.0f) * (c * c - s * s) * sin2;

    return broadcast (0.58f) * s * fadeOf (1, d) + broadcast (0.12f) * sin2 * fadeOf (2, d) + broadcast (0.05333333f) * sin3 * fadeOf (3, d)
           + broadcast (0.025f) * sin4 * fadeOf (4, d);
}

HALVANE_INLINE Phase times (double k, Phase p) noexcept { return { broadcast (k) * p.lo, broadcast (k) * p.hi }; }

//==============================================================================
// The sub, shimmer and texture layers (engine/VoiceSourceLayers.h) over arrays of per-voice values,
// floatLanes voices at a time; count is a multiple of eight and the padding lanes hold harmless values. Each lane does
// the scalar layer's operations in their order, with the segment's terms computed once as the scalar
// layer computes them.
HALVANE_INLINE Phase phaseAt (const double* p, int i) noexcept { return { load (p + i), load (p + i + doubleLanes) }; }
HALVANE_INLINE Phase plus (Phase p, double k) noexcept { return { p.lo + broadcast (k), p.hi + broadcast (k) }; }

// gain: the sub's key follow; level: its motion and body weighting.
inline void renderSubLanes (const double* phases, const double* increments, const float* gain, const float* level, int count, float b,
                            float subLevel, float* out) noexcept
{
    const auto triangleWeight = broadcast (1.0f - 0.45f * std::abs (b));
    const auto sawWeight = b < 0.0f ? 0.0f : b;

    for (int i = 0; i < count; i += floatLanes)
    {
        const auto p = phaseAt (phases, i), d = phaseAt (increments, i);
        const auto tri = bandLimitedTriangle (p, d);
        const auto sinePart = b < 0.0f ? broadcast (-b) * sineOf (p) : broadcast (0.0f);
        const auto saw = sawWeight > 0.0f ? bandLimitedSoftSaw (p, d) : broadcast (0.0f);
        const auto mix = triangleWeight * tri + broadcast (0.55f) * sinePart + broadcast (0.38f * sawWeight) * saw;
        store (out + i, mix * broadcast (subLevel) * load (gain + i) * load (level + i));
    }
}

// level: the shimmer's motion and spectral weighting.
inline void renderShimmerLanes (const double* phases, const double* increments, const float* level, int count, float colourBipolar,
                                float shimmerLevel, float* out) noexcept
{
    const auto up = std::max (0.0f, colourBipolar);
    const auto down = std::max (0.0f, -colourBipolar);
    const auto triangleWeight = broadcast (0.22f * up + 0.025f), sawWeight = broadcast (0.28f * up + 0.08f),
               sineWeight = broadcast (0.14f * down + 0.78f - 0.26f * up), thirdWeight = broadcast (0.13f * up);

    for (int i = 0; i < count; i += floatLanes)
    {
        const auto p = phaseAt (phases, i), d = phaseAt (increments, i);
        const auto base = triangleWeight * bandLimitedTriangle (plus (times (2.0, p), 1.7), times (2.0, d))
                          + sawWeight * bandLimitedSoftSaw (plus (p, 0.9), d) + sineWeight * sineOf (p) * fadeOf (1, d);
        const auto third = sineOf (plus (times (3.0, p), 0.35)) * fadeOf (3, d);
        store (out + i, load (level + i) * (thirdWeight * third + base) * broadcast (shimmerLevel));
    }
}

// phases: the texture's wobble phase; gain: its noise; level: its motion, gesture and spectral weighting.
inline void renderTextureLanes (const double* phases, const float* gain, const float* level, int count, float colour, float textureLevel,
                                float* out) noexcept
{
    const auto colourGain = broadcast (1.18f * colour + 1.72f);

    for (int i = 0; i < count; i += floatLanes)
    {
        const auto wobble = broadcast (0.42f) * sineOf (phaseAt (phases, i)) + broadcast (0.72f);
        store (out + i, wobble * colourGain * load (gain + i) * broadcast (textureLevel) * load (level + i));
    }
}

#if ! HALVANE_VOICE_AVX2
// The same in the widest lanes this machine runs.
inline void renderSubLayers (const double* phases, const double* increments, const float* gain, const float* level, int count, float b,
                             float subLevel, float* out) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
        return renderSubLanesAvx2 (phases, increments, gain, level, count, b, subLevel, out);
 #endif
    renderSubLanes (phases, increments, gain, level, count, b, subLevel, out);
}

inline void renderShimmerLayers (const double* phases, const double* increments, const float* level, int count, float colourBipolar,
                                 float shimmerLevel, float* out) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
        return renderShimmerLanesAvx2 (phases, increments, level, count, colourBipolar, shimmerLevel, out);
 #endif
    renderShimmerLanes (phases, increments, level, count, colourBipolar, shimmerLevel, out);
}

inline void renderTextureLayers (const double* phases, const float* gain, const float* level, int count, float colour, float textureLevel,
                                 float* out) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
        return renderTextureLanesAvx2 (phases, gain, level, count, colour, textureLevel, out);
 #endif
    renderTextureLanes (phases, gain, level, count, colour, textureLevel, out);
}
#endif
} // namespace layers
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
