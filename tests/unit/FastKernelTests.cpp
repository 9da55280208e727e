#include "support/FastKernelChecks.h"

// The engine's fast forms must give the plain forms' results bit for bit: same value, same sign of zero,
// same NaN-ness. These tests drive both over the edges where a shortcut could differ (increments at the
// fade limits, shapes at the neutral band, phases outside one turn, every wave index).

using namespace halvane::kernels;
using namespace halvane::test;

namespace
{
// Increments around every limit the fast path tests, in radians per sample.
const std::vector<double>& testIncrements()
{
    static const std::vector<double> increments = {
        0.0,    -0.01,       1.0e-9,
        0.0005, 0.013,       0.05,
        0.15,   0.16,        std::nextafter (0.16, 1.0),
        0.2,    2.24 / 14.0, std::nextafter (2.24 / 14.0, 1.0),
        0.31,   2.24 / 7.0,  std::nextafter (2.24 / 7.0, 1.0),
        0.33,   0.5,         1.2,
        2.26,   2.3,         0.9 * pi,
        3.5,    7.0,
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
                            increments[n - 1] = increment; // the last voice exactly at the tested value

                        float fastWidth = 0.31f, plainWidth = 0.31f;

                        for (int step = 0; step < 24; ++step)
                        {
                            const auto target = step < 12 ? 0.9f : 0.02f;
                            const auto fast = renderUnisonOscillator (fastPhases, increments, n, wave, shape, colour[0], colour[1],
                                                                      colour[2], fastWidth, target);
                            const auto plain = renderUnisonOscillatorPlain (plainPhases, increments, n, wave, shape, colour[0], colour[1],
                                                                            colour[2], plainWidth, target);
                            ASSERT_EQ (comparable (fast), comparable (plain)) << "wave " << wave << " shape " << shape << " unison " << n
                                                                              << " increment " << increment << " step " << step;
                            ASSERT_EQ (comparable (fastWidth), comparable (plainWidth));

                            for (int j = 0; j < 16; ++j)
                                ASSERT_EQ (comparable (fastPhases[j]), comparable (plainPhases[j])) << j;

                            ++compared;
                        }
                    }

    EXPECT_GT (compared, 10000);
}

TEST (FastKernels, VoicesRenderedTogetherMatchEachVoiceAlone) { checkVoicesRenderedTogetherMatchEachVoiceAlone(); }

// The eight-lane form, which the engine takes where the CPU has AVX2.
TEST (FastKernels, Avx2VoicesRenderedTogetherMatchEachVoiceAlone)
{
    if (! halvane::cpu::hasAvx2())
        GTEST_SKIP() << "this CPU has no AVX2";

    checkVoicesRenderedTogetherMatchEachVoiceAlone (renderOscillatorVoicesAvx2);
}

TEST (FastKernels, VectorFloorAndConversionMatchTheScalarOnes) { checkVectorFloorAndConversion(); }
