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
#include "processor/engine/VoiceSourceStage.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"
#include "processor/engine/kernels/VoiceSourceBatch.h"

#include "support/LaneBits.h"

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
    EXPECT_EQ (laneBits (batched.auraPhaseA), laneBits (plain.auraPhaseA)) << where;
    EXPECT_EQ (laneBits (batched.auraPhaseB), laneBits (plain.auraPhaseB)) << where;
    EXPECT_EQ (laneBits (batched.auraMotionPhase), laneBits (plain.auraMotionPhase)) << where;
    EXPECT_EQ (laneBits (batched.glowPhase), laneBits (plain.glowPhase)) << where;
    EXPECT_EQ (batched.noiseState, plain.noiseState) << where;
    EXPECT_EQ (laneBits (batched.airFilterState[0]), laneBits (plain.airFilterState[0])) << where;
    EXPECT_EQ (laneBits (batched.airFilterState[1]), laneBits (plain.airFilterState[1])) << where;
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
                        ASSERT_EQ (laneBits (aura[n]), laneBits (a)) << "aura, " << where;
                        ASSERT_EQ (laneBits (glow[n]), laneBits (g)) << "glow, " << where;
                        ASSERT_EQ (laneBits (air[n]), laneBits (t)) << "air, " << where;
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

struct SourceLayerCase
{
    const char* what;
    float subShape, shimmerColour, textureColour;
};

inline RenderSegment sourceLayerSegment (const SourceLayerCase& c)
{
    constexpr double sampleRate = 44100.0;
    RenderSegment g;
    g.subShapeBipolar = c.subShape;
    g.shimmerColourBipolar = c.shimmerColour;
    g.textureColourBipolar = 2.0f * c.textureColour - 1.0f;
    g.subLevel = 0.7f;
    g.shimmerLevel = 0.6f;
    g.textureLevel = 0.5f;
    g.halfStep = halvane::kernels::pi / sampleRate;
    g.fullStep = 2.0 * g.halfStep;
    return g;
}

// The lanes' inputs for a group, padded with zeros past its voices.
struct SourceLayerInputs
{
    double subPhase[32], subIncrement[32], shimmerPhase[32], shimmerIncrement[32], texturePhase[32];
    float subGain[32], subLevel[32], shimmerLevel[32], textureGain[32], textureLevel[32];
};

