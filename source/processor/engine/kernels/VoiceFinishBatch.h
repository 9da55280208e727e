#pragma once

// The finish stage of many voices in one pass (engine/VoiceFinishStage.h gives one voice's): the source
// sample and its guard, the two filters, the output guard and the gain chain, four voices at a time (SSE2,
// portable) or eight (AVX2, chosen at run time). Each lane does the scalar stage's operations in their
// order; a filter that does not run for a voice leaves that voice's state as it was, so every voice gets
// the bits and the state the scalar stage gives it. The state stays in the lanes between calls.

#include "processor/engine/kernels/VoiceFinishLanes.h"
#include "processor/engine/kernels/VoiceOscillatorBatch.h"

#include <limits>

namespace halvane::kernels
{
inline namespace HALVANE_VOICE_LANES
{
namespace finish
{
using namespace simd;

HALVANE_INLINE Floats trueMask() noexcept { return lessOrEqual (broadcast (0.0f), broadcast (0.0f)); }

HALVANE_INLINE Floats finite (Floats x) noexcept { return lessThan (abs (x), broadcast (std::numeric_limits<float>::infinity())); }

// kernels::guardSample on every lane; `substituted` has its bits set where the sample was replaced.
HALVANE_INLINE Floats guard (Floats x, float* last, float* hasLast, float* substituted) noexcept
{
    const auto ok = finite (x);
    const auto had = load (hasLast);
    const auto passed = select (had, batch::clamp (x, -8.0f, 8.0f), x);
    const auto held = select (had, batch::clamp (broadcast (0.98f) * load (last), -8.0f, 8.0f), broadcast (0.0f));
    const auto y = select (ok, passed, held);
    store (last, y);
    store (hasLast, trueMask());
    store (substituted, maskNot (ok));
    return y;
}

// kernels::ladderLimit.
HALVANE_INLINE Floats ladderLimit (Floats v) noexcept
{
    const auto a = abs (v);
    const auto knee = broadcast (2.5f);
    const auto inside = lessOrEqual (a, knee);
    auto limited = select (inside, v, broadcast (0.0f));

    if (any (maskNot (inside)))
    {
        const auto sign = select (lessThan (v, broadcast (0.0f)), broadcast (-1.0f), broadcast (1.0f));
        limited = select (inside, v, sign * (knee + knee * batch::tanh ((a - knee) / knee)));
    }

    return select (finite (v), limited, broadcast (0.0f));
}

// kernels::processLadder; the stages move only where `runs`.
HALVANE_INLINE Floats ladder (FinishLadderLanes& l, int i, bool fourth, Floats runs, Floats x) noexcept
{
    const auto g = load (l.coefficient + i);
    const auto s0 = load (l.stage[0] + i), s1 = load (l.stage[1] + i), s2 = load (l.stage[2] + i), s3 = load (l.stage[3] + i);
    const auto u = ladderLimit (x - load (l.feedback + i) * s3);
    const auto n1 = ladderLimit (s0 + g * (u - s0));
    const auto n2 = ladderLimit (s1 + g * (s0 - s1));
    const auto n3 = ladderLimit (s2 + g * (s1 - s2));
    const auto n4 = ladderLimit (s3 + g * (s2 - s3));
    store (l.stage[0] + i, select (runs, n1, s0));
    store (l.stage[1] + i, select (runs, n2, s1));
    store (l.stage[2] + i, select (runs, n3, s2));
    store (l.stage[3] + i, select (runs, n4, s3));
    return ladderLimit (broadcast (0.96f) * (fourth ? n4 : n2));
}

// One state-variable stage's sample, as the framework's topology-preserving filter computes it.
HALVANE_INLINE Floats stateVariable (FinishStateVariableLanes& f, int i, Floats runs, Floats x) noexcept
{
    const auto g = load (f.g + i), s1 = load (f.s1 + i), s2 = load (f.s2 + i);
    const auto high = load (f.h + i) * (x - s1 * (g + load (f.r2 + i)) - s2);
    const auto band = high * g + s1;
    const auto low = band * g + s2;
    store (f.s1 + i, select (runs, high * g + band, s1));
    store (f.s2 + i, select (runs, band * g + low, s2));
    return select (load (f.high + i), high, select (load (f.band + i), band, low));
}

// filterPass for one filter.
HALVANE_INLINE Floats filterPass (const FinishFilterSettings& t, FinishStateVariableLanes& a, FinishStateVariableLanes& b,
                                  FinishLadderLanes& l, int i, Floats runs, Floats v) noexcept
{
    if (t.ladder)
        return ladder (l, i, t.ladderFourthStage, runs, v);

    if (t.ripple)
        v = batch::tanh (broadcast (rippleInputDrive) * v) * broadcast (rippleInputGain);

    auto y = stateVariable (a, i, runs, v);

    if (t.notch)
        y = v - y;

    if (t.secondStage)
    {
        const auto z = stateVariable (b, i, runs, y);
        y = t.notch ? y - z : z;
    }

    if (t.ripple)
        y = y + (batch::tanh (broadcast (rippleOutputDrive) * y) * broadcast (rippleOutputGain) - y) * broadcast (rippleOutputShare);

    return y;
}

// Moves a filter's mix toward on or off; all bits set where the filter runs.
HALVANE_INLINE Floats filterRuns (float* mix, bool enabled) noexcept
{
    const auto m = load (mix);
    const auto moved = batch::clamp (m + (broadcast (enabled ? 1.0f : 0.0f) - m) * broadcast (0.0018f), 0.0f, 1.0f);
    store (mix, moved);
    return enabled ? trueMask() : greaterThan (moved, broadcast (0.0005f));
}

// The source sample: the oscillators and every layer, weighted by the motion envelopes.
HALVANE_INLINE Floats sourceSample (const FinishVoices& v, const FinishSettings& t, int i) noexcept
{
    const auto one = broadcast (1.0f);
    const auto ml1 = load (v.motion1 + i), ml2 = load (v.motion2 + i), ml4 = load (v.motion4 + i);
    const auto gesture = load (v.gesture + i), body = load (v.body + i), spectral = load (v.spectral + i);
    auto aura = broadcast (0.0f), glow = broadcast (0.0f), air = broadcast (0.0f);

    if (t.auraOn)
        aura = (broadcast (t.auraWeight) * ml1 + one + broadcast (0.5f) * body) * load (v.aura + i);

    if (t.glowOn)
        glow = (broadcast (0.36f) * ml1 + one + broadcast (0.55f) * ml4 + broadcast (0.52f) * spectral) * load (v.glow + i)
               * broadcast (t.glowWidth);

    if (t.airOn)
        air = (broadcast (0.72f) * ml2 + one + broadcast (0.3f) * ml4 + broadcast (0.32f) * gesture + broadcast (0.4f) * spectral)
              * load (v.air + i) * broadcast (t.airWidth);

    const auto presence = batch::clamp (one + broadcast (0.52f) * gesture + broadcast (0.32f) * body, 0.35f, 1.8f);
    const auto amp = load (v.ampShaped + i);
    const auto layers = (one + broadcast (0.1f) * load (v.motion3 + i)) * load (v.sub + i) * amp
                        + broadcast (0.82f) * load (v.shimmer + i) * amp + broadcast (0.68f) * load (v.texture + i) * amp + aura + glow
                        + air;
    return (presence * load (v.oscOut + i) * load (v.trem + i) + layers * broadcast (t.layerNormaliser)) * broadcast (t.pluckTrim);
}

// The two filters with their drive, routing and fades.
HALVANE_INLINE Floats filterSample (FinishVoices& v, const FinishSettings& t, int i, Floats x) noexcept
{
    const auto runs1 = filterRuns (v.filter1Mix + i, t.filter1.enabled);
    const auto runs2 = filterRuns (v.filter2Mix + i, t.filter2.enabled);
    const auto none = broadcast (0.0f);
    auto f1wet = x, f1out = x;
    auto ran1 = none;

    if (t.filter1.live && any (runs1))
    {
        const auto y1 = filterPass (t.filter1, v.filter1A, v.filter1B, v.ladder1, i, runs1, x);
        const auto wet = y1 + (batch::tanh (broadcast (t.filterDriveGain) * y1) - y1) * broadcast (t.filterDriveBlend);
        f1wet = select (runs1, wet, x);
        f1out = select (runs1, x + (wet - x) * load (v.filter1Mix + i), x);
        ran1 = runs1;
    }

    if (! t.filter2.live || ! any (runs2))
        return f1out;

    // Where filter 1 did not run its output is x itself, so serial routing may take it for every voice.
    const auto in2 = t.serialRouting ? f1out : x;
    const auto u = batch::tanh (broadcast (t.filter2DriveGain) * in2) * broadcast (t.filter2DriveNorm);
    const auto y2 = filterPass (t.filter2, v.filter2A, v.filter2B, v.ladder2, i, runs2, u);
    auto wet2 = in2 + (y2 - in2) * broadcast (t.filter2WetShare);

    if (! t.serialRouting)
        wet2 = select (ran1, broadcast (t.balance) * wet2 + broadcast (t.balanceRest) * f1wet, wet2);

    return select (runs2, f1out + (wet2 - f1out) * load (v.filter2Mix + i), f1out);
}

// The finish stage for every lane: each voice's share of the mix and its guards' substitutions, and the
// moved state.
inline void renderFinishLanes (FinishVoices& v, const FinishSettings& t) noexcept
{
    for (int i = 0; i < v.padded(); i += floatLanes)
    {
        const auto x = guard (sourceSample (v, t, i), v.lastSource + i, v.hasLastSource + i, v.sourceSubstituted + i);
        const auto filtered = guard (filterSample (v, t, i, x), v.lastFiltered + i, v.hasLastFiltered + i, v.filteredSubstituted + i);

        auto y = load (v.gain + i) * filtered;

        if (v.anyFading)
            y = y * load (v.fade + i);

        // The DC blocker.
        const auto d = y - load (v.dcInput + i) + broadcast (0.995f) * load (v.dcOutput + i);
        store (v.dcInput + i, y);
        store (v.dcOutput + i, d);
        store (v.out + i, d * broadcast (inverseSqrt2) * broadcast (0.7f));
    }
}

#if ! HALVANE_VOICE_AVX2
// The same in the widest lanes this machine runs.
inline void renderFinish (FinishVoices& v, const FinishSettings& t) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
        return renderFinishLanesAvx2 (v, t);
 #endif
    renderFinishLanes (v, t);
}
#endif
} // namespace finish
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
