#include "processor/engine/kernels/VoiceKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace halvane::kernels;

namespace
{
struct WaveCase
{
    const char* what;
    float actual;
    float expected;
    float tolerance;
};

void expectCases (std::initializer_list<WaveCase> cases)
{
    for (const auto& c : cases)
        EXPECT_NEAR (c.actual, c.expected, c.tolerance) << c.what;
}
} // namespace

TEST (Waveforms, ReferenceValues)
{
    const auto nyquist = [] (double fractionOfNyquist) { return fractionOfNyquist * pi; };

    expectCases ({
        { "S(0)", fastSine (0.0), 0.0f, 1.0e-7f },
        { "S(pi/2)", fastSine (halfPi), 1.0f, 1.0e-6f },
        { "S(pi)", fastSine (pi), 0.0f, 1.0e-6f },
        { "S(3pi/2)", fastSine (3.0 * halfPi), -1.0f, 1.0e-6f },
        { "S(-pi/2)", fastSine (-halfPi), -1.0f, 1.0e-6f },
        { "C(0)", fastCosine (0.0), 1.0f, 1.0e-6f },
        { "g(0.5)", nyquistFade (0.5f), 1.0f, 0.0f },
        { "g(0.72)", nyquistFade (0.72f), 1.0f, 0.0f },
        { "g(0.8)", nyquistFade (0.8f), 0.7742f, 0.0001f },
        { "g(0.85)", nyquistFade (0.85f), 0.5f, 0.0001f },
        { "g(0.98)", nyquistFade (0.98f), 0.0f, 0.0f },
        { "g(1.5)", nyquistFade (1.5f), 0.0f, 0.0f },
        { "tanh(4)", fastTanh (4.0f), 1.0f, 0.0f },
        { "tanh(-9)", fastTanh (-9.0f), -1.0f, 0.0f },
        { "tanh(1)", fastTanh (1.0f), (float) std::tanh (1.0), 0.0001f },
        { "triangle(0, 0)", bandLimitedTriangle (0.0, 0.0), -0.9496f, 0.0001f },
        { "triangle(pi, 0)", bandLimitedTriangle (pi, 0.0), 0.9496f, 0.0001f },
        { "soft saw(pi/2, 0)", bandLimitedSoftSaw (halfPi, 0.0), 0.52666667f, 1.0e-6f },
        { "pulse high half", bandLimitedPulse (halfPi, 0.5f, 0.001), 0.92f, 1.0e-6f },
        { "pulse low half", bandLimitedPulse (3.0 * halfPi, 0.5f, 0.001), -0.92f, 1.0e-6f },
        // An edge is smoothed to its midpoint exactly on the edge.
        { "pulse rising edge", bandLimitedPulse (0.0, 0.5f, 0.01), 0.0f, 1.0e-6f },
        // The same edges with a negative increment are not faded: only the fade separates the two.
        { "pulse at 0.8 Nyquist", bandLimitedPulse (halfPi, 0.5f, nyquist (0.8)), bandLimitedPulse (halfPi, 0.5f, -nyquist (0.8)) * 0.7742f,
          0.0002f },
        { "pulse at 0.98 Nyquist", bandLimitedPulse (halfPi, 0.5f, nyquist (0.98)), 0.0f, 0.0f },
        { "pulse above Nyquist", bandLimitedPulse (halfPi, 0.5f, nyquist (1.5)), 0.0f, 0.0f },
        { "shaper limits 3", applyOscillatorShapeCharacter (3.0f, 0.3, 0.01, 0.5f, 0.5f, 0.5f, 0.5f), 1.1856304f, 1.0e-6f },
        { "shaper limits -3", applyOscillatorShapeCharacter (-3.0f, 0.3, 0.01, 0.5f, 0.5f, 0.5f, 0.5f), -1.1856304f, 1.0e-6f },
        { "sine type", waveByType (0, halfPi, 0.3f, 0.3f, 0.3f, 0.0), 1.0f, 1.0e-6f },
        { "soft saw type", waveByType (1, halfPi, 1.0f, 0.0f, 0.0f, 0.0), 0.52666667f * 1.1f, 1.0e-6f },
        { "triangle type", waveByType (2, 0.0, 0.0f, 1.0f, 0.0f, 0.0), -0.9496f * 1.04f, 0.0001f },
        { "pulse type", waveByType (3, 0.5, 0.0f, 0.0f, 1.0f, 0.001), 0.92f * 0.88f, 1.0e-6f },
    });
}

TEST (Waveforms, SineIsPeriodicAndCloseToTheTrueSine)
{
    for (double phase = -20.0; phase < 20.0; phase += 0.0137)
    {
        EXPECT_NEAR (fastSine (phase + twoPi), fastSine (phase), 2.0e-6f) << phase;
        EXPECT_NEAR (fastSine (phase), std::sin (phase), 0.0012) << phase;
    }
}

