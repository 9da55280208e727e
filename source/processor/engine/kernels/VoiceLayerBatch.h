/*
 * Renders three quiet layers that sit on top of a voice's main sound, for up to 32 voices per call
 * and one sample each. renderLayerVoices copies the voices into one LayerVoices record, passes it
 * through the requested layers in turn, and copies back only the state of the layers that ran. The
 * layers share that record, which is how the glow sees the motion phase the aura has just stepped.
 * Each layer first reduces the settings common to the voices to plain scalars, then loops over
 * groups of floatLanes voices, with phases in double halves and levels in float.
 */
#pragma once

// The aura, harmonic-glow and air-texture layers of many voices in one pass: the voices' values are
// gathered into lanes (LayerVoices), rendered four (SSE2, portable) or eight (AVX2, chosen at run time)
// voices at a time, and their state written back. Each lane performs the operations of the scalar routine
// for its voice (engine/VoiceLayers.cpp), in the same order and precision, and a voice whose layer returns
// early keeps its state untouched, so every voice gets the bits and the state the scalar routine would
// give it. Plain C++ over any voice and record type with the layers' fields (the engine's PadVoice and
// PresetData).

#include "processor/engine/kernels/VoiceLayerLanes.h"
#include "processor/engine/kernels/VoiceWaveLanes.h"

#include <cstring>

