#pragma once

// The aura, harmonic-glow and air-texture layers of many voices in one pass, four voices at a time. Each
// lane performs the operations of the scalar routine for its voice (engine/VoiceLayers.cpp), in the same
// order and precision, and a voice whose layer returns early keeps its state untouched, so every voice
// gets the bits and the state the scalar routine would give it. Plain C++ over any voice and record type
// with the layers' fields (the engine's PadVoice and PresetData).

#include "processor/engine/kernels/VoiceWaveLanes.h"

#include <cstring>

namespace halvane::kernels
{
inline namespace HALVANE_VOICE_LANES
{
namespace layers
{
using namespace simd;

// The renderer's per-sample values handed to a layer (see the scalar routines' parameters).
struct LayerInputs
{
    float halvane = 0.0f, drift = 0.0f, tone = 0.0f, air = 0.0f, glow = 0.0f, motion = 0.0f, airSquared = 0.0f, driftMotion = 0.0f,
          amount = 0.0f;
};

// Four voices as lanes; a short group repeats its last voice, whose extra lanes are never written back.
template <typename Voice>
struct Group
{
    Voice* voice[4];
    int count;

    F4 get (float Voice::*field) const noexcept { return set (voice[0]->*field, voice[1]->*field, voice[2]->*field, voice[3]->*field); }

    D2 low (double Voice::*field) const noexcept { return set (voice[0]->*field, voice[1]->*field); }
    D2 high (double Voice::*field) const noexcept { return set (voice[2]->*field, voice[3]->*field); }

    template <typename T>
    void put (T Voice::*field, const T* lanes, const bool* write) const noexcept
    {
        for (int l = 0; l < count; ++l)
            if (write[l])
                voice[l]->*field = lanes[l];
    }

    void put (double Voice::*field, D2 lo, D2 hi, const bool* write) const noexcept
    {
        double lanes[4];
        store (lanes, lo);
        store (lanes + 2, hi);
        put (field, lanes, write);
    }

    void put (float Voice::*field, F4 value, const bool* write) const noexcept
    {
        float lanes[4];
        store (lanes, value);
        put (field, lanes, write);
    }
};

template <typename Voice>
Group<Voice> groupAt (Voice* const* voices, int first, int count) noexcept
{
    Group<Voice> g {};
    g.count = std::min (4, count - first);

    for (int l = 0; l < 4; ++l)
        g.voice[l] = voices[first + std::min (l, g.count - 1)];

    return g;
}

HALVANE_INLINE F4 clamp01 (F4 x) noexcept { return batch::clamp (x, 0.0f, 1.0f); }

// std::min (x, limit) and std::max (x, limit) as the standard library defines them.
HALVANE_INLINE F4 minimum (F4 x, float limit) noexcept
{
    const auto l = broadcast (limit);
    return select (lessThan (l, x), l, x);
}

// waveByType for the types the aura plays: 0 sine, 1 soft saw, 2 triangle, 4 the blend.
template <int type>
HALVANE_INLINE F4 waveByType (Phase p, F4 tone, F4 body, Phase d) noexcept
{
    static_assert (type == 0 || type == 1 || type == 2 || type == 4, "the aura plays no pulse");

    if constexpr (type == 1)
        return bandLimitedSoftSaw (p, d) * (broadcast (0.36f) * tone + broadcast (0.74f));
    else if constexpr (type == 2)
        return bandLimitedTriangle (p, d) * (broadcast (0.22f) * body + broadcast (0.82f));
    else if constexpr (type == 4)
        return broadcast (0.62f) * sineOf (p) * fadeOf (1, d) + broadcast (0.18f) * bandLimitedTriangle (times (2.0, p), times (2.0, d))
               + broadcast (0.1f) * sineOf (times (3.0, p)) * fadeOf (3, d);
    else
        return sineOf (p) * fadeOf (1, d);
}

HALVANE_INLINE Phase advancePhase (Phase p, Phase d) noexcept
{
    const auto turn = broadcast (twoPi);
    const auto lo = p.lo + d.lo, hi = p.hi + d.hi;
    return { select (greaterOrEqual (lo, turn), lo - turn, lo), select (greaterOrEqual (hi, turn), hi - turn, hi) };
}

// foldFreePhase lane by lane; folding happens once in 100 000 turns, so it runs scalar.
inline Phase foldFreePhase (Phase p) noexcept
{
    const auto limit = broadcast (phaseFoldLimit);

    if (! any (maskOr (greaterThan (abs (p.lo), limit), greaterThan (abs (p.hi), limit))))
        return p;

    double lanes[4];
    store (lanes, p.lo);
    store (lanes + 2, p.hi);

    for (auto& x : lanes)
        x = kernels::foldFreePhase (x);

    return { load (lanes), load (lanes + 2) };
}

HALVANE_INLINE Phase widen (F4 x) noexcept { return { lowToDouble (x), highToDouble (x) }; }

inline void maskToLanes (F4 mask, bool* lanes) noexcept
{
    float bits[4];
    store (bits, mask);

    for (int l = 0; l < 4; ++l)
    {
        std::uint32_t b;
        std::memcpy (&b, &bits[l], sizeof b);
        lanes[l] = b != 0;
    }
}

//==============================================================================
template <int typeA, int typeB, typename Voice, typename Preset>
void renderAura (Voice* const* voices, int count, const Preset& p, const LayerInputs& in, double sampleRate, float ratioA0, float ratioAk,
                 float ratioB0, float ratioBk, float* out) noexcept
{
    const auto levelBase = 0.46f * in.halvane + 0.58f + 0.24f * in.air + 0.42f * in.glow;
    const auto rateBase = (0.18f * in.motion + 1.3f * p.internalMotion2 + 0.65f + 0.4f * in.drift) * p.auraRate;
    const auto w = kernels::clamp01 (0.44f * in.air + 0.3f * in.tone + 0.22f * in.halvane + 0.3f * in.glow);
    const auto vb = kernels::clamp01 (0.62f * (1.0f - in.tone) + 0.1f * in.halvane);
    const auto envelopeWeight = 0.42f * p.auraEnvAmount + 0.48f;
    const auto outputGain = 0.16f * in.glow + 0.26f * p.auraMorph + 0.48f;
    const auto twoPiD = broadcast (twoPi);
    const auto rate = broadcast (sampleRate);

    for (int first = 0; first < count; first += 4)
    {
        const auto g = groupAt (voices, first, count);
        const auto o = g.get (&Voice::auraOffset);
        auto q = broadcast (in.amount) * (broadcast (levelBase) + broadcast (0.1f) * abs (o));
        const auto quiet = maskOr (lessThan (q, broadcast (0.0f)), lessOrEqual (q, broadcast (0.0005f)));

        if (! any (maskNot (quiet)))
        {
            store (out + first, broadcast (0.0f));
            continue;
        }

        q = minimum (q, 1.0f);

        const auto motionRate =
            batch::clamp (broadcast (rateBase) * (broadcast (0.2f) * g.get (&Voice::motionRateOffset) + broadcast (1.0f)), 0.005f, 3.0f);
        const auto step = widen (motionRate);
        const auto motionPhase = foldFreePhase (
            { g.low (&Voice::auraMotionPhase) + twoPiD * step.lo / rate, g.high (&Voice::auraMotionPhase) + twoPiD * step.hi / rate });

        const auto drift = widen (g.get (&Voice::driftCurrent));
        const auto b =
            sineOf ({ broadcast (0.9) * drift.lo + motionPhase.lo, broadcast (0.9) * drift.hi + motionPhase.hi }) * broadcast (0.5f)
            + broadcast (0.5f);
        const auto dm = (broadcast (0.08f * in.drift) + broadcast (0.22f) * b + broadcast (0.1f) + broadcast (0.12f * in.driftMotion))
                        * broadcast (p.auraMorph);
        const auto ratioA = widen (broadcast (ratioA0) + broadcast (ratioAk) * dm);
        const auto ratioB = widen (broadcast (ratioB0) + broadcast (ratioBk) * dm);

        const Phase toIncrement { g.low (&Voice::currentFrequency) * twoPiD / rate, g.high (&Voice::currentFrequency) * twoPiD / rate };
        const Phase incrementA { ratioA.lo * toIncrement.lo, ratioA.hi * toIncrement.hi };
        const Phase incrementB { ratioB.lo * toIncrement.lo, ratioB.hi * toIncrement.hi };
        const auto phaseA = advancePhase ({ g.low (&Voice::auraPhaseA), g.high (&Voice::auraPhaseA) }, incrementA);
        const auto phaseB = advancePhase ({ g.low (&Voice::auraPhaseB), g.high (&Voice::auraPhaseB) }, incrementB);

        const auto offset = widen (o);
        const Phase phaseBShifted { broadcast (pi) * offset.lo + phaseB.lo, broadcast (pi) * offset.hi + phaseB.hi };
        const auto waveA = waveByType<typeA> (phaseA, broadcast (w), broadcast (vb), incrementA);
        const auto waveB =
            waveByType<typeB> (phaseBShifted, broadcast (w) * (broadcast (0.14f) * b + broadcast (0.86f)), broadcast (vb), incrementB);
        const auto weight = (broadcast (envelopeWeight) * g.get (&Voice::auraEnvelope) + broadcast (0.16f)) * q;
        const auto result = (broadcast (0.68f) * waveA + broadcast (0.32f) * waveB) * broadcast (outputGain) * weight;

        store (out + first, select (quiet, broadcast (0.0f), result));

        bool write[4];
        maskToLanes (maskNot (quiet), write);
        g.put (&Voice::auraMotionPhase, motionPhase.lo, motionPhase.hi, write);
        g.put (&Voice::auraPhaseA, phaseA.lo, phaseA.hi, write);
        g.put (&Voice::auraPhaseB, phaseB.lo, phaseB.hi, write);
    }
}

// renderHiddenWavetableAura for every voice: out[n] for voices[n]. The layers store whole groups of four,
// so `out` holds `count` rounded up to a multiple of 4.
template <typename Voice, typename Preset>
void renderAuraVoices (Voice* const* voices, int count, const Preset& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    if (p.auraCharacter <= 0)
        renderAura<4, 0> (voices, count, p, in, sampleRate, 2.0f, 0.3f, 1.0f, 0.12f, out);
    else if (p.auraCharacter == 1)
        renderAura<2, 1> (voices, count, p, in, sampleRate, 1.0f, 0.1f, 0.5f, 0.08f, out);
    else if (p.auraCharacter == 2)
        renderAura<0, 4> (voices, count, p, in, sampleRate, 1.25f, 0.18f, 2.0f, 0.26f, out);
    else
        renderAura<1, 2> (voices, count, p, in, sampleRate, 1.5f, 0.22f, 2.0f, 0.16f, out);
}

//==============================================================================
// renderHiddenHarmonicGlow for every voice.
template <typename Voice, typename Preset>
void renderGlowVoices (Voice* const* voices, int count, const Preset& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    const auto r = kernels::clamp01 (kernels::clamp01 (in.amount + 0.75f * in.glow)
                                     * (0.32f * in.halvane + 0.5f + 0.18f * in.air + 0.56f * p.glowMix));

    if (r <= 0.0005f)
    {
        for (int n = 0; n < count; ++n)
            out[n] = 0.0f;

        return;
    }

    const auto wanderWeight = 0.45f * p.internalMotion3 + 0.55f;
    const auto tiltBase = 0.26f * in.air + 0.58f * p.harmonicTilt + 0.1f * in.drift;
    const auto wobbleRate = broadcast (0.22 * p.internalMotion2 + 0.34);
    const auto wobbleDepth = 0.04f * in.motion + 0.04f + 0.04f * in.drift;
    const auto k1 = 0.03f * (1.0f - in.tone) + 0.03f + 0.035f * p.glowWarmth;
    const auto k7 = 0.02f * in.drift + 0.04f * in.air + 0.01f + 0.035f * p.glowBloom;
    const auto level = 0.44f * p.glowMix + 0.56f;
    const auto envelopeWeight = 0.3f * p.auraEnvAmount + 0.56f;
    const auto twoPiD = broadcast (twoPi);
    const auto rate = broadcast (sampleRate);
    const bool write[4] = { true, true, true, true };

    for (int first = 0; first < count; first += 4)
    {
        const auto g = groupAt (voices, first, count);
        const Phase delta { g.low (&Voice::currentFrequency) * twoPiD / rate, g.high (&Voice::currentFrequency) * twoPiD / rate };
        const auto ph = advancePhase ({ g.low (&Voice::glowPhase), g.high (&Voice::glowPhase) }, delta);
        g.put (&Voice::glowPhase, ph.lo, ph.hi, write);

        const auto a =
            batch::clamp (broadcast (0.85f * in.driftMotion) + broadcast (wanderWeight) * g.get (&Voice::driftCurrent), -1.0f, 1.0f);
        const auto a5 = broadcast (0.2f) * a, a7 = broadcast (0.14f) * a, a1 = broadcast (0.08f) * a;

        const auto x0 = broadcast (tiltBase) + a1 + broadcast (0.22f * p.glowBloom) - broadcast (0.16f * p.glowWarmth);
        const auto below = lessThan (x0, broadcast (0.0f)), above = greaterThan (x0, broadcast (1.0f));
        const auto eInside = broadcast (0.06f) * x0;
        const auto x = select (below, broadcast (0.0f), select (above, broadcast (0.2f), broadcast (0.2f) * x0));
        const auto e = select (below, broadcast (0.0f), select (above, broadcast (0.06f), eInside));
        const auto f = select (below, broadcast (0.24f), select (above, broadcast (0.18f), broadcast (0.24f) - eInside));

        const auto offset = widen (g.get (&Voice::phaseOffset));
        const auto j = sineOf ({ wobbleRate * g.low (&Voice::auraMotionPhase) + broadcast (1.7) * offset.lo,
                                 wobbleRate * g.high (&Voice::auraMotionPhase) + broadcast (1.7) * offset.hi })
                       * broadcast (wobbleDepth);
        const auto jd = widen (j);
        const auto shifted = [&] (double k, double c, Phase extra) {
            return Phase { broadcast (k) * ph.lo + broadcast (c) + extra.lo, broadcast (k) * ph.hi + broadcast (c) + extra.hi };
        };
        const Phase minusJ { broadcast (0.8) * jd.lo, broadcast (0.8) * jd.hi };
        const auto a5d = widen (a5), a7d = widen (a7);

        const auto h1 = sineOf (ph) * fadeOf (1, delta);
        const auto h2 = sineOf (shifted (2.0, 0.12, jd)) * fadeOf (2, delta);
        const auto h3 =
            sineOf ({ broadcast (3.0) * ph.lo + broadcast (0.58) - minusJ.lo, broadcast (3.0) * ph.hi + broadcast (0.58) - minusJ.hi })
            * fadeOf (3, delta);
        const auto h5 = sineOf (shifted (5.0, 1.04, a5d)) * fadeOf (5, delta);
        const auto h7 =
            sineOf ({ broadcast (7.0) * ph.lo + broadcast (1.77) - a7d.lo, broadcast (7.0) * ph.hi + broadcast (1.77) - a7d.hi })
            * fadeOf (7, delta);

        const auto c = broadcast (k1) * h1 + (broadcast (0.04f * in.halvane) + f + broadcast (0.04f * p.glowWarmth)) * h2
                       + (broadcast (0.2f) * j + broadcast (0.16f) + broadcast (0.08f * in.halvane) + broadcast (0.06f * p.glowBloom)) * h3
                       + (broadcast (0.12f * in.air) + broadcast (0.08f) + e + broadcast (0.07f * p.glowBloom)) * h5 + broadcast (k7) * h7;

        const auto result = (broadcast (level) + x + broadcast (0.12f * in.glow))
                            * (broadcast (envelopeWeight) * g.get (&Voice::auraEnvelope) + broadcast (0.1f)) * broadcast (r) * c;
        store (out + first, result);
    }
}

//==============================================================================
// renderAirTextureLayer for every voice.
template <typename Voice, typename Preset>
void renderAirVoices (Voice* const* voices, int count, const Preset& p, const LayerInputs& in, float* out) noexcept
{
    auto amount = in.amount;

    if (amount < 0.0f || amount <= 0.0005f)
    {
        for (int n = 0; n < count; ++n)
            out[n] = 0.0f;

        return;
    }

    auto boost = 2.95f * amount + 1.55f;

    if (amount > 1.0f)
    {
        amount = 1.0f;
        boost = 4.5f;
    }

    auto y = 0.14f * in.glow + 0.38f * in.airSquared + 0.24f * in.air + 0.12f * in.halvane;
    float t;

    if (y < 0.0f)
    {
        y = 0.0f;
        t = 0.88f;
    }
    else if (y > 1.0f)
    {
        y = 0.34f;
        t = 1.2f;
    }
    else
    {
        t = 0.32f * y + 0.88f;
        y = 0.34f * y;
    }

    const auto u = kernels::clamp01 (0.78f * p.airTextureColor + 0.1f * in.tone + y);
    const auto beta = 0.022f * u + 0.0035f;
    const auto gain = 1.08f * u + 0.72f;
    const auto windShare = 0.18f * u + 0.28f;
    const auto kappa = 0.017f * u + 0.0075f;
    const auto alpha = 0.0045f * in.motion + beta;
    const auto envelopeWeight = 0.38f * p.airEnvAmount + 0.68f;
    const auto drift = broadcast (5.0 * (double) in.driftMotion);
    const bool write[4] = { true, true, true, true };

    for (int first = 0; first < count; first += 4)
    {
        const auto g = groupAt (voices, first, count);
        const auto& v = g.voice;

        const auto state = xorshift32 (set (v[0]->noiseState, v[1]->noiseState, v[2]->noiseState, v[3]->noiseState));
        std::uint32_t states[4];
        store (states, state);
        g.put (&Voice::noiseState, states, write);
        const auto n = lowBitsToFloat (state) / broadcast (8388607.5f) - broadcast (1.0f);

        auto s0 = set (v[0]->airFilterState[0], v[1]->airFilterState[0], v[2]->airFilterState[0], v[3]->airFilterState[0]);
        auto s1 = set (v[0]->airFilterState[1], v[1]->airFilterState[1], v[2]->airFilterState[1], v[3]->airFilterState[1]);
        s0 = s0 + broadcast (alpha) * (n - s0);
        s1 = s1 + broadcast (kappa) * (s0 - s1);

        float lanes0[4], lanes1[4];
        store (lanes0, s0);
        store (lanes1, s1);

        for (int l = 0; l < g.count; ++l)
        {
            v[l]->airFilterState[0] = lanes0[l];
            v[l]->airFilterState[1] = lanes1[l];
        }

        const auto offset = widen (g.get (&Voice::phaseOffset));
        const auto shimmer = sineOf ({ broadcast (0.47) * g.low (&Voice::windPhase) + broadcast (2.1) * offset.lo + drift,
                                       broadcast (0.47) * g.high (&Voice::windPhase) + broadcast (2.1) * offset.hi + drift })
                                 * broadcast (0.26f)
                             + broadcast (0.74f);
        const auto level = (broadcast (envelopeWeight) * g.get (&Voice::airEnvelope) + broadcast (0.34f)) * broadcast (amount)
                           * broadcast (boost) * broadcast (gain) * broadcast (t);
        const auto result = shimmer * (broadcast (windShare) * g.get (&Voice::windNoise) + broadcast (0.34f) * s0 + broadcast (1.16f) * s1)
                            * level * broadcast (1.18f);
        store (out + first, result);
    }
}
} // namespace layers
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
