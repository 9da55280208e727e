#include "processor/VoiceOscillatorBatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

// The engine's fast forms must give the plain forms' results bit for bit: same value, same sign of zero,
// same NaN-ness. These tests drive both over the edges where a shortcut could differ (increments at the
// fade limits, shapes at the neutral band, phases outside one turn, every wave index).

using namespace halvane::kernels;

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

std::uint64_t bitsOf (double x)
{
    std::uint64_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

// Bit patterns, with every NaN counted as one value (the scalar code's NaN payloads depend on the
// compiler's operand order and carry no meaning).
template <typename T>
auto comparable (T x)
{
    return std::isnan (x) ? bitsOf (std::numeric_limits<T>::quiet_NaN()) : bitsOf (x);
}

// Increments around every limit the fast path tests, in radians per sample.
const std::vector<double>& testIncrements()
{
    static const std::vector<double> increments = {
        0.0, -0.01, 1.0e-9, 0.0005, 0.013, 0.05, 0.15, 0.16, std::nextafter (0.16, 1.0), 0.2, 2.24 / 14.0,
        std::nextafter (2.24 / 14.0, 1.0), 0.31, 2.24 / 7.0, std::nextafter (2.24 / 7.0, 1.0), 0.33, 0.5, 1.2,
        2.26, 2.3, 0.9 * pi, 3.5, 7.0,
    };
    return increments;
}
} // namespace

TEST (FastKernels, PartialFadesMatchTheDividedForm)
{
    for (const auto increment : testIncrements())
        for (int n = 1; n <= 14; ++n)
        {
            const auto plain = increment > 0.0 ? nyquistFade ((float) ((double) n * increment / pi)) : 1.0f;
            EXPECT_EQ (bitsOf (partialFade (n, increment)), bitsOf (plain)) << n << " x " << increment;
        }
}

TEST (FastKernels, UnisonOscillatorMatchesThePlainFormBitForBit)
{
    const float shapes[] = { 0.0f, 0.2f, 0.4994f, 0.4995f, 0.5f, 0.5005f, 0.5006f, 0.8f, 1.0f, 1.4f, -0.3f };
    const int waves[] = { -2, 0, 1, 2, 3, 4, 5, 9 };
    const int unisonCounts[] = { 1, 3, 7, 16 };
    const float colours[][3] = { { 0.0f, 0.0f, 0.0f }, { 0.35f, 0.8f, 0.55f }, { 1.0f, 1.0f, 1.0f } };

    int compared = 0;

    for (const auto wave : waves)
        for (const auto shape : shapes)
            for (const auto n : unisonCounts)
                for (const auto& colour : colours)
                    for (const auto increment : testIncrements())
                    {
                        double fastPhases[16], plainPhases[16], increments[16];

                        for (int j = 0; j < 16; ++j)
                        {
                            // Phases in and out of one turn, negative ones and -0 included.
                            fastPhases[j] = plainPhases[j] = j == 0 ? -0.0 : (j % 5 == 4 ? -1.3 : 0.731 * j);
                            increments[j] = increment * (1.0 + 0.01 * j);
                        }

                        if (increment > 0.0 && n > 1)
                            increments[n - 1] = increment;   // the last voice exactly at the tested value

                        float fastWidth = 0.31f, plainWidth = 0.31f;

                        for (int step = 0; step < 24; ++step)
                        {
                            const auto target = step < 12 ? 0.9f : 0.02f;
                            const auto fast = renderUnisonOscillator (fastPhases, increments, n, wave, shape, colour[0],
                                                                      colour[1], colour[2], fastWidth, target);
                            const auto plain = renderUnisonOscillatorPlain (plainPhases, increments, n, wave, shape,
                                                                            colour[0], colour[1], colour[2], plainWidth,
                                                                            target);
                            ASSERT_EQ (comparable (fast), comparable (plain))
                                << "wave " << wave << " shape " << shape << " unison " << n << " increment " << increment
                                << " step " << step;
                            ASSERT_EQ (comparable (fastWidth), comparable (plainWidth));

                            for (int j = 0; j < 16; ++j)
                                ASSERT_EQ (comparable (fastPhases[j]), comparable (plainPhases[j])) << j;

                            ++compared;
                        }
                    }

    EXPECT_GT (compared, 10000);
}

