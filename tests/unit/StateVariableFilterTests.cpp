#include "processor/engine/StateVariableFilter.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>
#include <cstring>

// The voices' state-variable filter must give the JUCE 7 filter's samples bit for bit, or every render
// changes: both run side by side here through retuning, type changes, resets and new sample rates.

namespace
{
using Own = halvane::StateVariableFilter;
using Reference = juce::dsp::StateVariableTPTFilter<float>;

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

Reference::Type referenceType (Own::Type t)
{
    switch (t)
    {
        case Own::Type::bandpass: return Reference::Type::bandpass;
        case Own::Type::highpass: return Reference::Type::highpass;
        case Own::Type::lowpass:
        default: return Reference::Type::lowpass;
    }
}

// Loud noise with clicks, then silence so the state decays through the smallest values.
float input (int i, std::uint32_t& seed)
{
    if (i >= 700)
        return 0.0f;

    seed = seed * 1664525u + 1013904223u;
    const auto noise = (float) (seed >> 8) * (2.0f / 16777216.0f) - 1.0f;
    return (i % 97 == 0 ? 4.0f : 0.0f) + 0.8f * noise;
}

struct Case
{
    Own::Type type;
    double sampleRate;
    float cutoff, resonance;
};
} // namespace

TEST (StateVariableFilter, GivesTheJuceFiltersSamplesBitForBit)
{
    const Own::Type types[] = { Own::Type::lowpass, Own::Type::bandpass, Own::Type::highpass };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    // Down to the smallest resonance the voices allow, up past the largest; cutoffs up to the voices'
    // ceiling of 0.45 times the sample rate.
    const float resonances[] = { 0.01f, 0.2f, 0.70710678f, 1.65f, 2.35f, 7.0f };
    const float cutoffShares[] = { 0.0002f, 0.01f, 0.1f, 0.3f, 0.45f };

    for (auto type : types)
        for (auto rate : rates)
            for (auto resonance : resonances)
                for (auto share : cutoffShares)
                {
                    const Case c { type, rate, (float) (share * rate), resonance };
                    SCOPED_TRACE (::testing::Message() << "type " << (int) c.type << ", " << c.sampleRate << " Hz, cutoff " << c.cutoff
                                                       << ", resonance " << c.resonance);
                    Own own;
                    Reference reference;
                    own.prepare (c.sampleRate);
                    reference.prepare ({ c.sampleRate, 512, 1 });
                    own.setType (c.type);
                    reference.setType (referenceType (c.type));
                    own.setCutoffFrequency (c.cutoff);
                    reference.setCutoffFrequency (c.cutoff);
                    own.setResonance (c.resonance);
                    reference.setResonance (c.resonance);

                    std::uint32_t seed = 12345u;

                    for (int i = 0; i < 1400; ++i)
                    {
                        // Retuned while running, as the control tick does: the cutoff glides and the
                        // resonance steps.
                        if (i % 32 == 16)
                        {
                            const auto cutoff = std::min (c.cutoff * (1.0f + 0.003f * (float) (i % 160)), (float) (0.45 * c.sampleRate));
                            own.setCutoffFrequency (cutoff);
                            reference.setCutoffFrequency (cutoff);
                        }

                        if (i == 300)
                        {
                            own.setResonance (c.resonance * 0.5f);
                            reference.setResonance (c.resonance * 0.5f);
                        }

                        const auto x = input (i, seed);
                        ASSERT_EQ (bitsOf (own.processSample (x)), bitsOf (reference.processSample (0, x))) << "sample " << i;
                    }

                    EXPECT_EQ (own.getCutoffFrequency(), reference.getCutoffFrequency());
                    EXPECT_EQ (own.getResonance(), reference.getResonance());
                }
}

// What a voice does between notes: a new type on a running filter, a reset, a new sample rate with the old
// tuning kept; and a filter used with its default tuning. An unprepared JUCE filter starts from a state of 2
// (its channel vectors are brace-initialised); voices always prepare and reset theirs, so both start prepared.
TEST (StateVariableFilter, StaysEqualThroughTypeChangesResetsAndNewSampleRates)
{
    Own own;
    Reference reference;
    own.prepare (44100.0);
    reference.prepare ({ 44100.0, 512, 1 });
    std::uint32_t seed = 777u;
    int i = 0;

    const auto run = [&] (int samples)
    {
        for (int n = 0; n < samples; ++n, ++i)
        {
            const auto x = input (i % 600, seed);
            ASSERT_EQ (bitsOf (own.processSample (x)), bitsOf (reference.processSample (0, x))) << "sample " << i;
        }
    };

    run (200); // the default tuning

    own.prepare (48000.0);
    reference.prepare ({ 48000.0, 512, 1 });
    run (200);

    own.setType (Own::Type::highpass);
    reference.setType (Reference::Type::highpass);
    own.setCutoffFrequency (3100.0f);
    reference.setCutoffFrequency (3100.0f);
    run (150);

    own.setType (Own::Type::bandpass);
    reference.setType (Reference::Type::bandpass);
    run (150);

    own.reset();
    reference.reset();
    own.setResonance (0.05f);
    reference.setResonance (0.05f);
    run (300);

    own.prepare (96000.0);
    reference.prepare ({ 96000.0, 64, 1 });
    run (300);
    EXPECT_EQ (own.getType(), Own::Type::bandpass);
}
