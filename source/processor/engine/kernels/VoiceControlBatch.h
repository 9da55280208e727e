#pragma once

// A control tick of many voices in one pass (engine/VoiceControlTick.h gives one voice's), four voices at a
// time (SSE2, portable) or eight (AVX2, chosen at run time). Each lane does the scalar tick's operations in
// their order with the shared terms the scalar tick computes; the exponentials and the resonance curve have
// no lane form that gives the library's bits, so they are taken per voice from the library between the
// passes. Every voice gets the bits and the state the scalar tick gives it.

#include "processor/engine/kernels/VoiceControlLanes.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"

#include <cstdint>
#include <cstring>

namespace halvane::kernels
{
inline namespace HALVANE_VOICE_LANES
{
namespace controls
{
using namespace simd;
using layers::clamp01;
using layers::Phase;
using layers::storePhase;
using layers::widen;

inline bool laneSet (const float* mask, int n) noexcept
{
    std::uint32_t b;
    std::memcpy (&b, mask + n, sizeof b);
    return b != 0;
}

// Everything up to the transcendentals: the pitch drift and both oscillators' exponents, filter 1's
// exponent, motion offset and resonance curve input, filter 2's exponent.
HALVANE_INLINE void tickArguments (ControlVoices& v, const ControlTickSettings& t, int i) noexcept
{
    // Pitch.
    const auto target = batch::clamp (
        broadcast (t.driftShared) + broadcast (t.ml3Weight) * load (v.ml3 + i) + broadcast (t.ml4Weight) * load (v.ml4 + i), -0.35f, 0.35f);
    auto pitchDrift = load (v.pitchDrift + i);
    pitchDrift = pitchDrift + (target - pitchDrift) * broadcast (0.018f);
    store (v.pitchDrift + i, pitchDrift);

    const auto drift = widen (batch::clamp (pitchDrift, -0.35f, 0.35f));
    const auto cents = widen (load (v.detuneCents + i));
    const auto hundred = broadcast (100.0), twelve = broadcast (12.0);
    const Phase detune { cents.lo / hundred, cents.hi / hundred };
    const auto depth1 = broadcast (t.osc1DriftDepth), tune1 = broadcast (t.osc1Tune), bend = broadcast (t.bend);
    const auto depth2 = broadcast (t.osc2DriftDepth), tune2 = broadcast (t.osc2Tune);
    storePhase (v.pitchArg1 + i,
                { (drift.lo * depth1 + tune1 + bend + detune.lo) / twelve, (drift.hi * depth1 + tune1 + bend + detune.hi) / twelve });
    storePhase (v.pitchArg2 + i,
                { (bend + tune2 + detune.lo + depth2 * drift.lo) / twelve, (bend + tune2 + detune.hi + depth2 * drift.hi) / twelve });

    // Filter 1.
    const auto acting = load (v.filterEnvActing + i);
    const auto envOut = load (v.filterEnvOut + i);
    const auto keyOffset = load (v.keyOffset + i);
    auto kt = keyOffset * broadcast (t.keyTrack1) / broadcast (12.0f);

    if (t.envOn1)
        kt = select (acting, kt + broadcast (1.1f) * broadcast (t.envAmount1) * envOut, kt);

    const auto gesture = load (v.gestureOut + i), body = load (v.bodyOut + i), spectral = load (v.spectralOut + i);
    const auto ml4 = load (v.ml4 + i);
    const auto o = broadcast (t.cutoffShared) + broadcast (1.2f) * gesture + broadcast (0.75f) * body + broadcast (2.2f) * spectral
                   + broadcast (1.35f) * ml4 + kt;
    auto offset = broadcast (0.0f), cutoffMotion = broadcast (0.0f);

    if (t.motionOn)
    {
        offset = broadcast (t.offsetDrift)
                 + broadcast (t.offsetWander) * load (v.driftCurrent + i) * broadcast (t.slowDrift) * broadcast (t.motionDepthFloor)
                 + broadcast (t.offsetModC);
        cutoffMotion = batch::clamp (offset, -1.25f, 1.25f);
    }

    store (v.offset + i, offset);
    store (v.cutoffArg1 + i, o + cutoffMotion + broadcast (t.formantTerm) + broadcast (t.htTerm));
    store (v.curveArg + i,
           clamp01 (((broadcast (t.resonanceShared) + broadcast (0.16f) * spectral + broadcast (0.08f) * body) * broadcast (t.resonance1)
                     - broadcast (0.01f))
                    / broadcast (1.99f)));

    // Filter 2.
    auto kt2 = keyOffset * broadcast (t.keyTrack2) / broadcast (12.0f);

    if (t.envOn2)
        kt2 = select (acting, kt2 + broadcast (1.1f) * broadcast (t.envAmount2) * envOut, kt2);

    const auto m2 = batch::clamp (broadcast (0.45f) * offset, -0.85f, 0.85f);
    store (v.cutoffArg2 + i, broadcast (t.cutoff2Shared) + broadcast (0.7f) * gesture + broadcast (0.42f) * body
                                 + broadcast (1.3f) * spectral + broadcast (0.82f) * ml4 + kt2 + m2);
}

// The library's exponentials and resonance curve, voice by voice; filter values only for voices whose
// filters run, so the curve's memory moves as the scalar tick moves it.
inline void tickTranscendentals (ControlVoices& v) noexcept
{
    for (int n = v.count; n < v.padded(); ++n)
        v.cutoffPow1[n] = v.cutoffPow2[n] = 1.0f;

    for (int n = 0; n < v.count; ++n)
    {
        v.cutoffPow1[n] = v.cutoffPow2[n] = 1.0f;
        v.osc1Frequency[n] = v.currentFrequency[n] * std::exp2 (v.pitchArg1[n]);
        v.osc2Frequency[n] = v.currentFrequency[n] * std::exp2 (v.pitchArg2[n]);

        if (! laneSet (v.filtersLive, n))
            continue;

        v.cutoffPow1[n] = std::exp2 (v.cutoffArg1[n]);

        if (v.curveArg[n] != v.curveInput[n])
        {
            v.curveInput[n] = v.curveArg[n];
            v.curveOutput[n] = std::pow (v.curveArg[n], 0.78f);
        }

        if (laneSet (v.filter2Live, n))
            v.cutoffPow2[n] = std::exp2 (v.cutoffArg2[n]);
    }
}

HALVANE_INLINE void smoothTowards (float* cutoffAt, float* resonanceAt, Floats mask, Floats cutoffTarget, Floats resonanceTarget,
                                   const ControlTickSettings& t, float maxResonance) noexcept
{
    const auto cutoff = load (cutoffAt), resonance = load (resonanceAt);
    const auto nextCutoff = batch::clamp (cutoff + (cutoffTarget - cutoff) * broadcast (t.cutoffSmoothing), 20.0f, 20000.0f);
    const auto nextResonance =
        batch::clamp (resonance + (resonanceTarget - resonance) * broadcast (t.resonanceSmoothing), 0.01f, maxResonance);
    store (cutoffAt, select (mask, nextCutoff, cutoff));
    store (resonanceAt, select (mask, nextResonance, resonance));
}

// The filters' targets from the transcendentals' values, and their smoothing where the filters run.
HALVANE_INLINE void tickFilters (ControlVoices& v, const ControlTickSettings& t, int i) noexcept
{
    auto c1 = (broadcast (1.0f) + load (v.cutoffOffset + i)) * load (v.cutoffPow1 + i) * broadcast (t.cutoffMacro) * broadcast (t.cutoff1);

    if (t.velocityOn)
        c1 = c1 * (broadcast (1.0f) + broadcast (3.0f) * broadcast (t.velocityAmount) * load (v.velocity + i));

    c1 = batch::clamp (c1, 20.0f, 20000.0f);
    const auto r1 =
        batch::clamp (load (v.curveOutput + i) * broadcast (t.driveCompensation) * broadcast (t.resonanceSpan) + broadcast (0.01f), 0.01f,
                      t.maxResonance1);
    smoothTowards (v.filter1Cutoff + i, v.filter1Resonance + i, load (v.filtersLive + i), c1, r1, t, t.maxResonance1);

    const auto c2 = batch::clamp (broadcast (t.cutoff2) * load (v.cutoffPow2 + i), 20.0f, 20000.0f);
    smoothTowards (v.filter2Cutoff + i, v.filter2Resonance + i, load (v.filter2Live + i), c2, broadcast (t.resonance2), t, t.maxResonance2);
}

// The tick for every lane: pitch drift, oscillator frequencies, filter offsets and smoothed filter values.
inline void tickControlLanes (ControlVoices& v, const ControlTickSettings& t) noexcept
{
    for (int i = 0; i < v.padded(); i += floatLanes)
        tickArguments (v, t, i);

    tickTranscendentals (v);

    for (int i = 0; i < v.padded(); i += floatLanes)
        tickFilters (v, t, i);
}

#if ! HALVANE_VOICE_AVX2
// The same in the widest lanes this machine runs.
inline void tickControls (ControlVoices& v, const ControlTickSettings& t) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
        return tickControlLanesAvx2 (v, t);
 #endif
    tickControlLanes (v, t);
}
#endif
} // namespace controls
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
