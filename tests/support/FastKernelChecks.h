#pragma once

// Checks shared by the builds of the batched kernels: the SSE2 and AVX2 forms (FastKernelTests.cpp) and the
// portable form (FastKernelPortableTests.cpp). Internal linkage, so each test file gets its own copy
// built against its own form.

#include "processor/engine/kernels/VoiceOscillatorBatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace halvane::test
{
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

using RenderOscillatorVoices = void (*) (const halvane::kernels::OscillatorVoice*, int, int, int, float, float*) noexcept;

// The lanes under test: this file's form by default.
void checkVoicesRenderedTogetherMatchEachVoiceAlone (RenderOscillatorVoices render = halvane::kernels::renderOscillatorVoicesInLanes)
{
    // Up to 32 voices of up to 16 unison voices: more lanes than one pass holds, voices with an increment
    // past the unfaded limit among the others, every wave and shape region, colours and targets per voice;
    // unison counts that fill whole groups of four or eight lanes run straight from the voices' arrays.
    constexpr int maxVoices = 32;
    const float shapes[] = { 0.1f, 0.5f, 0.5004f, 0.93f };
    const int waves[] = { -1, 0, 1, 2, 3, 4, 5, 7 };

    for (const auto wave : waves)
        for (const auto shape : shapes)
            for (const auto n : { 1, 2, 4, 5, 8, 12, 16 })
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
                        voices[v] = { batchPhases[v],    increments[v],   0.03f * v,         1.0f - 0.03f * v,
                                      0.5f + 0.015f * v, &batchWidths[v], 0.95f - 0.025f * v };
                    }

                    for (int step = 0; step < 6; ++step)
                    {
                        float batched[maxVoices];
                        render (voices, numVoices, n, wave, shape, batched);

                        for (int v = 0; v < numVoices; ++v)
                        {
                            const auto& in = voices[v];
                            const auto plain = halvane::kernels::renderUnisonOscillatorPlain (
                                plainPhases[v], increments[v], n, wave, shape, in.tone, in.body, in.edge, plainWidths[v], in.pulseTarget);
                            ASSERT_EQ (comparable (batched[v]), comparable (plain))
                                << "wave " << wave << " shape " << shape << " unison " << n << " voices " << numVoices << " voice " << v
                                << " step " << step;
                            ASSERT_EQ (comparable (batchWidths[v]), comparable (plainWidths[v]));

                            for (int j = 0; j < 16; ++j)
                                ASSERT_EQ (comparable (batchPhases[v][j]), comparable (plainPhases[v][j])) << v << " " << j;
                        }
                    }
                }
}

void checkVectorFloorAndConversion()
{
    using namespace halvane::simd;
    const double values[] = { 0.0,
                              -0.0,
                              0.5,
                              -0.5,
                              0.49999999999999994,
                              1.0,
                              -1.0,
                              1.5,
                              -1.5,
                              2147483646.5,
                              -2147483646.5,
                              2147483647.0,
                              -2147483648.5,
                              3.0e9,
                              -3.0e9,
                              1.0e300,
                              -1.0e-300,
                              1.0e-300,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN(),
                              0.999999999999,
                              -0.999999999999 };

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
} // namespace
} // namespace halvane::test
