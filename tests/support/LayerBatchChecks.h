#pragma once

// Checks shared by the two builds of the batched layers: the SSE2 form (LayerBatchTests.cpp) and the
// portable form (LayerBatchPortableTests.cpp). Internal linkage, so each test file gets its own copy
// built against its own form.
//
// The aura, glow and air layers rendered for many voices at once must give each voice the bits and the
// state its scalar routine gives it: output, phases, noise state and filter states, including voices whose
// layer is silent (state untouched), phases about to fold, and pitches high enough for the Nyquist fades.

#include "processor/engine/VoiceLayers.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace halvane::test
{
namespace
{
namespace layers = halvane::kernels::layers;

template <typename T>
auto bits (T x)
{
    if (std::isnan (x))
        x = std::numeric_limits<T>::quiet_NaN();

    std::conditional_t<sizeof (T) == 4, std::uint32_t, std::uint64_t> b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

std::vector<PadVoice> randomVoices (int count, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    std::vector<PadVoice> voices ((size_t) count);

    for (int n = 0; n < count; ++n)
    {
        auto& v = voices[(size_t) n];
        // From sub-bass to past the point where the aura's and glow's upper partials fade.
        v.currentFrequency = 20.0 * std::pow (2.0, 10.0 * unit (rng));
        v.auraPhaseA = unit (rng) * 6.28;
        v.auraPhaseB = unit (rng) * 6.28;
        v.glowPhase = unit (rng) * 6.28;
        // A few motion phases sit just under the fold limit.
        v.auraMotionPhase = n % 5 == 3 ? 628318.5 : unit (rng) * 100.0 - 50.0;
        v.windPhase = n % 7 == 1 ? -628318.0 : unit (rng) * 40.0;
        v.auraOffset = (float) (unit (rng) * 1.1 - 0.55);
        v.motionRateOffset = (float) (unit (rng) * 0.84 - 0.42);
        v.driftCurrent = (float) (unit (rng) * 2.0 - 1.0);
        v.phaseOffset = (float) (unit (rng) * 2.0 - 1.0);
        v.auraEnvelope = (float) unit (rng);
        v.airEnvelope = (float) unit (rng);
        v.windNoise = (float) (unit (rng) * 2.0 - 1.0);
        v.airFilterState[0] = (float) (unit (rng) * 0.4 - 0.2);
        v.airFilterState[1] = (float) (unit (rng) * 0.4 - 0.2);
        v.noiseState = (std::uint32_t) (rng() | 1u);
    }

    return voices;
}

void expectSameState (const PadVoice& batched, const PadVoice& plain, const std::string& where)
{
    EXPECT_EQ (bits (batched.auraPhaseA), bits (plain.auraPhaseA)) << where;
    EXPECT_EQ (bits (batched.auraPhaseB), bits (plain.auraPhaseB)) << where;
    EXPECT_EQ (bits (batched.auraMotionPhase), bits (plain.auraMotionPhase)) << where;
    EXPECT_EQ (bits (batched.glowPhase), bits (plain.glowPhase)) << where;
    EXPECT_EQ (batched.noiseState, plain.noiseState) << where;
    EXPECT_EQ (bits (batched.airFilterState[0]), bits (plain.airFilterState[0])) << where;
    EXPECT_EQ (bits (batched.airFilterState[1]), bits (plain.airFilterState[1])) << where;
}

struct Inputs
{
    const char* what;
    layers::LayerInputs values;
};

// Per-sample inputs: the usual range, silent amounts (and the edge at 0.0005), amounts past 1, and the
// ends of every clamp the routines apply.
const Inputs inputSets[] = {
    { "typical", { 0.4f, 0.3f, 0.55f, 0.6f, 0.2f, 0.5f, 0.36f, 0.3f, 0.4f } },
    { "silent", { 0.4f, 0.3f, 0.55f, 0.6f, 0.0f, 0.5f, 0.36f, 0.3f, 0.0f } },
    { "at threshold", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0005f } },
    // The aura's level depends on each voice's offset: here some voices sound and others stay silent.
    { "straddling", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.00083f } },
    { "negative", { 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.25f, 0.0f, -0.3f } },
    { "over full", { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.25f, 1.6f } },
    { "low ends", { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.25f, 0.02f } },
};

inline void checkLayerVoicesMatchTheirScalarRoutines()
{
    constexpr double sampleRate = 44100.0;

    for (int character = 0; character < 4; ++character)
        for (const auto& set : inputSets)
            for (const auto count : { 1, 3, 4, 6, 32 })
            {
                PresetData pad;
                pad.auraCharacter = character;
                pad.auraMorph = 0.3f + 0.2f * (float) character;
                pad.auraRate = character == 3 ? 10.0f : 0.4f; // 10 holds the motion rate at its ceiling
                pad.harmonicTilt = character == 1 ? 1.0f : 0.2f;
                pad.glowBloom = 0.7f;
                pad.airTextureColor = 0.9f;

                auto batched = randomVoices (count, (unsigned) (count * 10 + character));
                auto plain = batched;
                std::vector<PadVoice*> pointers;

                for (auto& v : batched)
                    pointers.push_back (&v);

                const auto& in = set.values;

                for (int step = 0; step < 8; ++step)
                {
                    float aura[32], glow[32], air[32];
                    layers::renderAuraVoices (pointers.data(), count, pad, in, sampleRate, aura);
                    layers::renderGlowVoices (pointers.data(), count, pad, in, sampleRate, glow);
                    layers::renderAirVoices (pointers.data(), count, pad, in, air);

                    for (int n = 0; n < count; ++n)
                    {
                        auto& v = plain[(size_t) n];
                        const auto where = std::string (set.what) + ", character " + std::to_string (character) + ", voices "
                                           + std::to_string (count) + ", voice " + std::to_string (n) + ", step " + std::to_string (step);
                        const auto a = renderHiddenWavetableAura (v, pad, sampleRate, in.halvane, in.drift, in.tone, in.air, in.glow,
                                                                  in.motion, in.driftMotion, in.amount);
                        const auto g = renderHiddenHarmonicGlow (v, pad, sampleRate, in.halvane, in.drift, in.tone, in.air, in.glow,
                                                                 in.motion, in.driftMotion, in.amount);
                        const auto t = renderAirTextureLayer (v, pad, in.halvane, in.tone, in.air, in.glow, in.motion, in.airSquared,
                                                              in.driftMotion, in.amount);
                        ASSERT_EQ (bits (aura[n]), bits (a)) << "aura, " << where;
                        ASSERT_EQ (bits (glow[n]), bits (g)) << "glow, " << where;
                        ASSERT_EQ (bits (air[n]), bits (t)) << "air, " << where;
                        expectSameState (batched[(size_t) n], v, where);
                    }
                }
            }
}
} // namespace
} // namespace halvane::test