// Sets each voice's layer phases and controls (some silent, some phases far from the first turn) and
// gathers the lanes' inputs from them as the stage does.
inline void setSourceLayerVoices (std::vector<PadVoice>& voices, std::vector<VoiceControlOutputs>& controls, const RenderSegment& g,
                                  const PresetData& pad, SourceLayerInputs& in)
{
    const auto count = (int) voices.size();

    for (int n = 0; n < 32; ++n)
    {
        if (n >= count)
        {
            in.subPhase[n] = in.subIncrement[n] = in.shimmerPhase[n] = in.shimmerIncrement[n] = in.texturePhase[n] = 0.0;
            in.subGain[n] = in.subLevel[n] = in.shimmerLevel[n] = in.textureGain[n] = in.textureLevel[n] = 0.0f;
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

        in.subPhase[n] = v.subPhase;
        in.subIncrement[n] = g.halfStep * v.currentFrequency;
        in.subGain[n] = sourceLayers::subFollow (v, pad);
        in.subLevel[n] = sourceLayers::subWeight (k);
        in.shimmerPhase[n] = v.shimmerPhase;
        // Every fifth voice runs backwards: its fades stay at 1 while its neighbours' fall.
        in.shimmerIncrement[n] = (n % 5 == 4 ? -1.34 : 1.34 + 0.41 * (n % 3)) * v.currentFrequency * g.fullStep;
        in.shimmerLevel[n] = sourceLayers::shimmerWeight (k);
        in.texturePhase[n] = sourceLayers::texturePhase (v, g, pad, k);
        in.textureGain[n] = v.textureNoise;
        in.textureLevel[n] = sourceLayers::textureWeight (k);
    }
}

// The lanes under test: this file's form by default.
inline void checkSourceLayerLanesMatchTheirScalarForms (SourceLayerLanes lanes = {})
{
    const SourceLayerCase cases[] = {
        { "sine sub, dark shimmer", -0.6f, -0.5f, 0.1f },
        { "plain sub, neutral shimmer", 0.0f, 0.0f, 0.5f },
        { "saw sub, bright shimmer", 0.7f, 0.8f, 0.95f },
        { "full saw sub, full shimmer", 1.0f, 1.0f, 0.0f },
    };

    for (const auto& c : cases)
        for (const auto count : { 1, 3, 4, 6, 32 })
        {
            PresetData pad;
            pad.subFollow = 0.8f;
            pad.textureColor = c.textureColour;
            pad.textureMotion = 0.6f;

            const auto g = sourceLayerSegment (c);
            auto voices = randomVoices (count, (unsigned) count + 7u);
            std::vector<VoiceControlOutputs> controls ((size_t) count);
            SourceLayerInputs in;
            setSourceLayerVoices (voices, controls, g, pad, in);

            const auto padded = (count + 7) & ~7;
            float sub[32], shimmer[32], texture[32];
            lanes.sub (in.subPhase, in.subIncrement, in.subGain, in.subLevel, padded, g.subShapeBipolar, g.subLevel, sub);
            lanes.shimmer (in.shimmerPhase, in.shimmerIncrement, in.shimmerLevel, padded, g.shimmerColourBipolar, g.shimmerLevel, shimmer);
            lanes.texture (in.texturePhase, in.textureGain, in.textureLevel, padded, pad.textureColor, g.textureLevel, texture);

            for (int n = 0; n < count; ++n)
            {
                const auto& v = voices[(size_t) n];
                const auto& k = controls[(size_t) n];
                const auto where = std::string (c.what) + ", voices " + std::to_string (count) + ", voice " + std::to_string (n);
                ASSERT_EQ (laneBits (sub[n]), laneBits (sourceLayers::subLayer (v, g, pad, k))) << "sub, " << where;
                ASSERT_EQ (laneBits (shimmer[n]), laneBits (sourceLayers::shimmerLayer (v, g, k, in.shimmerIncrement[n])))
                    << "shimmer, " << where;
                ASSERT_EQ (laneBits (texture[n]), laneBits (sourceLayers::textureLayer (v, g, pad, k))) << "texture, " << where;
            }
        }
}

// The source stage's lanes against the scalar stage, voice by voice, over every switch of the stage: tone
// shaping on and off, wind, each layer phase and the layers' noise, with voices fading in and out, gains
// at the audible threshold, running and finished envelopes, wind phases about to fold and short groups.
using SourceStageLanes = decltype (&halvane::kernels::sources::renderSourceLanes);

struct SourceStageCase
{
    const char* what;
    float tone;
    bool wind, sub, shimmer, layerPhases, layerNoise;
    float textureLevel;
};

inline PresetData sourceStagePad()
{
    PresetData pad;
    pad.osc1Level = 0.8f;
    pad.osc2Level = 0.6f;
    pad.windMotion = 0.4f;
    pad.windAmount = 0.5f;
    pad.envAmpVelocity = 0.6f;
    pad.shimmerMotion = 0.3f;
    pad.textureColor = 0.7f;
    pad.internalMotion1 = 0.2f;
    pad.internalMotion2 = 0.3f;
    pad.internalMotion3 = 0.4f;
    pad.slowDriftAmount = 0.5f;
    return pad;
}

inline RenderSegment sourceStageSegment (const SourceStageCase& c)
{
    RenderSegment g;
    g.tone = c.tone;
    g.toneBipolar = 2.0f * c.tone - 1.0f;
    g.toneLift = std::max (0.0f, g.toneBipolar);
    g.toneCut = std::max (0.0f, -g.toneBipolar);
    g.toneLiftDrive = 1.0f + 1.55f * g.toneLift;
    g.toneLiftGain = 1.0f / halvane::kernels::fastTanh (g.toneLiftDrive);
    g.oscBlend = 0.35f;
    g.windOn = c.wind;
    g.windColourBipolar = -0.3f;
    g.airSquared = 0.36f;
    g.halvaneLift = 0.2f;
    g.motion = 0.6f;
    g.drift = 0.4f;
    g.fm = 0.3f;
    g.air = 0.6f;
    g.halvane = 0.5f;
    g.ht = 0.2f;
    g.ad = 0.1f;
    g.shimmerTuneBipolar = 0.2f;
    g.airBody = 0.8f;
    g.driveGain = 2.4f;
    g.driveNorm = 1.0f / halvane::kernels::fastTanh (g.driveGain);
    g.driveBlend = 0.4f;
    g.subOn = c.sub;
    g.shimmerOn = c.shimmer;
    g.layerPhasesOn = c.layerPhases;
    g.layerNoiseOn = c.layerNoise;
    g.textureLevel = c.textureLevel;
    g.motionDepth = 0.7f;
    g.halfStep = halvane::kernels::pi / 48000.0;
    g.fullStep = 2.0 * g.halfStep;
    return g;
}

// Voices fading in and out, gains about the audible threshold, running and finished envelopes, and the
// oscillators' outputs each voice feeds the stage.
inline void setSourceStageVoices (std::vector<PadVoice>& voices, std::vector<VoiceControlOutputs>& controls, float* osc1, float* osc2)
{
    for (int n = 0; n < (int) voices.size(); ++n)
    {
        auto& v = voices[(size_t) n];
        v.velocity = 0.1f * (float) (n % 10);
        v.fadeGain = n % 4 == 0 ? 1.0f : 0.3f;
        v.fadeTarget = n % 3 == 0 ? 0.0f : 1.0f;
        // Gains about the audible threshold and at full.
        v.smoothedGain = n % 5 == 0 ? 0.0008f : (n % 5 == 1 ? 1.0f : 0.5f);
        v.subPhase = v.auraPhaseA;
        v.shimmerPhase = v.glowPhase;
        v.textureNoise = -v.windNoise;

        if (n % 2 == 0)
        {
            v.ampEnvelope.setSampleRate (48000.0);
            v.ampEnvelope.noteOn();
        }

        controls[(size_t) n].ampShaped = 0.11f * (float) (n % 9);
        osc1[n] = std::sin (0.7f * (float) n) * 1.2f;
        osc2[n] = std::cos (0.9f * (float) n) * 0.9f;
    }
}

// The stage's lanes for a group, the lanes past its voices repeating its last voice with no signal.
inline halvane::kernels::SourceVoices gatherSourceVoices (const std::vector<PadVoice>& voices,
                                                          const std::vector<VoiceControlOutputs>& controls, const float* osc1,
                                                          const float* osc2)
{
    const auto count = (int) voices.size();
    halvane::kernels::SourceVoices v;
    v.count = count;

    for (int n = 0; n < 32; ++n)
    {
        const auto live = n < count;
        const auto& voice = voices[(size_t) std::min (n, count - 1)];
        v.osc1[n] = live ? osc1[n] : 0.0f;
        v.osc2[n] = live ? osc2[n] : 0.0f;
        v.ampShaped[n] = live ? controls[(size_t) n].ampShaped : 0.0f;
        v.velocity[n] = voice.velocity;
        v.phaseOffset[n] = voice.phaseOffset;
        v.motionRateOffset[n] = voice.motionRateOffset;
        v.windNoise[n] = voice.windNoise;
        v.textureNoise[n] = voice.textureNoise;
        v.fadeGain[n] = voice.fadeGain;
        v.fadeTarget[n] = voice.fadeTarget;
        v.smoothedGain[n] = voice.smoothedGain;
        const std::uint32_t active = voice.ampEnvelope.isActive() ? 0xFFFFFFFFu : 0u;
        std::memcpy (&v.envelopeActive[n], &active, sizeof active);
        v.currentFrequency[n] = voice.currentFrequency;
        v.windPhase[n] = voice.windPhase;
        v.subPhase[n] = voice.subPhase;
        v.shimmerPhase[n] = voice.shimmerPhase;
        v.noiseState[n] = voice.noiseState;
    }

    return v;
}

// Writes what the lanes leave in a voice's state back into the voice, as the stage does.
inline void scatterSourceVoice (const halvane::kernels::SourceVoices& v, int n, PadVoice& b)
{
    b.windNoise = v.windNoise[n];
    b.textureNoise = v.textureNoise[n];
    b.fadeGain = v.fadeGain[n];
    b.smoothedGain = v.smoothedGain[n];
    b.windPhase = v.windPhase[n];
    b.subPhase = v.subPhase[n];
    b.shimmerPhase = v.shimmerPhase[n];
    b.noiseState = v.noiseState[n];
}

// One voice's lane against the scalar stage: its outputs (stopping at the first that differs) and its state.
inline void expectSameSourceLane (const halvane::kernels::SourceVoices& v, int n, const PadVoice& b, const PadVoice& p,
                                  const VoiceSources& expected, bool audible, const std::string& where)
{
    std::uint32_t audibleBits;
    std::memcpy (&audibleBits, &v.audible[n], sizeof audibleBits);

    ASSERT_EQ (laneBits (v.oscOut[n]), laneBits (expected.oscOut)) << "source, " << where;
    ASSERT_EQ (laneBits (v.trem[n]), laneBits (expected.trem)) << "tremolo, " << where;
    ASSERT_EQ (laneBits (v.shimmerIncrement[n]), laneBits (expected.shimmerIncrement)) << "shimmer increment, " << where;
    ASSERT_EQ (audibleBits != 0, audible) << where;
    EXPECT_EQ (laneBits (b.windNoise), laneBits (p.windNoise)) << where;
    EXPECT_EQ (laneBits (b.textureNoise), laneBits (p.textureNoise)) << where;
    EXPECT_EQ (laneBits (b.fadeGain), laneBits (p.fadeGain)) << where;
    EXPECT_EQ (laneBits (b.smoothedGain), laneBits (p.smoothedGain)) << where;
    EXPECT_EQ (laneBits (b.windPhase), laneBits (p.windPhase)) << where;
    EXPECT_EQ (laneBits (b.subPhase), laneBits (p.subPhase)) << where;
    EXPECT_EQ (laneBits (b.shimmerPhase), laneBits (p.shimmerPhase)) << where;
    EXPECT_EQ (b.noiseState, p.noiseState) << where;
}

inline void checkSourceStageLanesMatchTheScalarStage (SourceStageLanes lanes = halvane::kernels::sources::renderSourceLanes)
{
    const SourceStageCase cases[] = {
        { "plain", 0.5f, false, false, false, false, false, 0.0f },
        { "bright, everything", 0.9f, true, true, true, true, true, 0.4f },
        { "dark, wind and noise", 0.15f, true, false, false, true, true, 0.0f },
        { "lifted, layers without noise", 0.7f, false, true, true, true, false, 0.3f },
    };

    for (const auto& c : cases)
        for (const auto count : { 1, 3, 4, 6, 9, 13, 32 })
        {
            const auto pad = sourceStagePad();
            const auto g = sourceStageSegment (c);

            RenderSample sample;
            sample.noiseSample = 0.05f;
            sample.windNoiseSample = -0.3f;
            sample.driftLfo = 0.4f;

            auto batched = randomVoices (count, (unsigned) count + 31u);
            std::vector<VoiceControlOutputs> controls ((size_t) count);
            float osc1[32] {}, osc2[32] {};
            setSourceStageVoices (batched, controls, osc1, osc2);

            auto plain = batched;
            const auto settings = voiceSources::sourceSettings (g, sample, pad);

            for (int step = 0; step < 4; ++step)
            {
                auto v = gatherSourceVoices (batched, controls, osc1, osc2);
                lanes (v, settings);

                for (int n = 0; n < count; ++n)
                {
                    auto& b = batched[(size_t) n];
                    scatterSourceVoice (v, n, b);

                    VoiceSources expected;
                    auto& p = plain[(size_t) n];
                    const auto audible =
                        voiceSources::renderVoiceSource (p, g, sample, pad, controls[(size_t) n], osc1[n], osc2[n], expected);
                    const auto where = std::string (c.what) + ", voices " + std::to_string (count) + ", voice " + std::to_string (n)
                                       + ", step " + std::to_string (step);
                    ASSERT_NO_FATAL_FAILURE (expectSameSourceLane (v, n, b, p, expected, audible, where));
                }
            }
        }
}
} // namespace
} // namespace halvane::test
