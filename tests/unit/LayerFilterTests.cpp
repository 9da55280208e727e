/*
 * Checks the voice filters and sound layers against simpler equivalents: reference filter stages,
 * a second rig whose pad should sound the same, or a state value read before and after rendering.
 * The filter tests call filterPass sample by sample or render whole voices through EngineRig. The
 * layer tests switch on one layer at a time over a plain pad, or call the layer routines on a lone
 * voice. Filters, noise and phases keep state between samples, so the comparisons rely on both
 * sides starting equal and taking the same input in the same order.
 */
#include "processor/engine/VoiceLayers.h"
#include "processor/engine/VoiceRendering.h"
#include "support/EngineRig.h"

#include <cmath>
#include <functional>

using namespace halvane::test;
using Svf = halvane::StateVariableFilter;
using SvfType = halvane::StateVariableFilterType;

namespace
{
using Pad = halvane::PresetData;

// The aura routine at middle settings, at 48 kHz.
float aura (halvane::PadVoice& v, const Pad& pad, float amount)
{
    // Only the last argument varies between calls: at 0 the routine is expected to leave the voice
    // alone, at 1 to advance its phases by one sample.
    return halvane::renderHiddenWavetableAura (v, pad, 48000.0, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, amount);
}

Svf makeStage (SvfType type)
{
    Svf f;
    f.prepare (48000.0);
    f.setType (type);
    f.setCutoffFrequency (1200.0f);
    f.setResonance (0.9f);
    return f;
}

// Two sines at 0.05 and 0.71 radians per sample, about 382 Hz and 5.4 kHz at 48 kHz, lie on either
// side of the 1200 Hz cutoff. The extra 0.5 on samples 0, 37, 74 and so on adds sharp transients.
float testSignal (int i) { return 0.6f * std::sin (0.05f * (float) i) + 0.3f * std::sin (0.71f * (float) i) + (i % 37 == 0 ? 0.5f : 0.0f); }

// Two held notes give two sounding voices. Rigs compared with each other need the same rate and
// note order, so that the pad is the one difference.
std::unique_ptr<EngineRig> playing (double rate, const Pad& pad)
{
    auto rig = std::make_unique<EngineRig> (rate, 512, pad);
    rig->noteOn (48, 0.9f);
    rig->noteOn (64, 0.7f);
    return rig;
}

Pad filteredPad()
{
    // The filters differ in cutoff and resonance, and filter 2 is a high pass, so leaving one out
    // or swapping them changes the sound.
    auto pad = plainPad (0);
    pad.osc1Wave = 3;
    pad.osc2Wave = 1;
    pad.filter1Enabled = pad.filter2Enabled = true;
    pad.filter1Cutoff = 900.0f;
    pad.filter2Cutoff = 3000.0f;
    pad.filter1Resonance = 0.8f;
    pad.filter2Resonance = 0.6f;
    pad.filter2Mode = 2;
    return pad;
}
} // namespace

