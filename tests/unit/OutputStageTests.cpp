/*
 * Checks the last stage before the output: it cleans the first two channels, applies a smoothed
 * gain taken from the output position, and feeds a level meter. A stage is first given its
 * starting gain by prepare(); each process() call then moves that gain part of the way to the
 * current target and updates the meter. The tests change the position through an atomic, as a
 * parameter would, and compare the samples and the meter with values worked out by hand.
 */
#include "processor/plugin/OutputStage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

namespace
{
constexpr double rate = 48000.0;
} // namespace

TEST (OutputStage, SanitisesAppliesTheGainRampAndMeters)
{
    std::atomic<float> output { 1.0f };
    halvane::OutputStage stage;
    stage.prepare (&output); // gain set outright, no ramp
    // Position 1 is +3 dB, and 10^(3/20) is about 1.4125.
    const auto gain = std::pow (10.0f, 0.15f);
    EXPECT_NEAR (stage.getGainInUse(), gain, 1.0e-5f);

    juce::AudioBuffer<float> buffer (3, 8);
    buffer.clear();
    const float input[] = { 10.0f,
                            -10.0f,
                            std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            0.5f,
                            -3.99f,
                            0.0f };
    for (int i = 0; i < 8; ++i)
        for (int ch = 0; ch < 3; ++ch)
            buffer.setSample (ch, i, input[i]);

    stage.process (buffer, &output, rate);

    // Finite samples are clamped to -4..4, while NaN and both infinities become 0 instead of the
    // limit. The gain comes after the clamp, so the output can reach about 5.65.
    const float expected[] = { 4.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.5f, -3.99f, 0.0f };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (buffer.getSample (0, i), expected[i] * gain, 1.0e-4f) << i;
        EXPECT_NEAR (buffer.getSample (1, i), expected[i] * gain, 1.0e-4f) << i;
    }

    // A third channel is not sanitised, but still gets the gain.
    EXPECT_NEAR (buffer.getSample (2, 0), 10.0f * gain, 1.0e-3f);
    EXPECT_TRUE (std::isnan (buffer.getSample (2, 2)));

    // NaN would fail both comparisons, so the NaN left in the third channel has not reached the
    // meter.
    EXPECT_GT (stage.getActivity(), 0.0f);
    EXPECT_LE (stage.getActivity(), 1.0f);
}

TEST (OutputStage, GainTargetsOfTheOutputPosition)
{
    struct Case
    {
        float position;
        float decibels; // NaN for silence
    };

    const auto silence = std::numeric_limits<float>::quiet_NaN();

    // The position maps to position * 39 - 36 dB, so 0.5 gives -16.5. Positions above 1 count as
    // 1. At or very near 0 the result is true silence, not -36 dB, and NaN falls back to the same
    // -3 dB as a missing parameter.
    for (const auto c :
         { Case { 1.0f, 3.0f }, Case { 36.0f / 39.0f, 0.0f }, Case { 0.5f, -16.5f }, Case { 2.0f, 3.0f }, Case { 0.000001f, silence },
           Case { 0.0f, silence }, Case { -1.0f, silence }, Case { std::numeric_limits<float>::quiet_NaN(), -3.0f } })
    {
        std::atomic<float> output { c.position };
        const auto target = halvane::OutputStage::gainTarget (&output);

        // Silence is compared as a plain gain, since the logarithm of 0 is not finite.
        if (std::isnan (c.decibels))
            EXPECT_EQ (target, 0.0f) << c.position;
        else
            EXPECT_NEAR (20.0f * std::log10 (target), c.decibels, 1.0e-4f) << c.position;
    }

    EXPECT_NEAR (20.0f * std::log10 (halvane::OutputStage::gainTarget (nullptr)), -3.0f, 1.0e-4f) << "no parameter";
}

