#pragma once

// One oscillator of many voices in one pass. Every voice of a segment shares the oscillator's wave, shape
// and unison count, so their unison voices line up as lanes of one computation that runs four (SSE2) or
// eight (AVX2, chosen at run time) at a time (VoiceSimd.h). Each lane does the unfaded form's operations (VoiceKernels.h) in its order, and each
// voice's lanes are summed in unison order, so a voice gets the very bits renderUnisonOscillatorPlain
// would give it. A voice with an increment beyond the unfaded limit takes renderUnisonOscillator alone.

#include "common/CpuFeatures.h"
#include "processor/engine/kernels/VoiceKernels.h"
#include "processor/engine/kernels/VoiceSimd.h"

namespace halvane::kernels
{
// One voice's oscillator state and colours for a batch. No member initialisers: callers fill one per live
// voice each sample, and an array of them must not cost a pass of stores over every voice first.
struct OscillatorVoice
{
    double* phases;
    const double* increments;
    float tone, body, edge;
    float* pulseWidth;
    float pulseTarget;
};

// The AVX2 form of renderOscillatorVoices, built in its own source file; call it only when
// cpu::hasAvx2() (the CPU and the system have AVX2). Bit for bit the same as the other forms.
void renderOscillatorVoicesAvx2 (const OscillatorVoice* voices, int numVoices, int numUnison, int wave, float shape, float* out) noexcept;

inline namespace HALVANE_VOICE_LANES
{
namespace batch
{
using namespace simd;

HALVANE_INLINE Floats sineFromTurns (Doubles lo, Doubles hi) noexcept
{
    const auto half = broadcast (0.5);
    const auto t = toFloat (lo - floor (lo + half), hi - floor (hi + half));
    const auto y = broadcast (16.0f) * t * (broadcast (0.5f) - abs (t));
    return y + broadcast (0.225f) * (y * abs (y) - y);
}

HALVANE_INLINE Floats sineOfPhase (Doubles lo, Doubles hi) noexcept
{
    const auto turns = broadcast (inverseTwoPi);
    return sineFromTurns (lo * turns, hi * turns);
}

HALVANE_INLINE Floats cosineOfPhase (Doubles lo, Doubles hi) noexcept
{
    const auto quarter = broadcast (halfPi);
    return sineOfPhase (lo + quarter, hi + quarter);
}

HALVANE_INLINE Floats tanh (Floats x) noexcept
{
    const auto x2 = x * x;
    const auto numerator = x * (broadcast (135135.0f) + x2 * (broadcast (17325.0f) + x2 * (broadcast (378.0f) + x2)));
    const auto denominator = broadcast (135135.0f) + x2 * (broadcast (62370.0f) + x2 * (broadcast (3150.0f) + broadcast (28.0f) * x2));
    const auto r = select (greaterOrEqual (x, broadcast (4.0f)), broadcast (1.0f), numerator / denominator);
    return select (lessOrEqual (x, broadcast (-4.0f)), broadcast (-1.0f), r);
}

HALVANE_INLINE Floats clamp (Floats x, float lo, float hi) noexcept
{
    const auto low = broadcast (lo), high = broadcast (hi);
    return select (lessThan (x, low), low, select (greaterThan (x, high), high, x));
}

HALVANE_INLINE Floats shapeLimiter (Floats x) noexcept
{
    x = clamp (x, -1.25f, 1.25f);
    const auto a = abs (x);
    const auto knee = broadcast (0.98f);
    const auto inside = lessOrEqual (a, knee);

    // Most samples stay inside the knee: the bend (and its division) only when a lane is outside, or NaN.
    if (! any (maskNot (inside)))
        return x;

    const auto sign = select (lessThan (x, broadcast (0.0f)), broadcast (-1.0f), broadcast (1.0f));
    const auto bent = sign * (knee + broadcast (0.27f) * tanh ((a - knee) * broadcast (inverseKneeWidth)));
    return select (inside, x, bent);
}

// cos 3x, cos 5x and cos 7x from cos x, the triangle's upper partials.
struct OddCosines
{
    Floats c3, c5, c7;
};

HALVANE_INLINE OddCosines oddCosines (Floats c) noexcept
{
    const auto c2 = c * c;
    return { broadcast (4.0f) * c2 * c - broadcast (3.0f) * c,
             broadcast (16.0f) * c2 * c2 * c - broadcast (20.0f) * c2 * c + broadcast (5.0f) * c,
             broadcast (64.0f) * c2 * c2 * c2 * c - broadcast (112.0f) * c2 * c2 * c + broadcast (56.0f) * c2 * c - broadcast (7.0f) * c };
}

HALVANE_INLINE Floats triangleFromCosine (Floats c) noexcept
{
    const auto [c3, c5, c7] = oddCosines (c);

    return broadcast (-0.81056947f) * (c + c3 * broadcast (ninth) + c5 * broadcast (twentyFifth) + c7 * broadcast (fortyNinth));
}

HALVANE_INLINE Floats softSawFromSineCosine (Floats s, Floats c) noexcept
{
    const auto sin2 = broadcast (2.0f) * s * c;
    const auto sin3 = broadcast (3.0f) * s - broadcast (4.0f) * s * s * s;
    const auto sin4 = broadcast (2.0f) * (c * c - s * s) * sin2;

    return broadcast (0.58f) * s + broadcast (0.12f) * sin2 + broadcast (0.05333333f) * sin3 + broadcast (0.025f) * sin4;
}

// The scalar pulseFromTurns on two lanes, before its (float) and 0.92. The edge corrections run only when a
// lane sits on an edge, and then as selects, so every lane sees the scalar steps in their order.
HALVANE_INLINE Doubles pulseFromTurns (Doubles x, Doubles width, Doubles increment) noexcept
{
    const auto one = broadcast (1.0);
    const auto t = x - floor (x);
    const auto scaled = abs (increment) * broadcast (inverseTwoPi);
    const auto low = broadcast (0.000001), high = broadcast (0.49);
    const auto d = select (lessThan (scaled, low), low, select (greaterThan (scaled, high), high, scaled));

    auto y = select (lessThan (t, width), one, broadcast (-1.0));
    auto t2 = t - width;
    t2 = select (lessThan (t2, broadcast (0.0)), t2 + one, t2);

    const auto top = one - d;
    const auto rising = lessThan (t, d);
    const auto risingLate = maskAndNot (greaterThan (t, top), rising);
    const auto falling = lessThan (t2, d);
    const auto fallingLate = maskAndNot (greaterThan (t2, top), falling);

    if (any (maskOr (maskOr (rising, risingLate), maskOr (falling, fallingLate))))
    {
        const auto two = broadcast (2.0);
        auto u = t / d;
        y = select (rising, y + (two * u - u * u - one), y);
        u = (t - one) / d;
        y = select (risingLate, y + (u * u + two * u + one), y);
        u = t2 / d;
        y = select (falling, y - (two * u - u * u - one), y);
        u = (t2 - one) / d;
        y = select (fallingLate, y - (u * u + two * u + one), y);
    }

    return y;
}

// Per-lane terms: a wave's gain, and four shaper terms (fold: gain, triangle and sine weights; drive: the
// three partial weights and the gain), all computed per voice as the unfaded form computes them.
constexpr int capacity = 64;

struct Lanes
{
    double phase[capacity];
    double increment[capacity];
    float waveGain[capacity];
    float pulseWidth[capacity];
    float term[4][capacity];
    float out[capacity];
    double* home[capacity];
    int count = 0;
};

// One group of floatLanes unison voices: the shaped samples, and the phases each advanced by its increment.
// The per-lane terms come as vectors, from the gathered lanes or broadcast from one voice.
struct GroupTerms
{
    Floats waveGain, pulseWidth, term[4];
};

// Where a group's two halves of doubleLanes lanes live: one run of lanes, or two voices' own arrays.
struct GroupHalves
{
    double* phaseLo;
    double* phaseHi;
    const double* incrementLo;
    const double* incrementHi;
};

HALVANE_INLINE GroupHalves contiguousHalves (double* phases, const double* increments) noexcept
{
    return { phases, phases + doubleLanes, increments, increments + doubleLanes };
}

// A group's wave before the shaper, and the shaper's input where the region has one (fold, drive).
struct GroupWave
{
    Floats w, v;
};

// How many shaper terms a region reads.
template <unfaded::ShapeRegion region>
constexpr int numTerms = region == unfaded::ShapeRegion::fold ? 3 : (region == unfaded::ShapeRegion::drive ? 4 : 0);

// The waves made from their phase's sine and cosine alone: sine, triangle and saw.
template <int wave>
constexpr bool fromSineCosine = wave == 0 || wave == 2 || wave == 3;

template <int wave, unfaded::ShapeRegion region>
constexpr bool needsSine = wave == 0 || wave == 3 || wave == 5 || region != unfaded::ShapeRegion::neutral;

template <int wave, unfaded::ShapeRegion region>
constexpr bool needsCosine = wave == 2 || wave == 3 || region != unfaded::ShapeRegion::neutral;

HALVANE_INLINE void advancePhases (GroupHalves h, Doubles pLo, Doubles pHi, Doubles dLo, Doubles dHi) noexcept
{
    const auto turn = broadcast (twoPi);
    const auto aLo = pLo + dLo, aHi = pHi + dHi;
    store (h.phaseLo, select (greaterOrEqual (aLo, turn), aLo - turn, aLo));
    store (h.phaseHi, select (greaterOrEqual (aHi, turn), aHi - turn, aHi));
}

template <int wave>
HALVANE_INLINE Floats waveOfSineCosine (Floats s, Floats c, Floats waveGain) noexcept
{
    static_assert (fromSineCosine<wave>, "a wave of the sine and cosine");

    if constexpr (wave == 0)
    {
        (void) c;
        (void) waveGain;
        return s;
    }
    else if constexpr (wave == 2)
    {
        (void) s;
        return triangleFromCosine (c) * waveGain;
    }
    else
    {
        return softSawFromSineCosine (s, c) * waveGain;
    }
}

template <unfaded::ShapeRegion region>
HALVANE_INLINE Floats shaperInput (Floats w, Floats s, Floats c, const GroupTerms& t, float m, float foldD) noexcept
{
    using unfaded::ShapeRegion;
    (void) m;
    (void) foldD;

    if constexpr (region == ShapeRegion::fold)
    {
        const auto mm = broadcast (m);
        const auto r = triangleFromCosine (c);
        return t.term[0] * ((t.term[1] * r + t.term[2] * s) * mm * broadcast (0.42f) + broadcast (foldD) * w);
    }
    else if constexpr (region == ShapeRegion::drive)
    {
        const auto mm = broadcast (m);
        const auto h2 = broadcast (2.0f) * s * c;
        const auto h3 = broadcast (3.0f) * s - broadcast (4.0f) * s * s * s;
        const auto h4 = (c * c - s * s) * broadcast (2.0f) * h2;
        const auto a2 = t.term[0] * h2;
        const auto a3 = t.term[1] * h3;
        const auto a4 = t.term[2] * h4;
        return ((a4 + a3 + a2) * mm + w) * t.term[3];
    }
    else
    {
        // The neutral shaper takes no input; the wave stands in, unread.
        (void) s;
        (void) c;
        (void) t;
        return w;
    }
}

// The first step of a group of a wave made from its sine and cosine: those two, and the phases each
// advanced by its increment.
template <int wave, unfaded::ShapeRegion region>
HALVANE_INLINE void sineCosineGroup (GroupHalves h, Floats& s, Floats& c) noexcept
{
    const auto pLo = load (h.phaseLo), pHi = load (h.phaseHi);
    const auto dLo = load (h.incrementLo), dHi = load (h.incrementHi);

    if constexpr (needsSine<wave, region>)
        s = sineFromTurns (pLo * broadcast (inverseTwoPi), pHi * broadcast (inverseTwoPi));

    if constexpr (needsCosine<wave, region>)
        c = cosineOfPhase (pLo, pHi);

    advancePhases (h, pLo, pHi, dLo, dHi);
}

// The pulse and blend waves in one step: the wave and the shaper's input, and the phases advanced.
template <int wave, unfaded::ShapeRegion region>
HALVANE_INLINE GroupWave waveGroup (GroupHalves h, const GroupTerms& t, float m, float foldD) noexcept
{
    static_assert (! fromSineCosine<wave>, "the other waves go through sineCosineGroup");
    constexpr bool pulse = wave == 1 || wave == 4;

    const auto pLo = load (h.phaseLo), pHi = load (h.phaseHi);
    const auto dLo = load (h.incrementLo), dHi = load (h.incrementHi);
    Floats s {}, c {}, w {};
    const auto xLo = pLo * broadcast (inverseTwoPi), xHi = pHi * broadcast (inverseTwoPi);

    if constexpr (needsSine<wave, region>)
        s = sineFromTurns (xLo, xHi);

    if constexpr (needsCosine<wave, region>)
        c = cosineOfPhase (pLo, pHi);

    if constexpr (pulse)
    {
        const auto width = clamp (t.pulseWidth, 0.05f, 0.95f);
        const auto yLo = pulseFromTurns (xLo, lowToDouble (width), dLo);
        const auto yHi = pulseFromTurns (xHi, highToDouble (width), dHi);
        w = toFloat (yLo, yHi) * broadcast (0.92f) * t.waveGain;
    }
    else
    {
        const auto two = broadcast (2.0), three = broadcast (3.0);
        w = broadcast (0.62f) * s + broadcast (0.18f) * triangleFromCosine (cosineOfPhase (two * pLo, two * pHi))
            + broadcast (0.1f) * sineOfPhase (three * pLo, three * pHi);
    }

    const auto v = shaperInput<region> (w, s, c, t, m, foldD);
    advancePhases (h, pLo, pHi, dLo, dHi);
    return { w, v };
}

// The second half of a group: the shaper over the wave and its input.
template <unfaded::ShapeRegion region>
HALVANE_INLINE Floats shapeGroup (Floats w, Floats v, float m, float driveKeep, float driveBend) noexcept
{
    using unfaded::ShapeRegion;
    (void) v;
    (void) m;
    (void) driveKeep;
    (void) driveBend;

    if constexpr (region == ShapeRegion::neutral)
    {
        return shapeLimiter (w);
    }
    else if constexpr (region == ShapeRegion::fold)
    {
        return shapeLimiter ((tanh (v) - w) * broadcast (m) + w);
    }
    else
    {
        const auto q = tanh (v);
        const auto sat = broadcast (driveKeep) * q + broadcast (driveBend) * tanh (broadcast (2.2f) * q);
        return shapeLimiter ((sat - w) * broadcast (m) + w);
    }
}

// Groups of one wave and shape, floatLanes lanes each, rendered in passes over them all: a group's path
// from its phases to the shaped sample is one long chain of dependent steps, and cut into short ones the
// processor overlaps many groups. The sine, triangle and saw go from the phases to their sine and cosine,
// then to the wave and the shaper's input, then through the shaper; the pulse and blend waves take the
// first two steps at once.
struct WaveRun
{
    static constexpr int capacity = 256;

    float s[capacity], c[capacity], waveGain[capacity], term[4][capacity], w[capacity], v[capacity];

    template <int wave, unfaded::ShapeRegion region>
    HALVANE_INLINE void add (int lane, GroupHalves h, const GroupTerms& t, float m, float foldD) noexcept
    {
        if constexpr (fromSineCosine<wave>)
        {
            (void) m;
            (void) foldD;
            Floats sine {}, cosine {};
            sineCosineGroup<wave, region> (h, sine, cosine);

            if constexpr (needsSine<wave, region>)
                store (s + lane, sine);

            if constexpr (needsCosine<wave, region>)
                store (c + lane, cosine);

            if constexpr (wave != 0)
                store (waveGain + lane, t.waveGain);

            for (int k = 0; k < numTerms<region>; ++k)
                store (term[k] + lane, t.term[k]);
        }
        else
        {
            const auto g = waveGroup<wave, region> (h, t, m, foldD);
            store (w + lane, g.w);

            if constexpr (region != unfaded::ShapeRegion::neutral)
                store (v + lane, g.v);
        }
    }

    // The shaped samples of the first numLanes lanes (a multiple of floatLanes) into out.
    template <int wave, unfaded::ShapeRegion region>
    HALVANE_INLINE void shape (int numLanes, float m, float foldD, float driveKeep, float driveBend, float* out) noexcept
    {
        constexpr bool hasInput = region != unfaded::ShapeRegion::neutral;

        if constexpr (fromSineCosine<wave>)
        {
            for (int i = 0; i < numLanes; i += floatLanes)
            {
                Floats sine {}, cosine {};
                GroupTerms t {};

                if constexpr (needsSine<wave, region>)
                    sine = load (s + i);

                if constexpr (needsCosine<wave, region>)
                    cosine = load (c + i);

                if constexpr (wave != 0)
                    t.waveGain = load (waveGain + i);

                for (int k = 0; k < numTerms<region>; ++k)
                    t.term[k] = load (term[k] + i);

                const auto sample = waveOfSineCosine<wave> (sine, cosine, t.waveGain);
                store (w + i, sample);

                if constexpr (hasInput)
                    store (v + i, shaperInput<region> (sample, sine, cosine, t, m, foldD));
            }
        }
        else
        {
            (void) foldD;
        }

        for (int i = 0; i < numLanes; i += floatLanes)
        {
            Floats input {};

            if constexpr (hasInput)
                input = load (v + i);

            store (out + i, shapeGroup<region> (load (w + i), input, m, driveKeep, driveBend));
        }
    }
};

template <int wave, unfaded::ShapeRegion region>
void renderLanes (Lanes& lanes, float m, float foldD, float driveKeep, float driveBend) noexcept
{
    // Padding lanes render harmless zeros and are never read back.
    const auto padded = (lanes.count + floatLanes - 1) & ~(floatLanes - 1);

    for (int i = lanes.count; i < padded; ++i)
    {
        lanes.phase[i] = lanes.increment[i] = 0.0;
        lanes.waveGain[i] = lanes.pulseWidth[i] = 0.0f;

        for (auto& t : lanes.term)
            t[i] = 0.0f;

        lanes.home[i] = nullptr;
    }

    static_assert (capacity <= WaveRun::capacity, "a pass of lanes fits one run");
    WaveRun run;

    for (int i = 0; i < padded; i += floatLanes)
    {
        // Only the terms this wave and region read, all of them written for every lane.
        GroupTerms terms {};

        if constexpr (wave >= 1 && wave <= 4)
            terms.waveGain = load (lanes.waveGain + i);

        if constexpr (wave == 1 || wave == 4)
            terms.pulseWidth = load (lanes.pulseWidth + i);

        for (int k = 0; k < numTerms<region>; ++k)
            terms.term[k] = load (lanes.term[k] + i);

        run.add<wave, region> (i, contiguousHalves (lanes.phase + i, lanes.increment + i), terms, m, foldD);
    }

    run.shape<wave, region> (padded, m, foldD, driveKeep, driveBend, lanes.out);
}

// One voice's per-lane terms, as the unfaded form computes them (the pulse wave's width moves per lane and
// is set by the caller).
struct VoiceTerms
{
    float waveGain, pulseWidth, term[4];
};

template <int wave, unfaded::ShapeRegion region>
HALVANE_INLINE VoiceTerms voiceTermsOf (const OscillatorVoice& voice, float shapeValue) noexcept
{
    using unfaded::ShapeRegion;
    VoiceTerms t {};

    if constexpr (wave == 1)
    {
        t.pulseWidth = 0.15f * voice.body + 0.31f;
        t.waveGain = 0.3f * voice.edge + 0.58f;
    }
    else if constexpr (wave == 2)
        t.waveGain = 0.22f * voice.body + 0.82f;
    else if constexpr (wave == 3)
        t.waveGain = 0.36f * voice.tone + 0.74f;
    else if constexpr (wave == 4)
        t.waveGain = 0.62f + 0.12f * voice.tone + 0.12f * voice.edge;

    if constexpr (region != ShapeRegion::neutral)
    {
        const unfaded::ShaperTerms terms (region, shapeValue, voice.tone, voice.body, voice.edge);

        if constexpr (region == ShapeRegion::fold)
        {
            t.term[0] = terms.foldGain;
            t.term[1] = terms.foldR;
            t.term[2] = terms.foldF;
        }
        else
        {
            t.term[0] = terms.driveA2;
            t.term[1] = terms.driveA3;
            t.term[2] = terms.driveA4;
            t.term[3] = terms.driveGain;
        }
    }
    else
    {
        (void) shapeValue;
    }

    return t;
}

HALVANE_INLINE bool unfadedIncrements (const double* increments, int numUnison, double limit) noexcept
{
    auto ok = true;

    for (int j = 0; j < numUnison; ++j)
        ok &= increments[j] <= limit;

    return ok;
}

// a in the low half of the lanes, b in the high half.
HALVANE_INLINE Floats halves (float a, float b) noexcept
{
    static constexpr float laneIndex[] = { 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f };
    static_assert (floatLanes <= 8 && floatLanes == 2 * doubleLanes, "a group is two halves of double lanes");
    return select (lessThan (load (laneIndex), broadcast ((float) doubleLanes)), broadcast (a), broadcast (b));
}

// renderUnisonOscillatorPlain for a voice with an increment beyond the unfaded limit, which the lanes do
// not take; false for a voice the lanes take.
HALVANE_INLINE bool renderedAlone (const OscillatorVoice& voice, int numUnison, int waveIndex, float shapeValue, double limit,
                                   float& out) noexcept
{
    if (unfadedIncrements (voice.increments, numUnison, limit))
        return false;

    out = renderUnisonOscillatorPlain (voice.phases, voice.increments, numUnison, waveIndex, shapeValue, voice.tone, voice.body, voice.edge,
                                       *voice.pulseWidth, voice.pulseTarget);
    return true;
}

// A voice's shaped lanes summed in unison order, as renderUnisonOscillatorPlain sums them.
HALVANE_INLINE float laneSum (const float* lanes, int numUnison) noexcept
{
    float sum = 0.0f;

    for (int u = 0; u < numUnison; ++u)
        sum += lanes[u];

    return sum;
}

HALVANE_INLINE float unisonSum (const float* lanes, int numUnison, float unisonSumGain) noexcept
{
    const auto sum = laneSum (lanes, numUnison);
    return numUnison == 1 ? sum : sum * unisonSumGain;
}

// Voices whose unison voices fill whole groups run voice by voice from their own arrays, with broadcast terms.
template <int wave, unfaded::ShapeRegion region>
void renderVoicesInGroups (const OscillatorVoice* voices, int numVoices, int numUnison, int waveIndex, float shapeValue, double limit,
                           float* out) noexcept
{
    const unfaded::ShaperTerms common (region, shapeValue, 0.0f, 0.0f, 0.0f);
    const auto unisonSumGain = unisonGain (numUnison);
    WaveRun run;
    float shaped[WaveRun::capacity];
    int listedVoice[WaveRun::capacity / floatLanes];
    int listed = 0;

    const auto flush = [&]
    {
        run.shape<wave, region> (listed * numUnison, common.m, common.foldD, common.driveKeep, common.driveBend, shaped);

        // Whole groups: never a single unison voice.
        for (int n = 0; n < listed; ++n)
            out[listedVoice[n]] = laneSum (shaped + n * numUnison, numUnison) * unisonSumGain;

        listed = 0;
    };

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voices[v];

        if (renderedAlone (voice, numUnison, waveIndex, shapeValue, limit, out[v]))
            continue;

        if ((listed + 1) * numUnison > WaveRun::capacity)
            flush();

        const auto t = voiceTermsOf<wave, region> (voice, shapeValue);
        GroupTerms group {};
        group.waveGain = broadcast (t.waveGain);
        group.pulseWidth = broadcast (t.pulseWidth);

        for (int k = 0; k < numTerms<region>; ++k)
            group.term[k] = broadcast (t.term[k]);

        for (int j = 0; j < numUnison; j += floatLanes)
            run.add<wave, region> (listed * numUnison + j, contiguousHalves (voice.phases + j, voice.increments + j), group, common.m,
                                   common.foldD);

        listedVoice[listed++] = v;
    }

    flush();
}

// The voices listed for a run in halves and their terms, one array per term: built a member at a time, so
// no record is copied through memory.
struct ListedVoices
{
    static constexpr int maxLanes = 256;
    static constexpr int capacity = maxLanes / doubleLanes;

    int voice[capacity];
    float gain[capacity], width[capacity], term[4][capacity];
    int count = 0;

    template <unfaded::ShapeRegion region>
    HALVANE_INLINE void add (int v, const VoiceTerms& terms) noexcept
    {
        gain[count] = terms.waveGain;
        width[count] = terms.pulseWidth;

        for (int k = 0; k < numTerms<region>; ++k)
            term[k][count] = terms.term[k];

        voice[count++] = v;
    }
};

// Steps through the listed voices' unison voices a half (doubleLanes lanes) at a time: (n, j) are the listed
// voice and unison offset of the next half.
struct HalfCursor
{
    const OscillatorVoice* voices;
    const int* listedVoice;
    int numUnison;
    int n = 0, j = 0;

    HALVANE_INLINE void next (double*& phases, const double*& increments, int& listedIndex) noexcept
    {
        const auto& voice = voices[listedVoice[n]];
        phases = voice.phases + j;
        increments = voice.increments + j;
        listedIndex = n;
        j += doubleLanes;

        if (j == numUnison)
        {
            j = 0;
            ++n;
        }
    }
};

// The terms of a group whose halves belong to listed voices lo and hi. A group within one voice (every group
// when its unison voices fill whole groups) takes its terms as broadcasts.
template <int wave, unfaded::ShapeRegion region>
HALVANE_INLINE GroupTerms listedTerms (const ListedVoices& listed, int lo, int hi) noexcept
{
    const auto termOf = [lo, hi] (const float* values) noexcept
    { return lo == hi ? broadcast (values[lo]) : halves (values[lo], values[hi]); };
    GroupTerms terms {};

    if constexpr (wave >= 1 && wave <= 3)
        terms.waveGain = termOf (listed.gain);

    if constexpr (wave == 1)
        terms.pulseWidth = termOf (listed.width);

    for (int k = 0; k < numTerms<region>; ++k)
        terms.term[k] = termOf (listed.term[k]);

    return terms;
}

// Every listed voice's halves into the run, two to a group; an odd last half is paired with a silent spare.
template <int wave, unfaded::ShapeRegion region>
HALVANE_INLINE void addListedHalves (WaveRun& run, const OscillatorVoice* voices, const ListedVoices& listed, int numUnison, int numHalves,
                                     float m, float foldD) noexcept
{
    double sparePhases[doubleLanes] {};
    const double spareIncrements[doubleLanes] {};
    HalfCursor cursor { voices, listed.voice, numUnison };

    for (int h = 0; h < numHalves; h += 2)
    {
        GroupHalves group {};
        int lo = 0, hi = 0;
        cursor.next (group.phaseLo, group.incrementLo, lo);

        if (h + 1 < numHalves)
        {
            cursor.next (group.phaseHi, group.incrementHi, hi);
        }
        else
        {
            group.phaseHi = sparePhases;
            group.incrementHi = spareIncrements;
            hi = lo;
        }

        run.add<wave, region> (h * doubleLanes, group, listedTerms<wave, region> (listed, lo, hi), m, foldD);
    }
}

// Voices whose unison voices fill whole halves of a group (doubleLanes lanes each) run straight from their
// own arrays, two halves to a group, the halves of one voice or of two neighbours; only the per-voice
// terms are gathered.
template <int wave, unfaded::ShapeRegion region>
void renderVoicesInHalves (const OscillatorVoice* voices, int numVoices, int numUnison, int waveIndex, float shapeValue, double limit,
                           float* out) noexcept
{
    constexpr int maxLanes = ListedVoices::maxLanes;
    const unfaded::ShaperTerms common (region, shapeValue, 0.0f, 0.0f, 0.0f);
    const auto unisonSumGain = unisonGain (numUnison);
    const auto halvesPerVoice = numUnison / doubleLanes;
    static_assert (maxLanes <= WaveRun::capacity, "a flush fits one run");
    ListedVoices listed;
    WaveRun run;
    float shaped[maxLanes + floatLanes];

    const auto flush = [&]
    {
        const auto numHalves = listed.count * halvesPerVoice;
        addListedHalves<wave, region> (run, voices, listed, numUnison, numHalves, common.m, common.foldD);
        run.shape<wave, region> ((numHalves + 1) / 2 * floatLanes, common.m, common.foldD, common.driveKeep, common.driveBend, shaped);

        for (int v = 0; v < listed.count; ++v)
            out[listed.voice[v]] = unisonSum (shaped + v * numUnison, numUnison, unisonSumGain);

        listed.count = 0;
    };

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voices[v];

        if (renderedAlone (voice, numUnison, waveIndex, shapeValue, limit, out[v]))
            continue;

        if ((listed.count + 1) * numUnison > maxLanes)
            flush();

        listed.add<region> (v, voiceTermsOf<wave, region> (voice, shapeValue));
    }

    flush();
}

// One voice's unison voices appended to the gathered lanes.
template <int wave, unfaded::ShapeRegion region>
HALVANE_INLINE void gatherVoice (Lanes& lanes, const OscillatorVoice& voice, const VoiceTerms& terms, int numUnison) noexcept
{
    auto width = terms.pulseWidth;

    for (int j = 0; j < numUnison; ++j)
    {
        const auto l = lanes.count++;

        if constexpr (wave == 4)
        {
            // The width moves once per unison voice, each lane seeing the width after its own step.
            auto& pw = *voice.pulseWidth;
            pw += (voice.pulseTarget - pw) * 0.0025f;
            width = pw;
        }

        lanes.phase[l] = voice.phases[j];
        lanes.increment[l] = voice.increments[j];
        lanes.home[l] = voice.phases + j;
        lanes.waveGain[l] = terms.waveGain;
        lanes.pulseWidth[l] = width;

        for (int k = 0; k < numTerms<region>; ++k)
            lanes.term[k][l] = terms.term[k];
    }
}

// Any unison count, through lanes gathered from every voice; the pulse wave's width moves from one unison
// voice to the next, so it always comes this way.
template <int wave, unfaded::ShapeRegion region>
void renderVoicesInGatheredLanes (const OscillatorVoice* voices, int numVoices, int numUnison, int waveIndex, float shapeValue,
                                  double limit, float* out) noexcept
{
    Lanes lanes;
    int batched[capacity];
    int numBatched = 0;

    const unfaded::ShaperTerms common (region, shapeValue, 0.0f, 0.0f, 0.0f);
    const auto unisonSumGain = unisonGain (numUnison);

    const auto flush = [&]
    {
        if (lanes.count == 0)
            return;

        renderLanes<wave, region> (lanes, common.m, common.foldD, common.driveKeep, common.driveBend);

        for (int l = 0; l < lanes.count; ++l)
            *lanes.home[l] = lanes.phase[l];

        for (int b = 0; b < numBatched; ++b)
            out[batched[b]] = unisonSum (lanes.out + b * numUnison, numUnison, unisonSumGain);

        lanes.count = 0;
        numBatched = 0;
    };

    for (int v = 0; v < numVoices; ++v)
    {
        const auto& voice = voices[v];

        if (renderedAlone (voice, numUnison, waveIndex, shapeValue, limit, out[v]))
            continue;

        const auto terms = voiceTermsOf<wave, region> (voice, shapeValue);

        if (lanes.count + numUnison > capacity)
            flush();

        gatherVoice<wave, region> (lanes, voice, terms, numUnison);
        batched[numBatched++] = v;
    }

    flush();
}

template <int wave, unfaded::ShapeRegion region>
void renderVoices (const OscillatorVoice* voices, int numVoices, int numUnison, int waveIndex, float shapeValue, double limit,
                   float* out) noexcept
{
    if (wave != 4 && numUnison % floatLanes == 0)
        renderVoicesInGroups<wave, region> (voices, numVoices, numUnison, waveIndex, shapeValue, limit, out);
    else if (wave != 4 && numUnison % doubleLanes == 0)
        renderVoicesInHalves<wave, region> (voices, numVoices, numUnison, waveIndex, shapeValue, limit, out);
    else
        renderVoicesInGatheredLanes<wave, region> (voices, numVoices, numUnison, waveIndex, shapeValue, limit, out);
}

template <int wave>
void renderVoicesForWave (unfaded::ShapeRegion region, const OscillatorVoice* voices, int numVoices, int numUnison, int waveIndex,
                          float shapeValue, double limit, float* out) noexcept
{
    using unfaded::ShapeRegion;

    switch (region)
    {
        case ShapeRegion::neutral:
            renderVoices<wave, ShapeRegion::neutral> (voices, numVoices, numUnison, waveIndex, shapeValue, limit, out);
            return;
        case ShapeRegion::fold:
            renderVoices<wave, ShapeRegion::fold> (voices, numVoices, numUnison, waveIndex, shapeValue, limit, out);
            return;
        case ShapeRegion::drive:
        default: renderVoices<wave, ShapeRegion::drive> (voices, numVoices, numUnison, waveIndex, shapeValue, limit, out); return;
    }
}
} // namespace batch