TEST (VoiceFilters, NotchAndSlopeIdentities)
{
    float ladder[4] {};

    // Notch at 12 dB is v - BP(v); at 24 dB (v - BP(v)) - BP2(v - BP(v)); a 24 dB low pass is LP2(LP(v)).
    {
        auto a = makeStage (SvfType::bandpass), b = makeStage (SvfType::bandpass);
        auto refA = makeStage (SvfType::bandpass), refB = makeStage (SvfType::bandpass);

        for (int i = 0; i < 2000; ++i)
        {
            const auto v = testSignal (i);
            // The three integers are model, mode and slope: 0, 3, 0 is the state-variable notch at
            // 12 dB. The later state-variable calls with slope 1 use both stages.
            const auto notch12 = halvane::filterPass (a, b, ladder, 0.1f, 0.0f, 0, 3, 0, v);
            ASSERT_FLOAT_EQ (notch12, v - refA.processSample (v)) << i;
        }

        // a and refA hold the history of the 12 dB run and are cleared together. b is not reset:
        // refB has not run yet, so the comparison that follows also needs the 12 dB notch to have
        // left the second stage untouched.
        a.reset();
        refA.reset();

        for (int i = 0; i < 2000; ++i)
        {
            const auto v = testSignal (i);
            const auto notch24 = halvane::filterPass (a, b, ladder, 0.1f, 0.0f, 0, 3, 1, v);
            const auto first = v - refA.processSample (v);
            ASSERT_NEAR (notch24, first - refB.processSample (first), 1.0e-5f) << i;
        }
    }

    {
        auto a = makeStage (SvfType::lowpass), b = makeStage (SvfType::lowpass);
        auto refA = makeStage (SvfType::lowpass), refB = makeStage (SvfType::lowpass);

        for (int i = 0; i < 2000; ++i)
        {
            const auto v = testSignal (i);
            ASSERT_NEAR (halvane::filterPass (a, b, ladder, 0.1f, 0.0f, 0, 0, 1, v), refB.processSample (refA.processSample (v)), 1.0e-6f)
                << i;
        }
    }

    // "Ladder" low pass runs the ladder; "Ladder" with another mode runs the state-variable stages as Silk.
    {
        auto a = makeStage (SvfType::bandpass), b = makeStage (SvfType::bandpass);
        auto silkA = makeStage (SvfType::bandpass), silkB = makeStage (SvfType::bandpass);
        float stages[4] {}, reference[4] {};

        // Both paths take turns on the same a, b and stages. A ladder sample that disturbed a or b
        // would show against silkA and silkB, which take no ladder samples.
        for (int i = 0; i < 1000; ++i)
        {
            const auto v = testSignal (i);
            ASSERT_EQ (halvane::filterPass (a, b, stages, 0.2f, 1.5f, 1, 0, 1, v),
                       halvane::kernels::processLadder (reference, 0.2f, 1.5f, v, 1));
            ASSERT_EQ (halvane::filterPass (a, b, stages, 0.2f, 1.5f, 1, 1, 0, v),
                       halvane::filterPass (silkA, silkB, reference, 0.2f, 1.5f, 0, 1, 0, v));
        }
    }

    // The mode table: notch and anything above 3 band pass, anything below 1 low pass.
    EXPECT_EQ (halvane::filterTypeForMode (-2), SvfType::lowpass);
    EXPECT_EQ (halvane::filterTypeForMode (1), SvfType::bandpass);
    EXPECT_EQ (halvane::filterTypeForMode (2), SvfType::highpass);
    EXPECT_EQ (halvane::filterTypeForMode (3), SvfType::bandpass);
    EXPECT_EQ (halvane::filterTypeForMode (9), SvfType::bandpass);
    // The limit depends on the model, so the resonance of 2.35 in the sweep further down is above
    // what models 1 and 2 allow.
    EXPECT_EQ (halvane::maxResonanceForModel (0), 2.35f);
    EXPECT_EQ (halvane::maxResonanceForModel (1), 1.65f);
    EXPECT_EQ (halvane::maxResonanceForModel (2), 2.0f);
}

TEST (VoiceFilters, RoutingAndBalanceIdentities)
{
    struct Comparison
    {
        const char* what;
        std::function<void (Pad&)> a, b;
    };

    const Comparison comparisons[] = {
        { "parallel, balance 0 = filter 1 alone",
          [] (Pad& p)
          {
              p.filterRouting = 1;
              p.filterBalance = 0.0f;
          },
          [] (Pad& p) { p.filter2Enabled = false; } },
        { "split, balance 0 = filter 1 alone",
          [] (Pad& p)
          {
              p.filterRouting = 2;
              p.filterBalance = 0.0f;
          },
          [] (Pad& p) { p.filter2Enabled = false; } },
        { "parallel, balance 1 = filter 2 on the dry source alone",
          [] (Pad& p)
          {
              // The pads agree only if filter 2 in parallel takes the dry source; if it took the
              // output of filter 1, that filter would still be heard.
              p.filterRouting = 1;
              p.filterBalance = 1.0f;
          },
          [] (Pad& p) { p.filter1Enabled = false; } },
        { "filter 1 off: filter 2 hears the dry source in every routing",
          [] (Pad& p)
          {
              p.filter1Enabled = false;
              p.filterRouting = 0;
          },
          [] (Pad& p)
          {
              p.filter1Enabled = false;
              p.filterRouting = 2;
          } },
    };

    for (const auto& c : comparisons)
    {
        auto padA = filteredPad(), padB = filteredPad();
        c.a (padA);
        c.b (padB);
        auto a = playing (48000.0, padA);
        auto b = playing (48000.0, padB);
        const auto outA = a->renderVoices (4000);
        const auto outB = b->renderVoices (4000);

        // Two silent renders would match as well, so the level is checked first.
        EXPECT_GT (peakLevel (outA), 0.01f) << c.what;

        for (int i = 0; i < 4000; ++i)
            ASSERT_NEAR (outA.getSample (0, i), outB.getSample (0, i), 1.0e-6f) << c.what << ", sample " << i;
    }
}