TEST (OutputStage, GainRampsTowardTheTargetOncePerBlock)
{
    std::atomic<float> output { 33.0f / 39.0f };
    halvane::OutputStage stage;
    stage.prepare (&output);
    const auto startGain = stage.getGainInUse();

    output = 0.0f;

    juce::AudioBuffer<float> buffer (2, 480);
    // With every sample at 1, the output shows the gain curve itself.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 480);

    stage.process (buffer, &output, rate);

    // A block of 480 samples with a 30 ms time constant gives 1 - exp(-1/3), about 0.283, which
    // the limit cuts to 0.18. The gain thus goes from about 0.708 to 0.580 across the block, with
    // sample 240 halfway between.
    const auto c = std::min (0.18f, 1.0f - std::exp (-480.0f / (0.03f * 48000.0f)));
    const auto newGain = startGain * (1.0f - c);
    EXPECT_NEAR (stage.getGainInUse(), newGain, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, 0), startGain, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, 240), startGain + 240.0f * (newGain - startGain) / 480.0f, 1.0e-5f);

    // Mute decays geometrically, by 1 - c per block, with c clamped to 0.002..0.18.
    float gain = stage.getGainInUse();
    for (int block = 0; block < 5; ++block)
    {
        stage.process (buffer, &output, rate);
        gain *= 1.0f - c;
        EXPECT_NEAR (stage.getGainInUse(), gain, 1.0e-5f);
    }

    juce::AudioBuffer<float> empty (2, 0);
    const auto before = stage.getGainInUse();
    stage.process (empty, &output, rate);
    // No samples would give a step of 0, but the lower limit of 0.002 still moves the gain.
    EXPECT_NEAR (stage.getGainInUse(), before * (1.0f - 0.002f), 1.0e-7f) << "zero-length block";
}

TEST (OutputStage, MeterSettlesAtThreeTimesTheRms)
{
    std::atomic<float> output { 36.0f / 39.0f }; // 0 dB
    halvane::OutputStage stage;
    stage.prepare (&output);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto amplitude = 0.2f * std::sqrt (2.0f); // RMS 0.2 before the gain

    for (int block = 0; block < 300; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The sample count runs on across blocks, so the sine has no jumps. One cycle is 100
            // samples and a block is 512, so the level varies slightly from block to block, within
            // the tolerance.
            const auto x = amplitude * std::sin (juce::MathConstants<float>::twoPi * 480.0f * (float) (block * 512 + i) / 48000.0f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }

        stage.process (buffer, &output, rate);
    }

    EXPECT_NEAR (stage.getActivity(), 0.6f, 0.01f);
}

// After sound, silent blocks bring the meter to exactly 0, with denormals flushed (as in the audio callback)
// or not, and it stays there; a faint but not silent output still shows.
TEST (OutputStage, MeterLandsOnZeroInSilence)
{
    for (const bool flushDenormals : { true, false })
    {
        SCOPED_TRACE (flushDenormals ? "denormals flushed" : "denormals kept");
        // Held by pointer so that the setting lasts for the whole iteration, not just the if, and
        // is restored at its end.
        std::unique_ptr<juce::ScopedNoDenormals> noDenormals;

        if (flushDenormals)
            noDenormals = std::make_unique<juce::ScopedNoDenormals>();

        std::atomic<float> output { 36.0f / 39.0f };
        halvane::OutputStage stage;
        stage.prepare (&output);
        juce::AudioBuffer<float> buffer (2, 512);

        // Alternating signs give an RMS equal to the level, so the meter heads for three times
        // that: 0.9 for 0.3.
        const auto play = [&] (float level, int blocks)
        {
            for (int block = 0; block < blocks; ++block)
            {
                for (int i = 0; i < 512; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        buffer.setSample (ch, i, (i % 2 == 0 ? level : -level));

                stage.process (buffer, &output, rate);
            }
        };

        play (0.3f, 100);
        ASSERT_GT (stage.getActivity(), 0.5f);

        play (0.0f, 3000);
        // Exact equality is meant: a tiny leftover value would fail.
        EXPECT_EQ (stage.getActivity(), 0.0f);

        play (1.0e-7f, 400);
        // Whatever brings the meter to zero must not swallow this level.
        EXPECT_NEAR (stage.getActivity(), 3.0e-7f, 1.0e-8f);

        play (0.0f, 300);
        EXPECT_EQ (stage.getActivity(), 0.0f);
    }
}