TEST (Waveforms, PulseWidthAndIncrementAreClamped)
{
    for (double phase = 0.0; phase < twoPi; phase += 0.01)
    {
        // Below 0.05 the width acts as 0.05, above 0.95 as 0.95.
        EXPECT_EQ (bandLimitedPulse (phase, 0.02f, 0.02), bandLimitedPulse (phase, 0.05f, 0.02)) << phase;
        EXPECT_EQ (bandLimitedPulse (phase, 1.3f, 0.02), bandLimitedPulse (phase, 0.95f, 0.02)) << phase;

        // A zero increment corrects the edges as the smallest increment does and fades nothing.
        EXPECT_FLOAT_EQ (bandLimitedPulse (phase, 0.3f, 0.0), bandLimitedPulse (phase, 0.3f, twoPi * 0.000001)) << phase;
    }
}

TEST (Waveforms, NyquistFadeSilencesHighPartials)
{
    // With the fundamental at 0.9 of Nyquist, the triangle's third to seventh harmonics are gone and
    // the fundamental itself is faded.
    const auto delta = 0.9 * pi;
    const auto faded = nyquistFade (0.9f);

    for (double phase = 0.0; phase < twoPi; phase += 0.05)
    {
        EXPECT_NEAR (bandLimitedTriangle (phase, delta), -0.81056947f * fastCosine (phase) * faded, 1.0e-5f) << phase;
        EXPECT_NEAR (bandLimitedSoftSaw (phase, delta), 0.58f * fastSine (phase) * faded, 1.0e-5f) << phase;
    }

    // Once the fundamental passes 0.98 of Nyquist every band-limited wave is silent.
    for (const auto type : { 0, 1, 2, 3, 4 })
        EXPECT_EQ (waveByType (type, 1.0, 0.5f, 0.5f, 0.5f, 0.99 * pi), 0.0f) << type;
}

TEST (Waveforms, ShaperAtTheCentrePassesTheSignalAndEveryShapeStaysLimited)
{
    for (float x = -0.98f; x <= 0.98f; x += 0.07f)
        EXPECT_EQ (applyOscillatorShapeCharacter (x, 1.0, 0.01, 0.5f, 0.9f, 0.1f, 0.4f), x) << x;

    for (float shape = 0.0f; shape <= 1.0f; shape += 0.125f)
        for (float x = -6.0f; x <= 6.0f; x += 0.5f)
            for (double phase = 0.0; phase < twoPi; phase += 0.7)
            {
                const auto y = applyOscillatorShapeCharacter (x, phase, 0.02, shape, 1.0f, 1.0f, 1.0f);
                EXPECT_TRUE (std::isfinite (y));
                EXPECT_LE (std::abs (y), 1.1856304f + 1.0e-6f) << shape << " " << x;
            }

    // When the fourth harmonic reaches the end of its fade, a bright shape leaves only the limiter.
    EXPECT_EQ (applyOscillatorShapeCharacter (0.4f, 1.0, 0.25 * pi, 1.0f, 1.0f, 1.0f, 1.0f), 0.4f);
}

TEST (Waveforms, UnisonSumIsScaledByTheSquareRootOfTheCount)
{
    double phases[4] = { 0.7, 0.7, 0.7, 0.7 };
    const double increments[4] = { 0.0, 0.0, 0.0, 0.0 };
    float width = 0.5f;

    double single[1] = { 0.7 };
    const double singleIncrement[1] = { 0.0 };
    const auto one = renderUnisonOscillator (single, singleIncrement, 1, 2, 0.5f, 0.4f, 0.4f, 0.4f, width, 0.5f);
    const auto four = renderUnisonOscillator (phases, increments, 4, 2, 0.5f, 0.4f, 0.4f, 0.4f, width, 0.5f);
    EXPECT_FLOAT_EQ (four, 2.0f * one);

    // Phases advance by their increment and wrap once at a full turn.
    double moving[2] = { 1.0, twoPi - 0.1 };
    const double steps[2] = { 0.5, 0.3 };
    renderUnisonOscillator (moving, steps, 2, 0, 0.5f, 0.0f, 0.0f, 0.0f, width, 0.5f);
    EXPECT_DOUBLE_EQ (moving[0], 1.5);
    EXPECT_NEAR (moving[1], 0.2, 1.0e-12);
}

TEST (Waveforms, PulseWidthGlidesOncePerUnisonVoice)
{
    double phases[3] = { 0.0, 1.0, 2.0 };
    const double increments[3] = { 0.01, 0.01, 0.01 };
    float width = 0.5f;
    renderUnisonOscillator (phases, increments, 3, 4, 0.5f, 0.0f, 0.0f, 0.0f, width, 0.9f);

    auto expected = 0.5f;
    for (int i = 0; i < 3; ++i)
        expected += (0.9f - expected) * 0.0025f;

    EXPECT_FLOAT_EQ (width, expected);
}

