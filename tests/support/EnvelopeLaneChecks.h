#pragma once

// Envelopes stepped in lanes against the same envelopes stepped one by one, for the SSE2, AVX2 and
// portable forms: each test file includes this after choosing its form.

#include "processor/engine/kernels/EnvelopeBatch.h"
#include "support/LaneBits.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvane::test
{
namespace
{
using EnvelopeLaneStep = void (*) (kernels::EnvelopeLanes&) noexcept;

// Envelope n's settings: short stages so every stage edge passes within the run, with zero times, a full
// and an empty sustain among them.
kernels::EnvelopeSettings laneCaseSettings (int n)
{
    const float attacks[] = { 0.002f, 0.0f, 0.0005f, 0.004f, 0.001f };
    const float decays[] = { 0.003f, 0.001f, 0.0f, 0.002f };
    const float sustains[] = { 0.6f, 0.0f, 1.0f, 0.35f, 0.9f, 0.1f };
    const float releases[] = { 0.004f, 0.0f, 0.002f, 0.006f, 0.001f };
    return { attacks[n % 5], decays[n % 4], sustains[n % 6], releases[n % 5] };
}

// Envelopes in different stages at every sample: staggered notes, releases, retriggers, settings changed
// mid-note, and a few envelopes left idle.
void checkEnvelopeLanesMatchTheScalarStep (EnvelopeLaneStep step)
{
    const int counts[] = { 1, 3, 4, 5, 8, 9, 13, 17, 31, 32, 33, 72, 100, 288 };
    const double rates[] = { 48000.0, 44100.0, 96000.0, 30011.0 };

    for (const auto count : counts)
    {
        std::vector<kernels::Envelope> reference ((size_t) count);

        for (int n = 0; n < count; ++n)
        {
            reference[(size_t) n].setSampleRate (rates[n % 4]);
            reference[(size_t) n].setParameters (laneCaseSettings (n));
        }

        auto stepped = reference;
        static kernels::EnvelopeLanes lanes;

        for (int i = 0; i < 1200; ++i)
        {
            for (int n = 0; n < count; ++n)
            {
                auto& e = stepped[(size_t) n];
                auto& r = reference[(size_t) n];
                const auto start = (n * 37) % 300;

                if (n % 11 == 10)
                    continue; // never started

                if (i == start || i == start + 500 + (n % 3) * 40)
                {
                    r.noteOn();
                    e.noteOn();
                }
                else if (i == start + 250 + (n % 7) * 20 || i == start + 800)
                {
                    r.noteOff();
                    e.noteOff();
                }
                else if (i == start + 120 + (n % 5) * 30)
                {
                    r.setParameters (laneCaseSettings (n + 1));
                    e.setParameters (laneCaseSettings (n + 1));
                }
            }

            lanes.count = 0;

            for (const auto& e : stepped)
                lanes.add (e);

            lanes.close();
            step (lanes);

            for (int n = 0; n < count; ++n)
            {
                lanes.takeBack (stepped[(size_t) n], n);
                const auto expected = reference[(size_t) n].getNextSample();

                ASSERT_EQ (laneBits (expected), laneBits (lanes.out[n])) << count << " envelopes, envelope " << n << ", sample " << i;
                ASSERT_EQ (laneBits (reference[(size_t) n].level), laneBits (stepped[(size_t) n].level))
                    << count << " envelopes, envelope " << n << ", sample " << i;
                ASSERT_EQ (reference[(size_t) n].stage, stepped[(size_t) n].stage)
                    << count << " envelopes, envelope " << n << ", sample " << i;
            }
        }
    }
}
} // namespace
} // namespace halvane::test