namespace halvane::kernels
{
// The name differs between the baseline and AVX2 builds, which keeps their functions distinct
// symbols. Being inline, it lets ordinary callers leave it out, while the AVX2 source file names
// its own copy explicitly.
inline namespace HALVANE_VOICE_LANES
{
namespace layers
{
using namespace simd;
using kernels::LayerInputs;
using kernels::LayerSettings;
using kernels::LayerVoices;

HALVANE_INLINE Floats clamp01 (Floats x) noexcept { return batch::clamp (x, 0.0f, 1.0f); }

// std::min (x, limit) as the standard library defines it.
HALVANE_INLINE Floats minimum (Floats x, float limit) noexcept
{
    // The operand order matters for NaN: the comparison is then false and x itself comes back, as
    // with std::min (x, limit). A hardware minimum instruction may pick the other operand.
    const auto l = broadcast (limit);
    return select (lessThan (l, x), l, x);
}

// waveByType for the types the aura plays: 0 sine, 1 soft saw, 2 triangle, 4 the blend.
template <int type>
HALVANE_INLINE Floats waveByType (Phase p, Floats tone, Floats body, Phase d) noexcept
{
    // Type 3 has no branch of its own and would silently play the plain sine of the last one.
    static_assert (type == 0 || type == 1 || type == 2 || type == 4, "the aura plays no pulse");

    // Only type 1 uses tone and only type 2 uses body. In the blend, the triangle at twice the
    // phase is also given twice the increment, and the tripled sine takes the fade for 3, so each
    // part is limited by the speed it really runs at.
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
    // One conditional subtraction replaces a modulo, so the phase must start within a turn and the
    // increment must be below one turn. For example 6.2 + 0.2 = 6.4 becomes about 0.117.
    const auto turn = broadcast (twoPi);
    const auto lo = p.lo + d.lo, hi = p.hi + d.hi;
    return { select (greaterOrEqual (lo, turn), lo - turn, lo), select (greaterOrEqual (hi, turn), hi - turn, hi) };
}

// foldFreePhase lane by lane; folding happens once in 100 000 turns, so it runs scalar.
inline Phase foldFreePhase (Phase p) noexcept
{
    // If a single lane is past the limit, the whole group takes the scalar path below. The sign is
    // ignored, and NaN compares false, so it alone triggers no fold.
    const auto limit = broadcast (phaseFoldLimit);

    if (! any (maskOr (greaterThan (abs (p.lo), limit), greaterThan (abs (p.hi), limit))))
        return p;

    double lanes[2 * doubleLanes];
    store (lanes, p.lo);
    store (lanes + doubleLanes, p.hi);

    // Calling the scalar routine itself, rather than a vector copy of it, gives the same bits by
    // construction.
    for (auto& x : lanes)
        x = kernels::foldFreePhase (x);

    return { load (lanes), load (lanes + doubleLanes) };
}

// Lanes keep their order: the first doubleLanes floats go to lo and the rest to hi, matching how
// phaseAt and storePhase split a group.
HALVANE_INLINE Phase widen (Floats x) noexcept { return { lowToDouble (x), highToDouble (x) }; }

// Where the mask is set, the new phase; elsewhere the old one.
HALVANE_INLINE void storePhase (double* at, Floats mask, Phase next) noexcept
{
    // A store covers the whole group, so the lanes outside the mask need their old value loaded
    // and written back. The float mask is split in two because each half holds wider lanes.
    const auto old = phaseAt (at, 0);
    store (at, select (lowMask (mask), next.lo, old.lo));
    store (at + doubleLanes, select (highMask (mask), next.hi, old.hi));
}

// For a layer that is silent for all voices or none, so there is nothing to mask.
HALVANE_INLINE void storePhase (double* at, Phase next) noexcept
{
    store (at, next.lo);
    store (at + doubleLanes, next.hi);
}

//==============================================================================
template <int typeA, int typeB>
void renderAura (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float ratioA0, float ratioAk,
                 float ratioB0, float ratioBk, float* out) noexcept
{
    // These sums are the voice-independent parts of the scalar formulas. Keep their grouping and
    // operand order, since regrouping float additions changes the rounding and with it the output
    // bits.
    const auto levelBase = 0.46f * in.halvane + 0.58f + 0.24f * in.air + 0.42f * in.glow;
    const auto rateBase = (0.18f * in.motion + 1.3f * p.internalMotion2 + 0.65f + 0.4f * in.drift) * p.auraRate;
    const auto w = kernels::clamp01 (0.44f * in.air + 0.3f * in.tone + 0.22f * in.halvane + 0.3f * in.glow);
    const auto vb = kernels::clamp01 (0.62f * (1.0f - in.tone) + 0.1f * in.halvane);
    const auto envelopeWeight = 0.42f * p.auraEnvAmount + 0.48f;
    const auto outputGain = 0.16f * in.glow + 0.26f * p.auraMorph + 0.48f;
    const auto twoPiD = broadcast (twoPi);
    const auto rate = broadcast (sampleRate);

    for (int i = 0; i < v.padded(); i += floatLanes)
    {
        const auto o = load (v.auraOffset + i);
        // The level depends on each voice's offset, so some lanes of a group can be silent while
        // others sound. With halvane, air, glow and offset at 0 the bracket is 0.58: an amount of
        // 0.0005 gives 0.00029 and is quiet, while 0.001 gives 0.00058 and sounds.
        auto q = broadcast (in.amount) * (broadcast (levelBase) + broadcast (0.1f) * abs (o));
        const auto quiet = maskOr (lessThan (q, broadcast (0.0f)), lessOrEqual (q, broadcast (0.0005f)));

        // When the whole group is quiet, zeros are written and the loop moves on before any phase
        // is stored, so these voices resume later from where they stopped.
        if (! any (maskNot (quiet)))
        {
            store (out + i, broadcast (0.0f));
            continue;
        }

        q = minimum (q, 1.0f);

        // The rate is in turns per second. With motion, internalMotion2, drift and the voice's
        // offset at 0 and auraRate at 1 it is 0.65, about 0.000085 radians per sample at 48 kHz.
        // The lower bound keeps the motion going forward even if the settings give zero or less.
        const auto motionRate =
            batch::clamp (broadcast (rateBase) * (broadcast (0.2f) * load (v.motionRateOffset + i) + broadcast (1.0f)), 0.005f, 3.0f);
        const auto step = widen (motionRate);
        const auto motion = phaseAt (v.auraMotionPhase, i);
        // This phase is not wrapped at each turn, because the glow multiplies it by a fractional
        // rate. At a rate of 0.34, dropping a full turn would make the glow's wobble jump by 0.34
        // of a turn.
        const auto motionPhase = foldFreePhase ({ motion.lo + twoPiD * step.lo / rate, motion.hi + twoPiD * step.hi / rate });

        const auto drift = widen (load (v.driftCurrent + i));
        const auto b =
            sineOf ({ broadcast (0.9) * drift.lo + motionPhase.lo, broadcast (0.9) * drift.hi + motionPhase.hi }) * broadcast (0.5f)
            + broadcast (0.5f);
        // How far the morph bends the two pitch ratios. With drift and driftMotion at 0, auraMorph
        // at 1 and b at 0.5, dm is 0.21; for character 0 the ratios become 2.063 and about 1.025.
        const auto dm = (broadcast (0.08f * in.drift) + broadcast (0.22f) * b + broadcast (0.1f) + broadcast (0.12f * in.driftMotion))
                        * broadcast (p.auraMorph);
        const auto ratioA = widen (broadcast (ratioA0) + broadcast (ratioAk) * dm);
        const auto ratioB = widen (broadcast (ratioB0) + broadcast (ratioBk) * dm);

        const auto frequency = phaseAt (v.currentFrequency, i);
        const Phase toIncrement { frequency.lo * twoPiD / rate, frequency.hi * twoPiD / rate };
        const Phase incrementA { ratioA.lo * toIncrement.lo, ratioA.hi * toIncrement.hi };
        const Phase incrementB { ratioB.lo * toIncrement.lo, ratioB.hi * toIncrement.hi };
        // The phases are stepped before they are read, so this sample already uses the new
        // position.
        const auto phaseA = advancePhase (phaseAt (v.auraPhaseA, i), incrementA);
        const auto phaseB = advancePhase (phaseAt (v.auraPhaseB, i), incrementB);

        const auto offset = widen (o);
        // The voice's offset shifts only the reading position. The unshifted phaseB is what gets
        // stored, otherwise the shift would add up sample after sample.
        const Phase phaseBShifted { broadcast (pi) * offset.lo + phaseB.lo, broadcast (pi) * offset.hi + phaseB.hi };
        const auto waveA = waveByType<typeA> (phaseA, broadcast (w), broadcast (vb), incrementA);
        const auto waveB =
            waveByType<typeB> (phaseBShifted, broadcast (w) * (broadcast (0.14f) * b + broadcast (0.86f)), broadcast (vb), incrementB);
        const auto weight = (broadcast (envelopeWeight) * load (v.auraEnvelope + i) + broadcast (0.16f)) * q;
        const auto result = (broadcast (0.68f) * waveA + broadcast (0.32f) * waveB) * broadcast (outputGain) * weight;

        // In a mixed group the quiet lanes were computed along with the others; their result is
        // replaced by zero here and their phases are kept by the masked stores below.
        store (out + i, select (quiet, broadcast (0.0f), result));

        const auto sounding = maskNot (quiet);
        storePhase (v.auraMotionPhase + i, sounding, motionPhase);
        storePhase (v.auraPhaseA + i, sounding, phaseA);
        storePhase (v.auraPhaseB + i, sounding, phaseB);
    }
}

// renderHiddenWavetableAura for every lane: out[n] for lane n, the phases moved where the aura sounds.
inline void renderAuraLanes (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    // The character is shared by the voices, so the wave pair is chosen once per call and compiled
    // in. The numbers are base and morph range for each wave's pitch ratio. Values below 0 act as
    // 0, and those above 2 take the last pair.
    if (p.auraCharacter <= 0)
        renderAura<4, 0> (v, p, in, sampleRate, 2.0f, 0.3f, 1.0f, 0.12f, out);
    else if (p.auraCharacter == 1)
        renderAura<2, 1> (v, p, in, sampleRate, 1.0f, 0.1f, 0.5f, 0.08f, out);
    else if (p.auraCharacter == 2)
        renderAura<0, 4> (v, p, in, sampleRate, 1.25f, 0.18f, 2.0f, 0.26f, out);
    else
        renderAura<1, 2> (v, p, in, sampleRate, 1.5f, 0.22f, 2.0f, 0.16f, out);
}

//==============================================================================
// renderHiddenHarmonicGlow for every lane.
inline void renderGlowLanes (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    // No per-voice value enters here, so the layer is silent for all voices or for none. With
    // amount 1 and halvane, air, glow and glowMix at 0, r is 0.5.
    const auto r = kernels::clamp01 (kernels::clamp01 (in.amount + 0.75f * in.glow)
                                     * (0.32f * in.halvane + 0.5f + 0.18f * in.air + 0.56f * p.glowMix));

    if (r <= 0.0005f)
    {
        // The padding lanes are cleared too, so out holds the same number of values as after a
        // full pass. glowPhase stays where it was.
        for (int n = 0; n < v.padded(); ++n)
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

    for (int i = 0; i < v.padded(); i += floatLanes)
    {
        const auto frequency = phaseAt (v.currentFrequency, i);
        const Phase delta { frequency.lo * twoPiD / rate, frequency.hi * twoPiD / rate };
        const auto ph = advancePhase (phaseAt (v.glowPhase, i), delta);
        storePhase (v.glowPhase + i, ph);

        const auto a =
            batch::clamp (broadcast (0.85f * in.driftMotion) + broadcast (wanderWeight) * load (v.driftCurrent + i), -1.0f, 1.0f);
        const auto a5 = broadcast (0.2f) * a, a7 = broadcast (0.14f) * a, a1 = broadcast (0.08f) * a;

        // The tilt is limited to 0 to 1 and then spread over three weights: x lifts the overall
        // level, e the fifth partial, and f takes the same amount from the second. At x0 = 0.5
        // they are 0.1, 0.03 and 0.21. The limits use literal results rather than computing them,
        // because the last bit could differ.
        const auto x0 = broadcast (tiltBase) + a1 + broadcast (0.22f * p.glowBloom) - broadcast (0.16f * p.glowWarmth);
        const auto below = lessThan (x0, broadcast (0.0f)), above = greaterThan (x0, broadcast (1.0f));
        const auto eInside = broadcast (0.06f) * x0;
        const auto x = select (below, broadcast (0.0f), select (above, broadcast (0.2f), broadcast (0.2f) * x0));
        const auto e = select (below, broadcast (0.0f), select (above, broadcast (0.06f), eInside));
        const auto f = select (below, broadcast (0.24f), select (above, broadcast (0.18f), broadcast (0.24f) - eInside));

        const auto offset = widen (load (v.phaseOffset + i));
        // If the aura ran in this call, this is its phase after the step; otherwise it is the
        // value gathered from the voice.
        const auto motion = phaseAt (v.auraMotionPhase, i);
        const auto j =
            sineOf ({ wobbleRate * motion.lo + broadcast (1.7) * offset.lo, wobbleRate * motion.hi + broadcast (1.7) * offset.hi })
            * broadcast (wobbleDepth);
        const auto jd = widen (j);
        const auto shifted = [&] (double k, double c, Phase extra) {
            return Phase { broadcast (k) * ph.lo + broadcast (c) + extra.lo, broadcast (k) * ph.hi + broadcast (c) + extra.hi };
        };
        // Despite the name this holds plus 0.8 j; the minus is applied in h3, so the third partial
        // wobbles against the second.
        const Phase minusJ { broadcast (0.8) * jd.lo, broadcast (0.8) * jd.hi };
        const auto a5d = widen (a5), a7d = widen (a7);

        // The partials multiply ph by whole numbers, so its wrap at a full turn causes no jump in
        // them. A fractional multiple would click at each wrap.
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
                            * (broadcast (envelopeWeight) * load (v.auraEnvelope + i) + broadcast (0.1f)) * broadcast (r) * c;
        store (out + i, result);
    }
}

//==============================================================================
// renderAirTextureLayer for every lane.
inline void renderAirLanes (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, float* out) noexcept
{
    auto amount = in.amount;

    // Returning here also leaves the noise and filter state alone, so a silent layer does not use
    // up random numbers.
    if (amount < 0.0f || amount <= 0.0005f)
    {
        for (int n = 0; n < v.padded(); ++n)
            out[n] = 0.0f;

        return;
    }

    auto boost = 2.95f * amount + 1.55f;

    // The cap joins the formula without a step: at amount 1 it gives 2.95 + 1.55 = 4.5. Change
    // these numbers together.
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
        // t has to be taken before y is scaled on the next line. For y = 0.5 they become 1.04 and
        // 0.17, and the two outer branches hold the same formulas evaluated at 0 and 1.
        t = 0.32f * y + 0.88f;
        y = 0.34f * y;
    }

    const auto u = kernels::clamp01 (0.78f * p.airTextureColor + 0.1f * in.tone + y);
    // A higher u raises both filter coefficients, letting through more of the noise's upper range:
    // beta goes from 0.0035 to 0.0255 and kappa from 0.0075 to 0.0245.
    const auto beta = 0.022f * u + 0.0035f;
    const auto gain = 1.08f * u + 0.72f;
    const auto windShare = 0.18f * u + 0.28f;
    const auto kappa = 0.017f * u + 0.0075f;
    const auto alpha = 0.0045f * in.motion + beta;
    const auto envelopeWeight = 0.38f * p.airEnvAmount + 0.68f;
    const auto drift = broadcast (5.0 * (double) in.driftMotion);

    for (int i = 0; i < v.padded(); i += floatLanes)
    {
        // Each lane steps its own generator once per sample. A xorshift state of zero would stay
        // zero for good, so a voice must be given a nonzero seed.
        const auto state = xorshift32 (loadBits (v.noiseState + i));
        store (v.noiseState + i, state);
        const auto n = lowBitsToFloat (state) / broadcast (8388607.5f) - broadcast (1.0f);

        auto s0 = load (v.airState0 + i);
        auto s1 = load (v.airState1 + i);
        // Two one-pole low-pass filters in series; the second follows the value the first has just
        // reached, so the two lines cannot be swapped. From rest, with alpha 0.0035, kappa 0.0075
        // and a noise value of 1, s0 becomes 0.0035 and s1 about 0.000026.
        s0 = s0 + broadcast (alpha) * (n - s0);
        s1 = s1 + broadcast (kappa) * (s0 - s1);
        store (v.airState0 + i, s0);
        store (v.airState1 + i, s1);

        const auto offset = widen (load (v.phaseOffset + i));
        const auto wind = phaseAt (v.windPhase, i);
        // Swings the level between about 0.48 and 1.0. The wind phase is only read here, and the
        // voice's phase offset keeps the voices from swinging together.
        const auto shimmer = sineOf ({ broadcast (0.47) * wind.lo + broadcast (2.1) * offset.lo + drift,
                                       broadcast (0.47) * wind.hi + broadcast (2.1) * offset.hi + drift })
                                 * broadcast (0.26f)
                             + broadcast (0.74f);
        const auto level = (broadcast (envelopeWeight) * load (v.airEnvelope + i) + broadcast (0.34f)) * broadcast (amount)
                           * broadcast (boost) * broadcast (gain) * broadcast (t);
        const auto result = shimmer * (broadcast (windShare) * load (v.windNoise + i) + broadcast (0.34f) * s0 + broadcast (1.16f) * s1)
                            * level * broadcast (1.18f);
        store (out + i, result);
    }
}

#if ! HALVANE_VOICE_AVX2
//==============================================================================
// The voices' values into lanes, the padding lanes harmless.
template <typename Voice>
void gather (Voice* const* voices, int count, LayerVoices& v) noexcept
{
    // The count must not exceed LayerVoices::capacity, 32; nothing here checks it.
    v.count = count;

    for (int n = 0; n < count; ++n)
    {
        const auto& voice = *voices[n];
        v.currentFrequency[n] = voice.currentFrequency;
        v.auraMotionPhase[n] = voice.auraMotionPhase;
        v.auraPhaseA[n] = voice.auraPhaseA;
        v.auraPhaseB[n] = voice.auraPhaseB;
        v.glowPhase[n] = voice.glowPhase;
        v.windPhase[n] = voice.windPhase;
        v.auraOffset[n] = voice.auraOffset;
        v.motionRateOffset[n] = voice.motionRateOffset;
        v.driftCurrent[n] = voice.driftCurrent;
        v.auraEnvelope[n] = voice.auraEnvelope;
        v.phaseOffset[n] = voice.phaseOffset;
        v.airEnvelope[n] = voice.airEnvelope;
        v.windNoise[n] = voice.windNoise;
        v.airState0[n] = voice.airFilterState[0];
        v.airState1[n] = voice.airFilterState[1];
        v.noiseState[n] = voice.noiseState;
    }

    // The arrays have no initialisers, so these lanes would otherwise feed indeterminate values
    // into the arithmetic. For 5 voices this fills lanes 5 to 7.
    for (int n = count; n < v.padded(); ++n)
    {
        v.currentFrequency[n] = v.auraMotionPhase[n] = v.auraPhaseA[n] = v.auraPhaseB[n] = v.glowPhase[n] = v.windPhase[n] = 0.0;
        v.auraOffset[n] = v.motionRateOffset[n] = v.driftCurrent[n] = v.auraEnvelope[n] = v.phaseOffset[n] = v.airEnvelope[n] =
            v.windNoise[n] = v.airState0[n] = v.airState1[n] = 0.0f;
        v.noiseState[n] = 1u;
    }
}

// The moved state back into the voices.
template <typename Voice>
void scatter (const LayerVoices& v, Voice* const* voices, bool aura, bool glow, bool air) noexcept
{
    // Stops at count, so padding lanes never reach a voice. Fields that the layers only read, such
    // as windPhase and the envelopes, are not copied back.
    for (int n = 0; n < v.count; ++n)
    {
        auto& voice = *voices[n];

        if (aura)
        {
            voice.auraMotionPhase = v.auraMotionPhase[n];
            voice.auraPhaseA = v.auraPhaseA[n];
            voice.auraPhaseB = v.auraPhaseB[n];
        }

        if (glow)
            voice.glowPhase = v.glowPhase[n];

        if (air)
        {
            voice.noiseState = v.noiseState[n];
            voice.airFilterState[0] = v.airState0[n];
            voice.airFilterState[1] = v.airState1[n];
        }
    }
}

// The layers whose inputs are given, for every voice: aura, then glow (which reads the aura's motion
// phase after its step), then air, as each voice's scalar routines run them. Each output holds `count`
// rounded up to a multiple of 8.
template <typename Voice, typename Preset>
void renderLayerVoices (Voice* const* voices, int count, const Preset& preset, const LayerInputs* aura, const LayerInputs* glow,
                        const LayerInputs* air, double sampleRate, float* auraOut, float* glowOut, float* airOut) noexcept
{
    LayerVoices v;
    gather (voices, count, v);
    const auto settings = LayerSettings::of (preset);
 #if HALVANE_VOICE_SSE2
    // Asked once per call, so the three layers run in the same lane width. Without SSE2 lanes the
    // answer is a constant and the ordinary form is used.
    const auto wide = cpu::hasAvx2();
 #else
    constexpr auto wide = false;
 #endif

    if (aura != nullptr)
    {
        if (wide)
            renderAuraLanesAvx2 (v, settings, *aura, sampleRate, auraOut);
        else
            renderAuraLanes (v, settings, *aura, sampleRate, auraOut);
    }

    if (glow != nullptr)
    {
        if (wide)
            renderGlowLanesAvx2 (v, settings, *glow, sampleRate, glowOut);
        else
            renderGlowLanes (v, settings, *glow, sampleRate, glowOut);
    }

    if (air != nullptr)
    {
        if (wide)
            renderAirLanesAvx2 (v, settings, *air, airOut);
        else
            renderAirLanes (v, settings, *air, airOut);
    }

    // A null input means the layer was skipped, so its state is not written and its output array
    // was not touched either.
    scatter (v, voices, aura != nullptr, glow != nullptr, air != nullptr);
}
#endif
} // namespace layers
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