TEST (FastKernels, VoicesRenderedTogetherMatchEachVoiceAlone)
{
    // Up to 32 voices of up to 16 unison voices: more lanes than one pass holds, voices with an increment
    // past the unfaded limit among the others, every wave and shape region, colours and targets per voice.
    constexpr int maxVoices = 32;
    const float shapes[] = { 0.1f, 0.5f, 0.5004f, 0.93f };
    const int waves[] = { -1, 0, 1, 2, 3, 4, 5, 7 };

    for (const auto wave : waves)
        for (const auto shape : shapes)
            for (const auto n : { 1, 2, 5, 16 })
                for (const auto numVoices : { 1, 3, 32 })
                {
                    double batchPhases[maxVoices][16], plainPhases[maxVoices][16], increments[maxVoices][16];
                    float batchWidths[maxVoices], plainWidths[maxVoices];
                    halvane::kernels::OscillatorVoice voices[maxVoices];

                    for (int v = 0; v < numVoices; ++v)
                    {
                        for (int j = 0; j < 16; ++j)
                        {
                            batchPhases[v][j] = plainPhases[v][j] = std::fmod (0.37 * (v + 1) * (j + 2), 7.5) - 0.6;
                            // Voice 2 of each group of seven plays high enough to need its fades.
                            increments[v][j] = (v % 7 == 2 ? 0.45 : 0.004 + 0.0093 * v) * (1.0 + 0.003 * j);
                        }

                        batchWidths[v] = plainWidths[v] = 0.2f + 0.02f * v;
                        voices[v] = { batchPhases[v], increments[v], 0.03f * v, 1.0f - 0.03f * v, 0.5f + 0.015f * v,
                                      &batchWidths[v], 0.95f - 0.025f * v };
                    }

                    for (int step = 0; step < 6; ++step)
                    {
                        float batched[maxVoices];
                        renderOscillatorVoices (voices, numVoices, n, wave, shape, batched);

                        for (int v = 0; v < numVoices; ++v)
                        {
                            const auto& in = voices[v];
                            const auto plain = renderUnisonOscillatorPlain (plainPhases[v], increments[v], n, wave, shape,
                                                                            in.tone, in.body, in.edge, plainWidths[v],
                                                                            in.pulseTarget);
                            ASSERT_EQ (comparable (batched[v]), comparable (plain))
                                << "wave " << wave << " shape " << shape << " unison " << n << " voices " << numVoices
                                << " voice " << v << " step " << step;
                            ASSERT_EQ (comparable (batchWidths[v]), comparable (plainWidths[v]));

                            for (int j = 0; j < 16; ++j)
                                ASSERT_EQ (comparable (batchPhases[v][j]), comparable (plainPhases[v][j])) << v << " " << j;
                        }
                    }
                }
}

TEST (FastKernels, VectorFloorAndConversionMatchTheScalarOnes)
{
    using namespace halvane::simd;
    const double values[] = { 0.0, -0.0, 0.5, -0.5, 0.49999999999999994, 1.0, -1.0, 1.5, -1.5, 2147483646.5, -2147483646.5,
                              2147483647.0, -2147483648.5, 3.0e9, -3.0e9, 1.0e300, -1.0e-300, 1.0e-300,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(), 0.999999999999, -0.999999999999 };

    for (const auto a : values)
        for (const auto b : values)
        {
            double lanes[2] = { a, b }, floors[2];
            store (floors, floor (load (lanes)));
            EXPECT_EQ (comparable (floors[0]), comparable (std::floor (a))) << a;
            EXPECT_EQ (comparable (floors[1]), comparable (std::floor (b))) << b;

            float converted[4];
            store (converted, toFloat (load (lanes), load (lanes)));
            EXPECT_EQ (comparable (converted[0]), comparable ((float) a)) << a;
            EXPECT_EQ (comparable (converted[3]), comparable ((float) b)) << b;
        }
}
