#pragma once

// The voice engine's sample-level arithmetic as plain functions: fast sine, Nyquist fades, band-limited
// waves, the oscillator shaper, the envelope curve, noise generators and the ladder stages. They hold no
// state of their own, allocate nothing and can be driven by a test without a processor or a host.

#include "processor/engine/kernels/Maths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvane::kernels
{
// Free-running phases are folded back once they pass 100 000 turns, before double precision suffers.
constexpr double phaseFoldLimit = 628318.5307;

// Adds one increment and wraps once at a full turn.
HALVANE_INLINE double advancePhase (double phase, double increment) noexcept
{
    phase += increment;
    return phase >= twoPi ? phase - twoPi : phase;
}

inline double foldFreePhase (double phase) noexcept { return std::abs (phase) > phaseFoldLimit ? std::fmod (phase, twoPi) : phase; }

//==============================================================================
// Parabolic sine: exact at the quarter turns, within about 0.001 of the true sine elsewhere.
// The same sine from the phase in turns (phase / 2 pi), for callers that share the division.
HALVANE_INLINE float sineFromTurns (double x) noexcept
{
    const auto t = (float) (x - std::floor (x + 0.5));
    const auto y = 16.0f * t * (0.5f - std::abs (t));
    return y + 0.225f * (y * std::abs (y) - y);
}

HALVANE_INLINE float fastSine (double phase) noexcept { return sineFromTurns (phase * inverseTwoPi); }

HALVANE_INLINE float fastCosine (double phase) noexcept { return fastSine (phase + halfPi); }

// An LFO's raw wave at `phase` (radians), x = phase in turns: sine, triangle, ramp or eight steps.
inline float lfoWave (int shape, double phase, float x) noexcept
{
    if (shape <= 0)
        return fastSine (phase);
    if (shape == 1)
        return 1.0f - 4.0f * std::abs (x - 0.5f);
    if (shape == 2)
        return 2.0f * x - 1.0f;

    return (float) clamp ((int) std::floor (8.0f * x), 0, 7) * 2.0f / 7.0f - 1.0f;
}

// Gain of a partial at u times the Nyquist frequency: full to 0.72, smoothly to nothing at 0.98.
HALVANE_INLINE float nyquistFade (float u) noexcept
{
    if (u <= 0.72f)
        return 1.0f;
    if (u >= 0.98f)
        return 0.0f;

    const auto s = (u - 0.72f) / 0.26f;
    return 1.0f - s * s * (3.0f - 2.0f * s);
}

// Below this many radians per sample a partial is certainly under 0.72 of Nyquist (2.26 / pi < 0.72), so
// its fade is exactly 1 without the division.
constexpr double fadeFreeIncrement = 2.26;

// Fade of partial n of a wave with this increment; a non-positive increment fades nothing.
HALVANE_INLINE float partialFade (int n, double increment) noexcept
{
    if (! (increment > 0.0))
        return 1.0f;

    const auto scaled = (double) n * increment;
    return scaled <= fadeFreeIncrement ? 1.0f : nyquistFade ((float) (scaled / pi));
}

// The shape limiter's knee width, and the products that stand for divisions by constants in the waves.
constexpr float inverseKneeWidth = 1.0f / 0.27f;
constexpr float ninth = 1.0f / 9.0f, twentyFifth = 1.0f / 25.0f, fortyNinth = 1.0f / 49.0f;

// Soft knee above 0.98, reaching 0.98 + 0.27 * tanh(1) at the +-1.25 clamp.
HALVANE_INLINE float shapeLimiter (float x) noexcept
{
    x = clamp (x, -1.25f, 1.25f);
    const auto a = std::abs (x);

    if (a <= 0.98f)
        return x;

    return signOf (x) * (0.98f + 0.27f * fastTanh ((a - 0.98f) * inverseKneeWidth));
}

//==============================================================================
// Pulse with PolyBLEP-corrected edges from the phase in turns, about +-0.92, without the Nyquist fade.
inline float pulseFromTurns (double x, float width, double increment) noexcept
{
    const auto t = x - std::floor (x);
    const auto w = (double) clamp (width, 0.05f, 0.95f);
    const auto d = clamp (std::abs (increment) * inverseTwoPi, 0.000001, 0.49);

    auto y = t < w ? 1.0 : -1.0;

    if (t < d)
    {
        const auto u = t / d;
        y += 2.0 * u - u * u - 1.0;
    }
    else if (t > 1.0 - d)
    {
        const auto u = (t - 1.0) / d;
        y += u * u + 2.0 * u + 1.0;
    }

    auto t2 = t - w;
    if (t2 < 0.0)
        t2 += 1.0;

    if (t2 < d)
    {
        const auto u = t2 / d;
        y -= 2.0 * u - u * u - 1.0;
    }
    else if (t2 > 1.0 - d)
    {
        const auto u = (t2 - 1.0) / d;
        y -= u * u + 2.0 * u + 1.0;
    }

    return (float) y * 0.92f;
}

// Pulse with PolyBLEP-corrected edges, about +-0.92.
HALVANE_INLINE float bandLimitedPulse (double phase, float width, double increment) noexcept
{
    auto result = pulseFromTurns (phase * inverseTwoPi, width, increment);

    if (increment > fadeFreeIncrement)
        result *= nyquistFade ((float) (increment / pi));

    return result;
}

// First four odd harmonics of a triangle, lowest at phase 0, about +-0.95.
HALVANE_INLINE float bandLimitedTriangle (double phase, double increment) noexcept
{
    const auto c = fastCosine (phase);
    const auto c2 = c * c;
    const auto c3 = 4.0f * c2 * c - 3.0f * c;
    const auto c5 = 16.0f * c2 * c2 * c - 20.0f * c2 * c + 5.0f * c;
    const auto c7 = 64.0f * c2 * c2 * c2 * c - 112.0f * c2 * c2 * c + 56.0f * c2 * c - 7.0f * c;

    return -0.81056947f
           * (c * partialFade (1, increment) + c3 * partialFade (3, increment) * ninth + c5 * partialFade (5, increment) * twentyFifth
              + c7 * partialFade (7, increment) * fortyNinth);
}

// Four sine harmonics of a gentle saw, within about +-0.59.
HALVANE_INLINE float bandLimitedSoftSaw (double phase, double increment) noexcept
{
    const auto s = fastSine (phase);
    const auto c = fastCosine (phase);
    const auto sin2 = 2.0f * s * c;
    const auto sin3 = 3.0f * s - 4.0f * s * s * s;
    const auto sin4 = 2.0f * (c * c - s * s) * sin2;

    return 0.58f * s * partialFade (1, increment) + 0.12f * sin2 * partialFade (2, increment)
           + 0.05333333f * sin3 * partialFade (3, increment) + 0.025f * sin4 * partialFade (4, increment);
}

// Shape below 0.5 folds toward a softer wave, above 0.5 adds harmonics and saturation; 0.5 only limits.
inline float applyOscillatorShapeCharacter (float x, double phase, double increment, float shape, float tone, float body,
                                            float edge) noexcept
{
    const auto k = 2.0f * shape - 1.0f;

    if (k >= -0.001f && k <= 0.001f)
        return shapeLimiter (x);

    if (k < 0.0f)
    {
        const auto m = std::min (-k, 1.0f);
        const auto d = 1.0f - 0.42f * m;
        const auto cm = 0.26f * m;
        const auto f = fastSine (phase) * partialFade (1, increment);
        const auto r = bandLimitedTriangle (phase, increment);
        const auto v = (0.52f * body + 0.74f + cm) * (((0.1f * body + 0.16f) * r + (0.18f * body + 0.72f) * f) * m * 0.42f + d * x);
        const auto w = (fastTanh (v) - x) * m + x;
        return shapeLimiter (w);
    }

    const auto m = std::min (k, 1.0f);
    const auto s = fastSine (phase);
    const auto c = fastCosine (phase);
    const auto h2 = 2.0f * s * c;
    const auto h3 = 3.0f * s - 4.0f * s * s * s;
    const auto h4 = (c * c - s * s) * 2.0f * h2;
    const auto a2 = (0.12f * tone + 0.12f) * h2 * partialFade (2, increment);
    const auto a3 = (0.08f * edge + 0.06f) * h3 * partialFade (3, increment);
    const auto o = partialFade (4, increment);
    const auto a4 = (0.035f + 0.035f * tone) * h4 * o;
    const auto v = ((a4 + a3 + a2) * m + x) * ((0.85f * tone + 1.9f + 0.55f * edge) * m + 1.0f);
    const auto q = fastTanh (v);
    const auto sat = (1.0f - 0.1f * m) * q + 0.1f * m * fastTanh (2.2f * q);
    const auto w = (sat - x) * m * o + x;
    return shapeLimiter (w);
}

// The wave selector of the oscillators and layers: 1 soft saw, 2 triangle, 3 pulse, 4+ a bright blend,
// 0 or below a sine.
HALVANE_INLINE float waveByType (int type, double phase, float tone, float body, float edge, double increment) noexcept
{
    switch (type)
    {
        case 1: return bandLimitedSoftSaw (phase, increment) * (0.36f * tone + 0.74f);
        case 2: return bandLimitedTriangle (phase, increment) * (0.22f * body + 0.82f);
        case 3: return bandLimitedPulse (phase, 0.15f * body + 0.31f, increment) * (0.3f * edge + 0.58f);
        default: break;
    }

    if (type >= 4)
        return 0.62f * fastSine (phase) * partialFade (1, increment) + 0.18f * bandLimitedTriangle (2.0 * phase, 2.0 * increment)
               + 0.1f * fastSine (3.0 * phase) * partialFade (3, increment);

    return fastSine (phase) * partialFade (1, increment);
}

// The gain of n unison voices summed: 1 / sqrt (n).
HALVANE_INLINE float unisonGain (int numUnison) noexcept { return 1.0f / std::sqrt ((float) numUnison); }

// One oscillator summed over its unison voices, times 1 / sqrt(n); advances the phases and, for the
// pulse wave (4), moves the voice's pulse width toward its target once per unison voice. The plain form,
// wave by wave and partial by partial; renderUnisonOscillator below gives the same bits faster.
inline float renderUnisonOscillatorPlain (double* phases, const double* increments, int numUnison, int wave, float shape, float tone,
                                          float body, float edge, float& pulseWidth, float pulseTarget) noexcept
{
    float sum = 0.0f;

    for (int j = 0; j < numUnison; ++j)
    {
        const auto p = phases[j];
        const auto d = increments[j];
        float s;

        switch (wave)
        {
            case 0: s = waveByType (0, p, tone, body, edge, d); break;
            case 1: s = waveByType (3, p, tone, body, edge, d); break;
            case 2: s = waveByType (2, p, tone, body, edge, d); break;
            case 3: s = waveByType (1, p, tone, body, edge, d); break;
            case 4:
                pulseWidth += (pulseTarget - pulseWidth) * 0.0025f;
                s = bandLimitedPulse (p, pulseWidth, d) * (0.62f + 0.12f * tone + 0.12f * edge);
                break;
            default: s = waveByType (wave, p, tone, body, edge, d); break;
        }

        sum += applyOscillatorShapeCharacter (s, p, d, shape, tone, body, edge);
        phases[j] = advancePhase (p, d);
    }

    return numUnison == 1 ? sum : sum * unisonGain (numUnison);
}

//==============================================================================
// The oscillator without its Nyquist fades. While every partial an oscillator plays stays below 0.72 of
// Nyquist each fade is exactly 1, so these forms drop the fades (x * 1 is x), compute each sine and
// cosine of a unison phase once for the wave and the shaper together, and resolve the wave and the
// shaper's region once per call instead of once per unison voice. Every other operation is the plain
// form's, in its order, so the results are bit for bit the same.
namespace unfaded
{
// The highest partial is the 7th (triangle), the 14th for the blend wave (a triangle at twice the
// phase); an increment at or below these keeps n * increment under 2.24, below the fades' 0.72 * pi.
constexpr double maxIncrement = 2.24 / 7.0;
constexpr double maxBlendIncrement = 2.24 / 14.0;

HALVANE_INLINE float triangleFromCosine (float c) noexcept
{
    const auto c2 = c * c;
    const auto c3 = 4.0f * c2 * c - 3.0f * c;
    const auto c5 = 16.0f * c2 * c2 * c - 20.0f * c2 * c + 5.0f * c;
    const auto c7 = 64.0f * c2 * c2 * c2 * c - 112.0f * c2 * c2 * c + 56.0f * c2 * c - 7.0f * c;

    return -0.81056947f * (c + c3 * ninth + c5 * twentyFifth + c7 * fortyNinth);
}

HALVANE_INLINE float softSawFromSineCosine (float s, float c) noexcept
{
    const auto sin2 = 2.0f * s * c;
    const auto sin3 = 3.0f * s - 4.0f * s * s * s;
    const auto sin4 = 2.0f * (c * c - s * s) * sin2;

    return 0.58f * s + 0.12f * sin2 + 0.05333333f * sin3 + 0.025f * sin4;
}

// The shaper's three regions, as applyOscillatorShapeCharacter tells them apart.
enum class ShapeRegion
{
    neutral,
    fold,
    drive
};

inline ShapeRegion shapeRegionOf (float shape) noexcept
{
    const auto k = 2.0f * shape - 1.0f;

    if (k >= -0.001f && k <= 0.001f)
        return ShapeRegion::neutral;

    return k < 0.0f ? ShapeRegion::fold : ShapeRegion::drive;
}

// The shaper's constants for one call: they depend on the shape and colours only.
struct ShaperTerms
{
    float m = 0.0f;
    float foldD = 0.0f, foldGain = 0.0f, foldR = 0.0f, foldF = 0.0f;
    float driveA2 = 0.0f, driveA3 = 0.0f, driveA4 = 0.0f, driveGain = 0.0f, driveKeep = 0.0f, driveBend = 0.0f;

    ShaperTerms (ShapeRegion region, float shape, float tone, float body, float edge) noexcept
    {
        const auto k = 2.0f * shape - 1.0f;

        if (region == ShapeRegion::fold)
        {
            m = std::min (-k, 1.0f);
            foldD = 1.0f - 0.42f * m;
            foldGain = 0.52f * body + 0.74f + 0.26f * m;
            foldR = 0.1f * body + 0.16f;
            foldF = 0.18f * body + 0.72f;
        }
        else if (region == ShapeRegion::drive)
        {
            m = std::min (k, 1.0f);
            driveA2 = 0.12f * tone + 0.12f;
            driveA3 = 0.08f * edge + 0.06f;
            driveA4 = 0.035f + 0.035f * tone;
            driveGain = (0.85f * tone + 1.9f + 0.55f * edge) * m + 1.0f;
            driveKeep = 1.0f - 0.1f * m;
            driveBend = 0.1f * m;
        }
    }
};

template <ShapeRegion region>
inline float shape (float x, float s, float c, const ShaperTerms& terms) noexcept
{
    if constexpr (region == ShapeRegion::neutral)
    {
        (void) s;
        (void) c;
        (void) terms;
        return shapeLimiter (x);
    }
    else if constexpr (region == ShapeRegion::fold)
    {
        const auto m = terms.m;
        const auto r = triangleFromCosine (c);
        const auto v = terms.foldGain * ((terms.foldR * r + terms.foldF * s) * m * 0.42f + terms.foldD * x);
        const auto w = (fastTanh (v) - x) * m + x;
        return shapeLimiter (w);
    }
    else
    {
        const auto m = terms.m;
        const auto h2 = 2.0f * s * c;
        const auto h3 = 3.0f * s - 4.0f * s * s * s;
        const auto h4 = (c * c - s * s) * 2.0f * h2;
        const auto a2 = terms.driveA2 * h2;
        const auto a3 = terms.driveA3 * h3;
        const auto a4 = terms.driveA4 * h4;
        const auto v = ((a4 + a3 + a2) * m + x) * terms.driveGain;
        const auto q = fastTanh (v);
        const auto sat = terms.driveKeep * q + terms.driveBend * fastTanh (2.2f * q);
        const auto w = (sat - x) * m + x;
        return shapeLimiter (w);
    }
}

// Wave 0 sine (and below), 1 square, 2 triangle, 3 saw, 4 pulse with its moving width, 5 the blend of
// waveByType 4 (every index above 4).
template <int wave, ShapeRegion region>
float renderUnison (double* phases, const double* increments, int numUnison, float shapeValue, float tone, float body, float edge,
                    float& pulseWidth, float pulseTarget) noexcept
{
    const ShaperTerms terms (region, shapeValue, tone, body, edge);
    constexpr bool needsSine = wave == 0 || wave == 3 || wave == 5 || region != ShapeRegion::neutral;
    constexpr bool needsCosine = wave == 2 || wave == 3 || region != ShapeRegion::neutral;
    constexpr bool needsTurns = needsSine || wave == 1 || wave == 4;

    const auto squareWidth = 0.15f * body + 0.31f;
    const auto squareGain = 0.3f * edge + 0.58f;
    const auto triangleGain = 0.22f * body + 0.82f;
    const auto sawGain = 0.36f * tone + 0.74f;
    const auto pulseGain = 0.62f + 0.12f * tone + 0.12f * edge;

    float sum = 0.0f;

    for (int j = 0; j < numUnison; ++j)
    {
        const auto p = phases[j];
        const auto d = increments[j];
        const auto x = needsTurns ? p * inverseTwoPi : 0.0;
        const auto s = needsSine ? sineFromTurns (x) : 0.0f;
        const auto c = needsCosine ? fastCosine (p) : 0.0f;
        float w;

        if constexpr (wave == 0)
            w = s;
        else if constexpr (wave == 1)
            w = pulseFromTurns (x, squareWidth, d) * squareGain;
        else if constexpr (wave == 2)
            w = triangleFromCosine (c) * triangleGain;
        else if constexpr (wave == 3)
            w = softSawFromSineCosine (s, c) * sawGain;
        else if constexpr (wave == 4)
        {
            pulseWidth += (pulseTarget - pulseWidth) * 0.0025f;
            w = pulseFromTurns (x, pulseWidth, d) * pulseGain;
        }
        else
        {
            w = 0.62f * s + 0.18f * triangleFromCosine (fastCosine (2.0 * p)) + 0.1f * fastSine (3.0 * p);
        }

        sum += shape<region> (w, s, c, terms);
        phases[j] = advancePhase (p, d);
    }

    return numUnison == 1 ? sum : sum * unisonGain (numUnison);
}

template <int wave>
float renderUnisonForWave (ShapeRegion region, double* phases, const double* increments, int numUnison, float shapeValue, float tone,
                           float body, float edge, float& pulseWidth, float pulseTarget) noexcept
{
    switch (region)
    {
        case ShapeRegion::neutral:
            return renderUnison<wave, ShapeRegion::neutral> (phases, increments, numUnison, shapeValue, tone, body, edge, pulseWidth,
                                                             pulseTarget);
        case ShapeRegion::fold:
            return renderUnison<wave, ShapeRegion::fold> (phases, increments, numUnison, shapeValue, tone, body, edge, pulseWidth,
                                                          pulseTarget);
        case ShapeRegion::drive:
        default:
            return renderUnison<wave, ShapeRegion::drive> (phases, increments, numUnison, shapeValue, tone, body, edge, pulseWidth,
                                                           pulseTarget);
    }
}
} // namespace unfaded

// renderUnisonOscillatorPlain's result, by the unfaded forms whenever every unison increment allows.
inline float renderUnisonOscillator (double* phases, const double* increments, int numUnison, int wave, float shape, float tone, float body,
                                     float edge, float& pulseWidth, float pulseTarget) noexcept
{
    const auto limit = wave > 4 ? unfaded::maxBlendIncrement : unfaded::maxIncrement;
    auto unfadedOk = true;

    for (int j = 0; j < numUnison; ++j)
        unfadedOk = unfadedOk && increments[j] <= limit;

    if (! unfadedOk)
        return renderUnisonOscillatorPlain (phases, increments, numUnison, wave, shape, tone, body, edge, pulseWidth, pulseTarget);

    using unfaded::renderUnisonForWave;
    const auto region = unfaded::shapeRegionOf (shape);

    switch (wave < 0 ? 0 : (wave > 4 ? 5 : wave))
    {
        case 0: return renderUnisonForWave<0> (region, phases, increments, numUnison, shape, tone, body, edge, pulseWidth, pulseTarget);
        case 1: return renderUnisonForWave<1> (region, phases, increments, numUnison, shape, tone, body, edge, pulseWidth, pulseTarget);
        case 2: return renderUnisonForWave<2> (region, phases, increments, numUnison, shape, tone, body, edge, pulseWidth, pulseTarget);
        case 3: return renderUnisonForWave<3> (region, phases, increments, numUnison, shape, tone, body, edge, pulseWidth, pulseTarget);
        case 4: return renderUnisonForWave<4> (region, phases, increments, numUnison, shape, tone, body, edge, pulseWidth, pulseTarget);
        default: return renderUnisonForWave<5> (region, phases, increments, numUnison, shape, tone, body, edge, pulseWidth, pulseTarget);
    }
}

//==============================================================================
// Envelope curve: above 0.5 bends the level up, below bends it down; 0.5 is linear.
inline float shapeEnvelope (float x, float curve) noexcept
{
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;

    const auto b = bipolar (curve);

    if (std::abs (b) <= 0.0001f)
        return x;

    const auto e = b >= 0.0f ? 1.0f / (1.0f + 3.0f * b) : 1.0f - 3.0f * b;
    return std::pow (x, e);
}

// Velocity weighting: amount 0 ignores the velocity, 1 scales fully with it.
inline float velocityScale (float amount, float velocity) noexcept { return amount * velocity + 1.0f - amount; }

// Every voice start rises over 18 ms with a smoothstep.
inline float fadeInGain (double age) noexcept
{
    if (age < 0.0)
        return 0.0f;
    if (age > 0.018)
        return 1.0f;

    const auto t = (float) (age / 0.018);
    return t * t * (3.0f - 2.0f * t);
}

// One-pole DC blocker with its pole at 0.995.
inline float blockDc (float y, float& previousInput, float& previousOutput) noexcept
{
    const auto d = y - previousInput + 0.995f * previousOutput;
    previousInput = y;
    previousOutput = d;
    return d;
}

//==============================================================================
// xorshift32 with shifts 13, 17, 5. A zero state would stay zero, so seeds must never be 0.
inline std::uint32_t xorshift32 (std::uint32_t& state) noexcept
{
    auto x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

inline float uniformFromBits (std::uint32_t x) noexcept { return (float) (x & 0xFFFFFFu) / 8388607.5f - 1.0f; }

// One step of the generator as a uniform value in -1..1.
inline float nextUniform (std::uint32_t& state) noexcept { return uniformFromBits (xorshift32 (state)); }

// A reseed that lands on 0 would silence the generator for ever; fall back to a fixed non-zero seed.
inline std::uint32_t nonZeroSeed (std::uint32_t candidate, std::uint32_t fallback) noexcept
{
    return candidate != 0 ? candidate : (fallback != 0 ? fallback : 0x9E3779B9u);
}

// Economy pink filter (three one-pole states) on one white sample.
inline float pinkFromWhite (float (&state)[3], float white) noexcept
{
    state[0] = 0.99765f * state[0] + 0.099046f * white;
    state[1] = 0.963f * state[1] + 0.2965164f * white;
    state[2] = 0.57f * state[2] + 1.0526913f * white;
    return clamp ((state[0] + state[1] + state[2] + 0.1848f * white) * 0.2f, -1.0f, 1.0f);
}

//==============================================================================
// Ladder stage limiter: linear to 2.5, then a tanh knee toward 5; a non-finite value becomes 0.
inline float ladderLimit (float v) noexcept
{
    if (! std::isfinite (v))
        return 0.0f;

    const auto a = std::abs (v);

    if (a <= 2.5f)
        return v;

    return signOf (v) * (2.5f + 2.5f * fastTanh ((a - 2.5f) / 2.5f));
}

// Four one-pole stages with feedback k from the last; each stage hears the one before it a sample late.
// Slope 0 takes the second stage, any other the fourth.
inline float processLadder (float (&stages)[4], float g, float k, float x, int slope) noexcept
{
    const auto u = ladderLimit (x - k * stages[3]);
    const auto s1 = ladderLimit (stages[0] + g * (u - stages[0]));
    const auto s2 = ladderLimit (stages[1] + g * (stages[0] - stages[1]));
    const auto s3 = ladderLimit (stages[2] + g * (stages[1] - stages[2]));
    const auto s4 = ladderLimit (stages[3] + g * (stages[2] - stages[3]));

    stages[0] = s1;
    stages[1] = s2;
    stages[2] = s3;
    stages[3] = s4;

    return ladderLimit (0.96f * (slope != 0 ? s4 : s2));
}

inline float ladderCoefficient (float cutoff, double sampleRate) noexcept
{
    return (float) (1.0 - std::exp (-twoPi * 1.08 * (double) std::min (cutoff, 19500.0f) / sampleRate));
}

inline float ladderFeedback (float resonance) noexcept { return 3.2f * std::pow (std::max (0.0f, (resonance - 0.01f) / 1.99f), 1.15f); }

//==============================================================================
// State-variable filters need a cutoff below Nyquist; at 40 kHz and below the audible range does not fit.
inline float cutoffBelowNyquist (float cutoff, double sampleRate) noexcept { return std::min (cutoff, (float) (0.45 * sampleRate)); }

// The voice guards: a finite sample passes (limited to +-8 once there is history); a non-finite one
// becomes 0 without history, else 98 % of the last good sample.
inline float guardSample (float x, float& last, bool& hasLast, bool& substituted) noexcept
{
    float y;
    substituted = ! std::isfinite (x);

    if (! substituted)
        y = hasLast ? clamp (x, -8.0f, 8.0f) : x;
    else
        y = hasLast ? clamp (0.98f * last, -8.0f, 8.0f) : 0.0f;

    last = y;
    hasLast = true;
    return y;
}
} // namespace halvane::kernels
