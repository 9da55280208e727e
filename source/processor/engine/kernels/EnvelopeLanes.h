#pragma once

// The values the envelopes' lane step (EnvelopeBatch.h) works on, and the entry point of its AVX2 form.
// Plain data: no lane code, so the AVX2 source file can take it in its baseline part.

#include "processor/engine/kernels/Envelope.h"

namespace halvane::kernels
{
// One lane per stepping envelope; lanes past `count` up to the next multiple of eight are idle.
struct EnvelopeLanes
{
    static constexpr int capacity = 32 * 9;

    int count = 0;
    // The stage as a float: 0 idle, 1 attack, 2 decay, 3 sustain, 4 release.
    float stage[capacity], level[capacity], attackRate[capacity], decayRate[capacity], releaseRate[capacity], sustain[capacity];
    float out[capacity];

    int padded() const noexcept { return (count + 7) & ~7; }

    void add (const Envelope& e) noexcept
    {
        const auto n = count++;
        stage[n] = (float) (int) e.stage;
        level[n] = e.level;
        attackRate[n] = e.attackRate;
        decayRate[n] = e.decayRate;
        releaseRate[n] = e.releaseRate;
        sustain[n] = e.settings.sustain;
    }

    // Idle lanes up to the padded count.
    void close() noexcept
    {
        for (int n = count; n < padded(); ++n)
            stage[n] = level[n] = attackRate[n] = decayRate[n] = releaseRate[n] = sustain[n] = 0.0f;
    }

    void takeBack (Envelope& e, int n) const noexcept
    {
        e.level = level[n];
        e.stage = (EnvelopeStage) (int) stage[n];
    }
};

// The AVX2 form of envelopes::stepEnvelopeLanes; call it only when avx2LanesAvailable().
void stepEnvelopeLanesAvx2 (EnvelopeLanes& e) noexcept;
} // namespace halvane::kernels
