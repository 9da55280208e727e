#pragma once

// The finish stage's lanes against its scalar form (engine/VoiceFinishStage.h), shared by the builds of
// the lanes: the SSE2 and AVX2 forms (LayerBatchTests.cpp) and the portable form
// (LayerBatchPortableTests.cpp). Internal linkage, so each test file gets its own copy built against its
// own form.

#include "processor/engine/VoiceFinishStage.h"
#include "processor/engine/kernels/VoiceFinishBatch.h"
#include "support/LaneBits.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace halvane::test
{
namespace
{
// Tunes every filter stage and both ladders of a voice, as a control tick would.
inline void tuneFinishFilters (PadVoice& v, float cutoff, float resonance)
{
    for (auto* stage : { &v.filter1StageA, &v.filter1StageB, &v.filter2StageA, &v.filter2StageB })
    {
        stage->setCutoffFrequency (cutoff);
        stage->setResonance (resonance);
    }

    v.ladder1Coefficient = kernels::ladderCoefficient (cutoff, 48000.0);
    v.ladder1Feedback = kernels::ladderFeedback (resonance);
    v.ladder2Coefficient = kernels::ladderCoefficient (0.7f * cutoff, 48000.0);
    v.ladder2Feedback = kernels::ladderFeedback (2.0f - resonance);
}

// A voice in one of the states the stage reads, chosen by n: filter mixes off, just above the point where
// a fading filter still runs, and on; stages whose response differs from the record's mode (a voice started
// under another mode); ladders past their knee; voices fading in, being stolen, and without a guard
// history; a gain low enough for the voice to end when its envelopes are idle (they are here).
inline void setUpFinishVoice (PadVoice& v, int n, const PresetData& pad, std::mt19937& rng)
{
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    const float mixes[] = { 0.0f, 0.0006f, 1.0f };
    v.prepare (48000.0, { 48000.0, 512, 1 });
    v.takeFilterSettings (pad);
    v.active = true;

    if (n % 4 == 3)
    {
        v.filter1StageA.setType (filterTypeForMode ((pad.filter1Mode + 1) % 3));
        v.filter1StageB.setType (filterTypeForMode ((pad.filter1Mode + 2) % 3));
        v.filter2StageA.setType (filterTypeForMode ((pad.filter2Mode + 2) % 3));
        v.filter2StageB.setType (filterTypeForMode ((pad.filter2Mode + 1) % 3));
    }

    tuneFinishFilters (v, std::min (60.0f * std::pow (2.0f, 9.0f * unit (rng)), 21000.0f), 0.05f + 1.9f * unit (rng));

    for (int s = 0; s < 4; ++s)
    {
        v.ladder1Stages[s] = n % 6 == 5 ? 3.1f : unit (rng) - 0.5f;
        v.ladder2Stages[s] = n % 6 == 2 ? -2.9f : unit (rng) - 0.5f;
    }

    for (auto* stage : { &v.filter1StageA, &v.filter1StageB, &v.filter2StageA, &v.filter2StageB })
        stage->setState (unit (rng) - 0.5f, unit (rng) - 0.5f);

    v.filter1Mix = mixes[n % 3];
    v.filter2Mix = mixes[(n + 1) % 3];
    v.hasLastSourceSample = n % 5 != 4;
    v.hasLastFilteredSample = n % 5 != 4;
    v.lastSourceSample = unit (rng) - 0.5f;
    v.lastFilteredSample = n % 9 == 1 ? 9.5f : unit (rng) - 0.5f;
    v.smoothedGain = n % 10 == 7 ? 0.0001f : 0.001f + unit (rng);
    v.age = n % 5 == 0 ? 0.004 : 1.0;
    v.fadeSamplesTotal = n % 4 == 2 ? 400 : 0;
    v.fadeSamplesRemaining = n % 4 == 2 ? 3 : 0;
    v.dcInput = 0.1f * (unit (rng) - 0.5f);
    v.dcOutput = 0.1f * (unit (rng) - 0.5f);
}

// One sample's inputs of the given voices.
struct FinishInputs
{
    std::vector<VoiceControlOutputs> controls;
    std::vector<VoiceSources> sources;
    float aura[32] {}, glow[32] {}, air[32] {};
};

inline FinishInputs finishInputs (int count, int step, std::mt19937& rng)
{
    std::uniform_real_distribution<float> signal (-1.0f, 1.0f);
    FinishInputs in { std::vector<VoiceControlOutputs> ((size_t) count), std::vector<VoiceSources> ((size_t) count) };

    for (int n = 0; n < count; ++n)
    {
        auto& k = in.controls[(size_t) n];
        k.ampShaped = 0.5f + 0.5f * signal (rng);
        k.gestureOut = signal (rng);
        k.bodyOut = signal (rng);
        k.spectralOut = signal (rng);

        for (auto& level : k.motionLevel)
            level = signal (rng);

        auto& s = in.sources[(size_t) n];
        s.oscOut = (n + step) % 8 == 3 ? 12.0f * signal (rng) : 1.5f * signal (rng);
        s.trem = 1.0f + 0.2f * signal (rng);
        s.sub = signal (rng);
        s.shimmer = signal (rng);
        s.texture = signal (rng);

        if ((n + step) % 7 == 4)
            s.oscOut = std::numeric_limits<float>::quiet_NaN();
        if ((n + 2 * step) % 11 == 6)
            s.oscOut = std::numeric_limits<float>::infinity();

        in.aura[n] = signal (rng);
        in.glow[n] = signal (rng);
        in.air[n] = signal (rng);
    }

    return in;
}

struct FinishFilter
{
    bool enabled;
    int model, mode, slope;
};

struct FinishCase
{
    const char* what;
    bool aura, glow, air;
    FinishFilter f1, f2;
    int routing;
};

// The record and segment of one case: its switches, and fixed values for every other term the stage reads.
inline PresetData finishCasePad (const FinishCase& c)
{
    PresetData pad;
    pad.filter1Enabled = c.f1.enabled;
    pad.filter1Model = c.f1.model;
    pad.filter1Mode = c.f1.mode;
    pad.filter1Slope = c.f1.slope;
    pad.filter2Enabled = c.f2.enabled;
    pad.filter2Model = c.f2.model;
    pad.filter2Mode = c.f2.mode;
    pad.filter2Slope = c.f2.slope;
    pad.filterRouting = c.routing;
    pad.filterBalance = 0.35f;
    pad.auraEnvAmount = 0.3f;
    return pad;
}

inline RenderSegment finishCaseSegment (const FinishCase& c)
{
    RenderSegment g;
    g.auraOn = c.aura;
    g.glowOn = c.glow;
    g.airTextureOn = c.air;
    g.ht = 0.3f;
    g.ad = 0.2f;
    g.halvane = 0.6f;
    g.air = 0.4f;
    g.airBody = 0.7f;
    g.space = 0.5f;
    g.layerNormaliser = 0.8f;
    g.pluckTrim = 0.9f;
    g.filterDriveGain = 2.0f;
    g.filterDriveBlend = 0.3f;
    g.filter2DriveGain = 1.6f;
    g.filter2DriveNorm = 1.0f / kernels::fastTanh (1.6f);
    g.filter2DriveBlend = 0.4f;
    g.secondsPerSample = 1.0 / 48000.0;
    return g;
}

// Every value of the finish stage's state that the batched voices hold against the scalar ones.
inline void expectSameFinishState (const std::vector<PadVoice>& batched, const std::vector<PadVoice>& plain, const std::string& what)
{
    for (int n = 0; n < (int) batched.size(); ++n)
    {
        const auto where = what + ", voice " + std::to_string (n);
        const auto& b = batched[(size_t) n];
        const auto& p = plain[(size_t) n];
        EXPECT_EQ (b.active, p.active) << where;
        EXPECT_EQ (laneBits (b.filter1Mix), laneBits (p.filter1Mix)) << where;
        EXPECT_EQ (laneBits (b.filter2Mix), laneBits (p.filter2Mix)) << where;
        EXPECT_EQ (laneBits (b.lastSourceSample), laneBits (p.lastSourceSample)) << where;
        EXPECT_EQ (laneBits (b.lastFilteredSample), laneBits (p.lastFilteredSample)) << where;
        EXPECT_EQ (b.hasLastSourceSample, p.hasLastSourceSample) << where;
        EXPECT_EQ (b.hasLastFilteredSample, p.hasLastFilteredSample) << where;
        EXPECT_EQ (laneBits (b.dcInput), laneBits (p.dcInput)) << where;
        EXPECT_EQ (laneBits (b.dcOutput), laneBits (p.dcOutput)) << where;
        EXPECT_EQ (b.fadeSamplesRemaining, p.fadeSamplesRemaining) << where;
        EXPECT_EQ (b.age, p.age) << where;

        for (int s = 0; s < 4; ++s)
        {
            EXPECT_EQ (laneBits (b.ladder1Stages[s]), laneBits (p.ladder1Stages[s])) << where << ", ladder 1 stage " << s;
            EXPECT_EQ (laneBits (b.ladder2Stages[s]), laneBits (p.ladder2Stages[s])) << where << ", ladder 2 stage " << s;
        }

        const StateVariableFilter* bStages[] = { &b.filter1StageA, &b.filter1StageB, &b.filter2StageA, &b.filter2StageB };
        const StateVariableFilter* pStages[] = { &p.filter1StageA, &p.filter1StageB, &p.filter2StageA, &p.filter2StageB };

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_EQ (laneBits (bStages[k]->state1()), laneBits (pStages[k]->state1())) << where << ", stage " << k;
            EXPECT_EQ (laneBits (bStages[k]->state2()), laneBits (pStages[k]->state2())) << where << ", stage " << k;
        }
    }
}

using FinishStageLanes = decltype (&halvane::kernels::finish::renderFinishLanes);

// One sample of the live voices (those still active, in their lanes) through the lanes and through the
// scalar stage: each voice's share, the mix in list order and the guards' substitutions.
inline void checkFinishSample (FinishStageLanes lanes, std::vector<PadVoice>& batched, std::vector<PadVoice>& plain,
                               kernels::FinishVoices& finish, const RenderSegment& g, const PresetData& pad, int step, bool retuned,
                               std::mt19937& rng, const std::string& where)
{
    std::vector<PadVoice*> live, plainLive;
    std::vector<int> lanesOf;

    for (int n = 0; n < (int) batched.size(); ++n)
        if (batched[(size_t) n].active)
        {
            live.push_back (&batched[(size_t) n]);
            plainLive.push_back (&plain[(size_t) n]);
            lanesOf.push_back (n);
        }

    const auto liveCount = (int) live.size();

    if (retuned)
        finishStage::takeCoefficients (live.data(), lanesOf.data(), liveCount, finish);

    const auto in = finishInputs (liveCount, step, rng);
    const auto settings = finishStage::finishSettings (finish, g, pad);
    finishStage::fillInputs (live.data(), lanesOf.data(), liveCount, settings, in.controls.data(), in.sources.data(), in.aura, in.glow,
                             in.air, finish);
    lanes (finish, settings);
    const kernels::FinishVoices outputs = finish;
    auto mix = 0.0f;
    std::uint32_t substitutions = 0;
    finishStage::finishLives (live.data(), lanesOf.data(), liveCount, g, finish, mix, substitutions);

    auto expectedMix = 0.0f;
    std::uint32_t expectedSubstitutions = 0;

    for (int n = 0; n < liveCount; ++n)
    {
        auto& v = *plainLive[(size_t) n];
        const auto expected = finishStage::finishSignal (v, g, pad, in.controls[(size_t) n], in.sources[(size_t) n], in.aura[n], in.glow[n],
                                                         in.air[n], expectedSubstitutions);
        expectedMix += expected;
        finishStage::finishLife (v, g);
        ASSERT_EQ (laneBits (outputs.out[lanesOf[(size_t) n]]), laneBits (expected)) << where << ", voice " << lanesOf[(size_t) n];
    }

    ASSERT_EQ (laneBits (mix), laneBits (expectedMix)) << where;
    ASSERT_EQ (substitutions, expectedSubstitutions) << where;
}

// The finish stage's lanes against the scalar stage over one segment, voice by voice and sample by sample,
// over every switch of the stage: each layer on and off, both filters on, fading out and fading in, every
// model (the ladder with two and four stages, the state-variable stages as Silk and Ripple), every mode
// including the notch, one and two stages, serial and balanced routing; with non-finite and oversized
// sources (with and without a guard history), voices fading in and being stolen, groups of lanes partly
// filled, filters retuned mid-segment, voices ending (their lanes cleared and masked) and a voice whose
// lane takes a new note mid-segment. At the end every voice holds the scalar stage's state.

inline void checkFinishStageLanesMatchTheScalarStage (FinishStageLanes lanes = halvane::kernels::finish::renderFinishLanes)
{
    const FinishCase cases[] = {
        { "silk low pass 24 dB alone", false, false, false, { true, 0, 0, 1 }, { false, 0, 0, 0 }, 0 },
        { "four-stage ladder into silk band pass, every layer", true, true, true, { true, 1, 0, 1 }, { true, 0, 1, 0 }, 0 },
        { "two-stage ladder beside ripple notch 24 dB", false, true, false, { true, 1, 0, 0 }, { true, 2, 3, 1 }, 1 },
        { "ripple high pass beside a ladder", true, false, false, { true, 2, 2, 0 }, { true, 1, 0, 1 }, 1 },
        { "ladder model's band pass, silk notch", false, true, true, { true, 1, 1, 1 }, { true, 0, 3, 0 }, 0 },
        { "both filters fading out", true, true, true, { false, 2, 3, 1 }, { false, 0, 2, 1 }, 1 },
        { "filter 1 fading out beside filter 2", false, false, true, { false, 0, 1, 1 }, { true, 0, 0, 1 }, 1 },
        { "filter 1 fading out into filter 2", false, false, false, { false, 1, 0, 1 }, { true, 2, 1, 0 }, 0 },
    };

    constexpr int steps = 8, retuneStep = 3, newNoteStep = 5;

    for (const auto& c : cases)
        for (const auto count : { 1, 3, 4, 5, 8, 9, 13, 32 })
        {
            const auto pad = finishCasePad (c);
            const auto g = finishCaseSegment (c);

            std::vector<PadVoice> batched ((size_t) count), plain ((size_t) count);
            std::vector<PadVoice*> list;
            std::mt19937 setUpA ((unsigned) count * 7u + 3u), setUpB ((unsigned) count * 7u + 3u);

            for (int n = 0; n < count; ++n)
            {
                setUpFinishVoice (batched[(size_t) n], n, pad, setUpA);
                setUpFinishVoice (plain[(size_t) n], n, pad, setUpB);
                list.push_back (&batched[(size_t) n]);
            }

            auto finish = std::make_unique<kernels::FinishVoices>();
            finishStage::beginSegment (list.data(), count, *finish);
            std::mt19937 rng ((unsigned) count + 101u);

            for (int step = 0; step < steps; ++step)
            {
                const auto where = std::string (c.what) + ", voices " + std::to_string (count) + ", step " + std::to_string (step);

                // Every voice retuned, as after a control tick; the lanes take the new coefficients.
                if (step == retuneStep)
                    for (int n = 0; n < count; ++n)
                        for (auto* v : { &batched[(size_t) n], &plain[(size_t) n] })
                            if (v->active)
                                tuneFinishFilters (*v, 300.0f + 97.0f * (float) n, 0.3f + 0.05f * (float) n);

                // The last voice takes a new note mid-segment: its lane gives its state back and takes the new one.
                if (step == newNoteStep)
                {
                    finishStage::giveBackVoice (batched.back(), *finish, count - 1);
                    std::mt19937 noteA (99u), noteB (99u);
                    setUpFinishVoice (batched.back(), count + 2, pad, noteA);
                    setUpFinishVoice (plain.back(), count + 2, pad, noteB);
                    finishStage::takeVoice (batched.back(), *finish, count - 1);
                }

                checkFinishSample (lanes, batched, plain, *finish, g, pad, step, step == retuneStep, rng, where);
            }

            finishStage::endSegment (list.data(), count, *finish);

            expectSameFinishState (batched, plain, std::string (c.what) + ", voices " + std::to_string (count));
        }
}
} // namespace
} // namespace halvane::test