TEST (VoiceFilters, EveryModelModeSlopeAndRoutingStaysFinite)
{
    // 22050 and 32000 Hz put cutoffs up to 20 kHz above Nyquist unless they are held below it.
    for (const auto rate : { 22050.0, 32000.0, 44100.0, 48000.0, 96000.0 })
        for (int model = 0; model < 3; ++model)
            for (int mode = 0; mode < 4; ++mode)
                for (int slope = 0; slope < 2; ++slope)
                    for (int routing = 0; routing < 3; ++routing)
                    {
                        // 360 combinations in all: 5 rates, 3 models, 4 modes, 2 slopes and 3
                        // routings, each with a rig of its own so that no filter history carries
                        // over.
                        auto pad = filteredPad();
                        pad.filter1Model = pad.filter2Model = model;
                        pad.filter1Mode = pad.filter2Mode = mode;
                        pad.filter1Slope = pad.filter2Slope = slope;
                        pad.filterRouting = routing;
                        pad.filter1Cutoff = 18000.0f;
                        pad.filter2Cutoff = 20000.0f;
                        pad.filter1Resonance = pad.filter2Resonance = 2.35f;
                        pad.tone = pad.air = pad.halvane = 1.0f;
                        pad.filter1Drive = pad.filter2Drive = 5.0f;
                        pad.filterEnvEnabled = true;
                        pad.filter1EnvAmount = pad.filter2EnvAmount = 1.65f;
                        // Taken as seconds, this attack lasts 960 samples at 96 kHz, the highest
                        // rate, so the filter envelope can reach its peak within the 1500 samples
                        // rendered at each rate.
                        pad.filterEnvAttack = 0.01f;

                        auto rig = playing (rate, pad);
                        const auto out = rig->renderVoices (1500);
                        const auto where = juce::String (rate) + " Hz, model " + juce::String (model) + ", mode " + juce::String (mode)
                                           + ", slope " + juce::String (slope) + ", routing " + juce::String (routing);

                        ASSERT_TRUE (allFinite (out)) << where;
                        // Finite output alone could come from samples that were replaced on the
                        // way, so the substitution count must be 0 too.
                        ASSERT_EQ (rig->renderer().voiceGuardSubstitutions, 0u) << where;
                        ASSERT_LT (peakLevel (out), 4.0f) << where;
                    }
}

TEST (VoiceLayers, ALayerAtItsThresholdAddsNothingAndKeepsItsPhases)
{
    struct Layer
    {
        const char* name;
        std::function<void (Pad&)> switchOn;
        // Reads a value that the layer changes while it runs and that has to stand still while it
        // is off.
        std::function<double (const halvane::PadVoice&)> state;
    };

    const Layer layers[] = {
        { "sub", [] (Pad& p) { p.subAmount = 0.6f; }, [] (const auto& v) { return v.subPhase; } },
        { "shimmer", [] (Pad& p) { p.shimmerAmount = 0.6f; }, [] (const auto& v) { return v.shimmerPhase; } },
        { "aura", [] (Pad& p) { p.auraAmount = 0.6f; }, [] (const auto& v) { return v.auraPhaseA + v.auraMotionPhase; } },
        { "glow",
          [] (Pad& p)
          {
              p.sparkleGlowEnabled = true;
              p.harmonicGlowAmount = 0.6f;
          },
          [] (const auto& v) { return v.glowPhase; } },
        { "air texture", [] (Pad& p) { p.airTextureAmount = 0.6f; }, [] (const auto& v) { return (double) v.airFilterState[1]; } },
        { "texture", [] (Pad& p) { p.textureAmount = 0.6f; }, [] (const auto& v) { return (double) v.textureNoise; } },
        { "wind", [] (Pad& p) { p.windAmount = 0.6f; }, [] (const auto& v) { return (double) v.windNoise; } },
    };

    // Everything off: no layer moves.
    {
        auto rig = playing (48000.0, plainPad (0));
        const auto& v = rig->voice (0);
        double before[std::size (layers)];

        for (size_t i = 0; i < std::size (layers); ++i)
            before[i] = layers[i].state (v);

        const auto plain = rig->renderVoices (2000);

        for (size_t i = 0; i < std::size (layers); ++i)
            EXPECT_EQ (layers[i].state (v), before[i]) << layers[i].name;

        // Each layer on its own moves its state and changes the sound.
        for (const auto& layer : layers)
        {
            auto pad = plainPad (0);
            layer.switchOn (pad);
            auto withLayer = playing (48000.0, pad);
            const auto& w = withLayer->voice (0);
            const auto start = layer.state (w);
            const auto out = withLayer->renderVoices (2000);

            EXPECT_NE (layer.state (w), start) << layer.name;

            float difference = 0.0f;
            for (int i = 0; i < 2000; ++i)
                difference = std::max (difference, std::abs (out.getSample (0, i) - plain.getSample (0, i)));

            EXPECT_GT (difference, 1.0e-5f) << layer.name;
        }
    }
}