// Each voice's renderUnisonOscillatorPlain result in out[v], for voices that share wave, shape and a
// unison count of 1 to 16, in this form's lanes.
inline void renderOscillatorVoicesInLanes (const OscillatorVoice* voices, int numVoices, int numUnison, int wave, float shape,
                                           float* out) noexcept
{
    const auto limit = wave > 4 ? unfaded::maxBlendIncrement : unfaded::maxIncrement;
    const auto region = unfaded::shapeRegionOf (shape);

    switch (wave < 0 ? 0 : (wave > 4 ? 5 : wave))
    {
        case 0: batch::renderVoicesForWave<0> (region, voices, numVoices, numUnison, wave, shape, limit, out); return;
        case 1: batch::renderVoicesForWave<1> (region, voices, numVoices, numUnison, wave, shape, limit, out); return;
        case 2: batch::renderVoicesForWave<2> (region, voices, numVoices, numUnison, wave, shape, limit, out); return;
        case 3: batch::renderVoicesForWave<3> (region, voices, numVoices, numUnison, wave, shape, limit, out); return;
        case 4: batch::renderVoicesForWave<4> (region, voices, numVoices, numUnison, wave, shape, limit, out); return;
        default: batch::renderVoicesForWave<5> (region, voices, numVoices, numUnison, wave, shape, limit, out); return;
    }
}

#if ! HALVANE_VOICE_AVX2
// The same in the widest lanes this machine runs: AVX2 where the CPU has it, else this form.
inline void renderOscillatorVoices (const OscillatorVoice* voices, int numVoices, int numUnison, int wave, float shape, float* out) noexcept
{
 #if HALVANE_VOICE_SSE2
    if (cpu::hasAvx2())
    {
        renderOscillatorVoicesAvx2 (voices, numVoices, numUnison, wave, shape, out);
        return;
    }
 #endif

    renderOscillatorVoicesInLanes (voices, numVoices, numUnison, wave, shape, out);
}
#endif
} // namespace HALVANE_VOICE_LANES
} // namespace halvane::kernels