TEST (VoiceKernels, EnvelopeCurveFadeInAndDcBlocker)
{
    expectCases ({
        { "linear curve", shapeEnvelope (0.3f, 0.5f), 0.3f, 0.0f },
        { "curve 1 is x^0.25", shapeEnvelope (0.3f, 1.0f), std::pow (0.3f, 0.25f), 1.0e-6f },
        { "curve 0 is x^4", shapeEnvelope (0.3f, 0.0f), std::pow (0.3f, 4.0f), 1.0e-7f },
        { "curve keeps 0", shapeEnvelope (0.0f, 0.9f), 0.0f, 0.0f },
        { "curve keeps 1", shapeEnvelope (1.0f, 0.1f), 1.0f, 0.0f },
        { "velocity amount 0", velocityScale (0.0f, 0.2f), 1.0f, 0.0f },
        { "velocity amount 1", velocityScale (1.0f, 0.2f), 0.2f, 1.0e-7f },
        { "fade-in at start", fadeInGain (0.0), 0.0f, 0.0f },
        { "fade-in halfway", fadeInGain (0.009), 0.5f, 1.0e-6f },
        { "fade-in done", fadeInGain (0.018), 1.0f, 1.0e-6f },
        { "fade-in after", fadeInGain (0.5), 1.0f, 0.0f },
    });

    // A step into the DC blocker decays with its pole at 0.995.
    float in = 0.0f, out = 0.0f;
    EXPECT_FLOAT_EQ (blockDc (1.0f, in, out), 1.0f);

    float y = 0.0f;
    for (int n = 1; n <= 1000; ++n)
        y = blockDc (1.0f, in, out);

    EXPECT_NEAR (y, std::pow (0.995f, 1000.0f), 1.0e-4f);
}

TEST (VoiceKernels, NoiseGeneratorsNeverStickAtZero)
{
    // A zero xorshift state stays zero for ever; a reseed that lands on zero takes the fallback.
    std::uint32_t stuck = 0;
    EXPECT_EQ (xorshift32 (stuck), 0u);

    for (const auto fallback : { 610839777u, 324508639u, 0u })
    {
        auto state = nonZeroSeed (0u, fallback);
        EXPECT_NE (state, 0u);
        EXPECT_NE (xorshift32 (state), 0u);
    }

    EXPECT_EQ (nonZeroSeed (77u, 5u), 77u);

    // Uniform draws stay within -1..1 and are not constant.
    std::uint32_t state = 610839777u;
    float low = 1.0f, high = -1.0f;

    for (int i = 0; i < 10000; ++i)
    {
        const auto u = nextUniform (state);
        low = std::min (low, u);
        high = std::max (high, u);
    }

    EXPECT_GE (low, -1.0f);
    EXPECT_LE (high, 1.0f);
    EXPECT_LT (low, -0.99f);
    EXPECT_GT (high, 0.99f);
}

TEST (VoiceKernels, LadderStagesStayBoundedAndRecover)
{
    // An input of 100 enters the first stage as exactly 5 (and the stage limits that once more).
    {
        float stages[4] {};
        processLadder (stages, 1.0f, 0.0f, 100.0f, 1);
        EXPECT_EQ (ladderLimit (100.0f), 5.0f);
        EXPECT_EQ (stages[0], ladderLimit (5.0f));
    }

    // Slope 0 returns 0.96 times the second stage, slope 1 the fourth.
    {
        float a[4] { 0.1f, 0.2f, 0.3f, 0.4f };
        float b[4] { 0.1f, 0.2f, 0.3f, 0.4f };
        const auto y12 = processLadder (a, 0.3f, 0.5f, 0.7f, 0);
        const auto y24 = processLadder (b, 0.3f, 0.5f, 0.7f, 1);
        EXPECT_FLOAT_EQ (y12, 0.96f * a[1]);
        EXPECT_FLOAT_EQ (y24, 0.96f * b[3]);
        // Each stage hears the previous one a sample late.
        EXPECT_FLOAT_EQ (a[1], 0.2f + 0.3f * (0.1f - 0.2f));
    }

    // A NaN input yields 0 for that sample and leaves the stages finite.
    {
        float stages[4] {};
        EXPECT_EQ (processLadder (stages, 0.5f, 3.2f, std::numeric_limits<float>::quiet_NaN(), 0), 0.0f);

        for (const auto s : stages)
            EXPECT_TRUE (std::isfinite (s));
    }

    // Hard drive with full feedback keeps every stage within +-5.
    {
        float stages[4] {};

        for (int i = 0; i < 5000; ++i)
        {
            const auto x = (i % 7 < 3 ? 1.0e6f : -1.0e6f) * (float) (i % 5);
            const auto y = processLadder (stages, 0.99f, 3.2f, x, i % 2);
            EXPECT_LE (std::abs (y), 5.0f);

            for (const auto s : stages)
                ASSERT_LE (std::abs (s), 5.0f);
        }
    }

    EXPECT_EQ (ladderLimit (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (ladderLimit (12.5f), 5.0f);
    EXPECT_EQ (ladderLimit (-2.5f), -2.5f);
    EXPECT_NEAR (ladderCoefficient (19800.0f, 48000.0), ladderCoefficient (19500.0f, 48000.0), 0.0f);
}