TEST (VoiceLayers, LayerRoutinesBelowThresholdReturnZeroAndTouchNothing)
{
    constexpr double rate = 48000.0;
    auto pad = plainPad (0);
    halvane::PadVoice v;
    v.prepare (rate, { rate, 256, 1 });
    juce::Random random (3);
    v.start (60, 1.0f, 48000.0, random, pad);

    const auto motion = v.auraMotionPhase, glowPhase = v.glowPhase;
    const auto noise = v.noiseState;

    EXPECT_EQ (aura (v, pad, 0.0f), 0.0f);
    EXPECT_EQ (v.auraMotionPhase, motion);
    EXPECT_EQ (halvane::renderHiddenHarmonicGlow (v, pad, rate, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, 0.0f), 0.0f);
    EXPECT_EQ (v.glowPhase, glowPhase);
    // The last argument is small but not 0, which checks for a threshold and not just a test for
    // zero.
    EXPECT_EQ (halvane::renderAirTextureLayer (v, pad, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.25f, 0.0f, 0.0005f), 0.0f);
    EXPECT_EQ (v.noiseState, noise);

    // The aura's motion rate is held within 0.005..3 Hz.
    struct RateCase
    {
        float auraRate;
        double hz;
    };

    for (const auto c : { RateCase { 0.0f, 0.005 }, RateCase { 10.0f, 3.0 } })
    {
        pad.auraRate = c.auraRate;
        // With the voice's own offset cleared, the pad's rate and its limits decide the step. One
        // call advances one sample: at 3 Hz that is 2 pi * 3 / 48000, about 0.000393 radians.
        v.motionRateOffset = 0.0f;
        const auto before = v.auraMotionPhase;
        aura (v, pad, 1.0f);
        EXPECT_NEAR (v.auraMotionPhase - before, juce::MathConstants<double>::twoPi * c.hz / 48000.0, 1.0e-12) << c.auraRate;
    }

    // Character 2 with no morph: a wave at 1.25 times the voice frequency and one at twice it.
    pad.auraCharacter = 2;
    pad.auraMorph = 0.0f;
    v.currentFrequency = 300.0;
    // Starting from 0, each phase after one call equals its step: 300 Hz gives about 0.0393
    // radians, so 1.25 times is 0.0491 and twice is 0.0785.
    v.auraPhaseA = v.auraPhaseB = 0.0;
    aura (v, pad, 1.0f);
    const auto step = 300.0 * juce::MathConstants<double>::twoPi / 48000.0;
    EXPECT_NEAR (v.auraPhaseA, 1.25 * step, 1.0e-12);
    EXPECT_NEAR (v.auraPhaseB, 2.0 * step, 1.0e-12);
}

TEST (VoiceLayers, SharedNoiseSwitchesOffBelowItsThresholdAndStaysInRange)
{
    EngineRig p (48000.0, 256);
    auto& noise = p.voices().noise();
    auto pad = plainPad (0);

    pad.whiteNoiseMix = 0.00001f;
    pad.pinkNoiseMix = 0.0f;
    // The white mix is above 0 but below the threshold. An unchanged state shows that the
    // generator did not run, not merely that its output was scaled down to 0.
    const auto state = noise.whiteNoiseState;
    EXPECT_EQ (noise.getNextHalvaneNoiseSample (pad), 0.0f);
    EXPECT_EQ (noise.whiteNoiseState, state);

    pad.whiteNoiseMix = 1.0f;
    pad.pinkNoiseMix = 1.0f;
    pad.noiseColor = 1.0f;

    for (int i = 0; i < 20000; ++i)
    {
        const auto x = noise.getNextHalvaneNoiseSample (pad);
        ASSERT_TRUE (std::isfinite (x));
        ASSERT_LE (std::abs (x), 1.0f);
    }

    pad.noiseFilterCutoff = 25000.0f;
    noise.updateHalvaneNoiseFilter (pad, 48000.0);
    // The request of 25000 Hz is above Nyquist, 24000 Hz at this rate. The stored cutoff is held
    // at 20000, and the filter's own cutoff has to stay under Nyquist.
    EXPECT_EQ (noise.noiseFilterCutoff, 20000.0f);
    EXPECT_LT (noise.noiseFilter.getCutoffFrequency(), 24000.0f);
}
