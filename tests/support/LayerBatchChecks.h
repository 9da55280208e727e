#pragma once

// Checks shared by the builds of the batched layers: the SSE2 and AVX2 forms (LayerBatchTests.cpp) and the
// portable form (LayerBatchPortableTests.cpp). Internal linkage, so each test file gets its own copy
// built against its own form.
//
// The aura, glow and air layers rendered for many voices at once must give each voice the bits and the
// state its scalar routine gives it: output, phases, noise state and filter states, including voices whose
// layer is silent (state untouched), phases about to fold, and pitches high enough for the Nyquist fades.

#include "processor/engine/VoiceLayers.h"
#include "processor/engine/VoiceSourceLayers.h"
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
    halvane::kernels::LayerInputs values;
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

// The layer lanes under test: this file's form by default.
struct LayerLanes
{
    decltype (&layers::renderAuraLanes) aura = layers::renderAuraLanes;
    decltype (&layers::renderGlowLanes) glow = layers::renderGlowLanes;
    decltype (&layers::renderAirLanes) air = layers::renderAirLanes;
};

inline void checkLayerVoicesMatchTheirScalarRoutines (LayerLanes lanes = {})
{
    constexpr double sampleRate = 44100.0;

    for (int character = 0; character < 4; ++character)
        for (const auto& set : inputSets)
            for (const auto count : { 1, 3, 4, 6, 9, 13, 32 })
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
                    // As the engine runs them: gathered once, aura, glow, air, written back.
                    float aura[32], glow[32], air[32];
                    halvane::kernels::LayerVoices lanesOfVoices;
                    layers::gather (pointers.data(), count, lanesOfVoices);
                    const auto settings = halvane::kernels::LayerSettings::of (pad);
                    lanes.aura (lanesOfVoices, settings, in, sampleRate, aura);
                    lanes.glow (lanesOfVoices, settings, in, sampleRate, glow);
                    lanes.air (lanesOfVoices, settings, in, air);
                    layers::scatter (lanesOfVoices, pointers.data(), true, true, true);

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

// The sub, shimmer and texture lanes against their scalar forms, voice by voice: every sub shape region
// (sine below the middle, saw above), both shimmer colours, pitches from sub-bass to past the Nyquist fades
// (the shimmer plays two to three times the note) beside voices whose increment is zero or negative, phases
// far from the first turn, and short groups.
struct SourceLayerLanes
{
    decltype (&layers::renderSubLanes) sub = layers::renderSubLanes;
    decltype (&layers::renderShimmerLanes) shimmer = layers::renderShimmerLanes;
    decltype (&layers::renderTextureLanes) texture = layers::renderTextureLanes;
};

// The lanes under test: this file's form by default.
inline void checkSourceLayerLanesMatchTheirScalarForms (SourceLayerLanes lanes = {})
{
    struct Case
    {
        const char* what;
        float subShape, shimmerColour, textureColour;
    };

    const Case cases[] = {
        { "sine sub, dark shimmer", -0.6f, -0.5f, 0.1f },
        { "plain sub, neutral shimmer", 0.0f, 0.0f, 0.5f },
        { "saw sub, bright shimmer", 0.7f, 0.8f, 0.95f },
        { "full saw sub, full shimmer", 1.0f, 1.0f, 0.0f },
    };
    constexpr double sampleRate = 44100.0;

    for (const auto& c : cases)
        for (const auto count : { 1, 3, 4, 6, 32 })
        {
            PresetData pad;
            pad.subFollow = 0.8f;
            pad.textureColor = c.textureColour;
            pad.textureMotion = 0.6f;

            RenderSegment g;
            g.subShapeBipolar = c.subShape;
            g.shimmerColourBipolar = c.shimmerColour;
            g.textureColourBipolar = 2.0f * c.textureColour - 1.0f;
            g.subLevel = 0.7f;
            g.shimmerLevel = 0.6f;
            g.textureLevel = 0.5f;
            g.halfStep = halvane::kernels::pi / sampleRate;
            g.fullStep = 2.0 * g.halfStep;

            auto voices = randomVoices (count, (unsigned) count + 7u);
            std::vector<VoiceControlOutputs> controls ((size_t) count);
            double subPhase[32], subIncrement[32], shimmerPhase[32], shimmerIncrement[32], texturePhase[32];
            float subGain[32], subLevel[32], shimmerLevel[32], textureGain[32], textureLevel[32];

            for (int n = 0; n < 32; ++n)
            {
                if (n >= count)
                {
                    subPhase[n] = subIncrement[n] = shimmerPhase[n] = shimmerIncrement[n] = texturePhase[n] = 0.0;
                    subGain[n] = subLevel[n] = shimmerLevel[n] = textureGain[n] = textureLevel[n] = 0.0f;
                    continue;
                }

                auto& v = voices[(size_t) n];
                auto& k = controls[(size_t) n];
                v.note = 24 + 3 * n;
                v.currentFrequency = n % 6 == 5 ? 0.0 : v.currentFrequency;
                v.subPhase = v.auraPhaseA + (n % 4 == 1 ? 6000.0 : 0.0);
                v.shimmerPhase = v.glowPhase - (n % 3 == 2 ? 300.0 : 0.0);
                v.textureNoise = v.windNoise;
                k.bodyOut = 0.1f * (float) (n % 5);
                k.spectralOut = 0.3f - 0.05f * (float) (n % 7);
                k.gestureOut = 0.02f * (float) n;

                for (int m = 0; m < numMotionEnvelopes; ++m)
                    k.motionLevel[m] = 0.25f * (float) ((n + m) % 4);

                subPhase[n] = v.subPhase;
                subIncrement[n] = g.halfStep * v.currentFrequency;
                subGain[n] = sourceLayers::subFollow (v, pad);
                subLevel[n] = sourceLayers::subWeight (k);
                shimmerPhase[n] = v.shimmerPhase;
                // Every fifth voice runs backwards: its fades stay at 1 while its neighbours' fall.
                shimmerIncrement[n] = (n % 5 == 4 ? -1.34 : 1.34 + 0.41 * (n % 3)) * v.currentFrequency * g.fullStep;
                shimmerLevel[n] = sourceLayers::shimmerWeight (k);
                texturePhase[n] = sourceLayers::texturePhase (v, g, pad, k);
                textureGain[n] = v.textureNoise;
                textureLevel[n] = sourceLayers::textureWeight (k);
            }

            const auto padded = (count + 7) & ~7;
            float sub[32], shimmer[32], texture[32];
            lanes.sub (subPhase, subIncrement, subGain, subLevel, padded, g.subShapeBipolar, g.subLevel, sub);
            lanes.shimmer (shimmerPhase, shimmerIncrement, shimmerLevel, padded, g.shimmerColourBipolar, g.shimmerLevel, shimmer);
            lanes.texture (texturePhase, textureGain, textureLevel, padded, pad.textureColor, g.textureLevel, texture);

            for (int n = 0; n < count; ++n)
            {
                const auto& v = voices[(size_t) n];
                const auto& k = controls[(size_t) n];
                const auto where = std::string (c.what) + ", voices " + std::to_string (count) + ", voice " + std::to_string (n);
                ASSERT_EQ (bits (sub[n]), bits (sourceLayers::subLayer (v, g, pad, k))) << "sub, " << where;
                ASSERT_EQ (bits (shimmer[n]), bits (sourceLayers::shimmerLayer (v, g, k, shimmerIncrement[n]))) << "shimmer, " << where;
                ASSERT_EQ (bits (texture[n]), bits (sourceLayers::textureLayer (v, g, pad, k))) << "texture, " << where;
            }
        }
}
} // namespace
} // namespace halvane::test
