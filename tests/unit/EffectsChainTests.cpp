/*
 * Checks the effects chain on two levels: first the small functions behind stage amounts, feedback
 * limiting and delay times, then the whole chain run block by block. The fixture holds a chain, an
 * edited preset, modulation sums and a running signal position. Tests edit the preset through
 * `pad`, push blocks with `run`, then compare output with input or read the smoothed settings
 * through `state`. Those settings glide, so tests of settled values run hundreds of blocks first.
 * Preset edits must follow `prepare`, which puts the dry patch back.
 */
#include "processor/engine/EffectsChain.h"
#include "processor/engine/kernels/EffectsKernels.h"
#include "support/SharedChecks.h"

#include <cmath>

using namespace halvane::test;
using halvane::PresetData;
namespace fx = halvane::fx;

//==============================================================================
TEST (EffectsKernels, StageAmountsAreLiftedTowardTheFloorAndCapped)
{
    struct Case
    {
        bool on;
        float amount, floor, cap, expected;
    };

    // Small amounts fade the floor in: 0.05 gives half of 0.32, while 0.1 already gets all of it.
    // From there the amount itself counts once it exceeds the floor, as 0.5 does, until the cap
    // holds it. A tiny 0.0005, a negative amount and a stage switched off all give 0.
    const Case cases[] = {
        { true, 0.05f, 0.32f, 0.68f, 0.16f }, { true, 0.1f, 0.32f, 0.68f, 0.32f },   { true, 0.3f, 0.32f, 0.68f, 0.32f },
        { true, 0.5f, 0.32f, 0.68f, 0.5f },   { true, 1.0f, 0.32f, 0.68f, 0.68f },   { true, 1.0f, 0.28f, 0.62f, 0.62f },
        { true, 0.9f, 0.24f, 0.58f, 0.58f },  { true, 0.0005f, 0.32f, 0.68f, 0.0f }, { true, -0.2f, 0.32f, 0.68f, 0.0f },
        { false, 0.5f, 0.32f, 0.68f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (fx::stageAmountTarget (c.on, c.amount, c.floor, c.cap), c.expected, 1.0e-6f) << c.amount << (c.on ? " on" : " off");
}

TEST (EffectsKernels, FeedbackLimiterIsTransparentBelowTheKneeAndBoundedAbove)
{
    for (const auto z : { 0.0f, 0.5f, -0.9f, 0.98f, -0.98f })
        EXPECT_EQ (fx::limitFeedback (z), z);

    float previous = fx::limitFeedback (0.98f);

    // Steps of one percent, about 400 of them, follow the curve from just above the knee to far
    // beyond the point where it flattens. `previous` starts at the knee itself, so the first step
    // is checked for a drop as well.
    for (float z = 0.981f; z < 50.0f; z *= 1.01f)
    {
        const auto y = fx::limitFeedback (z);
        EXPECT_LE (y, 1.25f) << z;
        EXPECT_GE (y, previous) << "monotonic at " << z;
        EXPECT_EQ (fx::limitFeedback (-z), -y) << "symmetric at " << z;
        previous = y;
    }

    EXPECT_NEAR (fx::limitFeedback (0.9801f), 0.9801f, 1.0e-5f) << "continuous at the knee";
    // 0.27 is the room between the knee at 0.98 and the ceiling at 1.25. An input 4.01 times that
    // room above the knee, about 2.063, must already give the ceiling exactly.
    EXPECT_EQ (fx::limitFeedback (0.98f + 4.01f * 0.27f), 1.25f);
    EXPECT_EQ (fx::limitFeedback (1.0e30f), 1.25f);
    // Infinity and NaN must come out as silence and not as the ceiling, because a NaN written into
    // a feedback loop would keep circulating.
    EXPECT_EQ (fx::limitFeedback (std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (fx::limitFeedback (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (EffectsKernels, DelayTimesFollowTheTypeAndTheSpace)
{
    struct Case
    {
        bool enabled;
        float time, spaceE;
        int type;
        float expectedSeconds;
    };

    // Type 1 takes three quarters of the time (0.5 s gives 0.375 s), types 2 and 5 take four
    // thirds (0.6 s gives 0.8 s), and types 0 and -1 leave it alone. With the delay off, the time
    // comes from the space instead: 0.34 + 0.22 x 1.0 = 0.56 s, which type 1 still shortens to
    // 0.42 s.
    const Case cases[] = {
        { true, 0.5f, 0.0f, 0, 0.5f },  { true, 0.5f, 0.0f, 1, 0.375f }, { true, 0.6f, 0.0f, 2, 0.8f },   { true, 0.6f, 0.0f, 5, 0.8f },
        { true, 0.5f, 0.0f, -1, 0.5f }, { false, 0.5f, 0.5f, 0, 0.45f }, { false, 0.5f, 1.0f, 1, 0.42f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (fx::delayTimeTargetSamples (c.enabled, c.time, c.spaceE, c.type, 48000.0f), c.expectedSeconds * 48000.0f, 0.05f)
            << c.time << " s, type " << c.type;

    // Out-of-range times are clamped: 1000 s stops at 383999 samples, one short of two seconds at
    // 192 kHz, and a time of zero still gives a delay of one sample.
    EXPECT_EQ (fx::delayTimeTargetSamples (true, 1000.0f, 0.0f, 2, 192000.0f), 383999.0f);
    EXPECT_EQ (fx::delayTimeTargetSamples (true, 0.0f, 0.0f, 0, 48000.0f), 1.0f);

    // The second argument is the width. At 0 the right line is a little shorter than the left, at
    // 1 a little longer, and type 2 stretches it further.
    EXPECT_NEAR (fx::rightDelayFactor (0, 0.0f), 0.94f, 1.0e-6f);
    EXPECT_NEAR (fx::rightDelayFactor (1, 1.0f), 1.06f, 1.0e-6f);
    EXPECT_NEAR (fx::rightDelayFactor (2, 1.0f), 1.14f, 1.0e-6f);
}

//==============================================================================
namespace
{
constexpr double rate = 48000.0;

// A repeatable test signal, the same on every channel as the voices deliver it.
void fillSignal (juce::AudioBuffer<float>& buffer, int offset, float level = 0.4f)
{
    // Time counts from `offset` and not from the start of the buffer, so consecutive blocks join
    // without a jump and the signal does not depend on the block size. The two weights add up to
    // 1, which keeps the peak within `level`.
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = (double) (offset + i) / rate;
        const auto x = level
                       * (float) (0.6 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                                  + 0.4 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t));

        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, x);
    }
}

float largestDifference (const juce::AudioBuffer<float>& a, int channelA, const juce::AudioBuffer<float>& b, int channelB)
{
    // Walks the length of `a`, so `b` must hold at least as many samples. A NaN difference leaves
    // `largest` as it was, because std::max keeps its first argument when the comparison fails;
    // `run` tests for finite values separately.
    float largest = 0.0f;

    for (int i = 0; i < a.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (a.getSample (channelA, i) - b.getSample (channelB, i)));

    return largest;
}

// Every stage off, nothing widening the sound.
PresetData dryPatch()
{
    // Switching the stages off is not enough for a dry sound: width and filter spread add to the
    // chorus's wet share by themselves, as the saver mode test shows, so the width is zeroed and
    // the filters are disabled too.
    PresetData pad;
    pad.performanceMode = 0;
    pad.chorus = pad.ensemble = pad.dimension = pad.reverb = pad.delayEnabled = false;
    pad.width = 0.0f;
    pad.filter1Enabled = pad.filter2Enabled = pad.filterEnvEnabled = false;
    pad.windAmount = pad.textureAmount = pad.airTextureAmount = 0.0f;
    return pad;
}

// The smoothed settings the chain carries from block to block.
struct EffectState
{
    float chorusAmount, ensembleAmount, dimensionAmount, reverbAmount;
    float chorusRate, chorusDepth, chorusCentreDelay, chorusFeedback;
    float modulationWet, delayMix, delayTime, delayFeedback;
    float reverbWet, reverbSize, reverbDamping, reverbWidth;
};

class EffectsChain : public ::testing::Test
{
protected:
    // As the processor prepares it: the block size at least 1, the settings from the edited preset.
    void prepare (int blockSize)
    {
        // A new chain each time, so no delay tail or smoothed value survives from an earlier case.
        // `position` is left as it is; a test that compares two renders has to rewind it.
        chain = std::make_unique<halvane::EffectsChain>();
        currentPad = dryPatch();
        chain->prepare (rate, std::max (1, blockSize), 2, currentPad);
        chain->syncFromPreset (currentPad);
        sums = {};
    }

    void SetUp() override { prepare (512); }

    PresetData& pad() { return currentPad; }

    EffectState state() const
    {
        const auto& s = chain->getSmoothedState();
        // Filled by position: the values must stand in the order in which `EffectState` declares
        // its fields. All of them are floats, so the compiler would not notice a swap.
        return { s.chorusAmountSmoothed,  s.ensembleAmountSmoothed, s.dimensionAmountSmoothed,   s.reverbAmountSmoothed,
                 s.chorusRateSmoothed,    s.chorusDepthSmoothed,    s.chorusCentreDelaySmoothed, s.chorusFeedbackSmoothed,
                 s.modulationWetSmoothed, s.delayMixSmoothed,       s.delayTimeSmoothed,         s.delayFeedbackSmoothed,
                 s.reverbWetSmoothed,     s.reverbSizeSmoothed,     s.reverbDampingSmoothed,     s.reverbWidthSmoothed };
    }

    void process (juce::AudioBuffer<float>& buffer) { chain->processPadEffects (buffer, currentPad, sums); }

    // Runs `numBlocks` blocks of the test signal through the chain; returns the last block's input and output.
    std::pair<juce::AudioBuffer<float>, juce::AudioBuffer<float>> run (int numBlocks, int blockSize, int numChannels = 2)
    {
        // The chain works in place, so each block is processed as a copy and `input` keeps the
        // untouched signal for comparison. `position` runs on across blocks and across calls, so a
        // second `run` continues the signal where the first one stopped.
        juce::AudioBuffer<float> input (numChannels, blockSize), output (numChannels, blockSize);

        for (int b = 0; b < numBlocks; ++b)
        {
            fillSignal (input, position);
            output.makeCopyOf (input);
            process (output);
            position += blockSize;
            EXPECT_TRUE (allFinite (output)) << "block " << b;
        }

        return { input, output };
    }

    std::unique_ptr<halvane::EffectsChain> chain;
    PresetData currentPad;
    halvane::ModulationSums sums {};
    int position = 0;
};
} // namespace

TEST_F (EffectsChain, ADryPatchPassesBitExact)
{
    const auto [input, output] = run (20, 512);
    EXPECT_EQ (largestDifference (input, 0, output, 0), 0.0f);
    EXPECT_EQ (largestDifference (input, 1, output, 1), 0.0f);
}

TEST_F (EffectsChain, IdenticalChannelsComeOutAsStereo)
{
    auto& p = pad();
    p.chorus = true;
    p.reverb = true;
    p.width = 0.5f;

    // Both input channels are identical, so a difference between left and right can only come from
    // the chain. The 40 blocks, about 0.43 s, give the stage amounts time to rise.
    const auto [input, output] = run (40, 512);
    EXPECT_GT (largestDifference (output, 0, output, 1), 0.001f);
    EXPECT_GT (largestDifference (input, 0, output, 0), 0.001f);
}

TEST_F (EffectsChain, BlocksLongerThanTheHostAnnouncedDoNotOverrunTheChorus)
{
    struct Case
    {
        int preparedBlockSize, blockSize;
    };

    // Hosts do send longer blocks than they announce, and a prepared size of 0 makes every block longer.
    for (const auto& c : { Case { 512, 4096 }, Case { 0, 2048 }, Case { 64, 16384 }, Case { 300, 301 } })
    {
        SCOPED_TRACE (testing::Message() << "prepared " << c.preparedBlockSize << ", block " << c.blockSize);
        prepare (c.preparedBlockSize);
        auto& p = pad();
        p.chorus = p.ensemble = p.dimension = true;
        p.chorusAmount = p.ensembleAmount = p.dimensionAmount = 1.0f;
        p.width = 1.0f;

        // About one second of audio, but at least six blocks: 48000 / 4096 gives 11 blocks, while
        // 48000 / 16384 gives 2 and is raised to 6.
        const auto [input, output] = run (std::max (6, 48000 / c.blockSize), c.blockSize);
        EXPECT_GT (state().modulationWet, 0.1f);
        EXPECT_GT (largestDifference (input, 0, output, 0), 0.001f) << "the modulation stage ran";
    }
}

TEST_F (EffectsChain, SplittingTheChorusIntoChunksSoundsTheSameAsOneLongBlock)
{
    const auto render = [this] (int preparedBlockSize)
    {
        // Each render gets a new chain and starts the signal at 0, so the prepared block size is
        // the only difference between them. Without the rewind the second render would receive
        // samples from 16384 on.
        prepare (preparedBlockSize);
        position = 0;
        auto& p = pad();
        p.chorus = true;
        p.chorusAmount = 0.8f;
        p.width = 0.7f;
        return run (4, 4096).second;
    };

    const auto whole = render (4096);
    const auto chunked = render (100);
    EXPECT_LT (largestDifference (whole, 0, chunked, 0), 1.0e-6f);
    EXPECT_LT (largestDifference (whole, 1, chunked, 1), 1.0e-6f);
}

TEST_F (EffectsChain, BlocksTheScratchCannotHoldPassUnchangedWhileTheAmountsStillMove)
{
    auto& p = pad();
    p.chorus = p.reverb = true;
    p.chorusAmount = 0.5f;

    // One sample more than the 16384 that still went through the chorus in the overrun test.
    // Beyond that length the audio is left alone and the wet share stays at 0, but the stage
    // amounts keep moving toward their targets.
    const auto [input, output] = run (2, 16385);
    EXPECT_EQ (largestDifference (input, 0, output, 0), 0.0f);
    EXPECT_GT (state().chorusAmount, 0.0f);
    EXPECT_GT (state().reverbAmount, 0.0f);
    EXPECT_EQ (state().modulationWet, 0.0f);

    // Before `prepare` there is no scratch at all.
    halvane::EffectsChain unprepared;
    juce::AudioBuffer<float> block (2, 256);
    fillSignal (block, 0);
    const auto copy = block;
    unprepared.processPadEffects (block, p, sums);
    EXPECT_EQ (largestDifference (copy, 0, block, 0), 0.0f);
}

TEST_F (EffectsChain, MonoBlocksSkipTheStereoStagesAndDelayOnTheLeftLine)
{
    auto& p = pad();
    p.chorus = p.reverb = true;
    p.chorusAmount = 0.8f;
    p.width = 1.0f;

    {
        const auto [input, output] = run (20, 512, 1);
        EXPECT_EQ (largestDifference (input, 0, output, 0), 0.0f) << "no chorus and no reverb on one channel";
    }

    p.delayEnabled = true;
    p.delayTime = 0.05f;
    p.delayMix = 0.5f;
    const auto [input, output] = run (20, 512, 1);
    EXPECT_GT (largestDifference (input, 0, output, 0), 0.01f);
    // The left line must report a delay on mono blocks too; 0.05 s is 2400 samples at 48 kHz
    // before the type's factor.
    EXPECT_GT (chain->getLeftDelay(), 2000.0f);
}

TEST_F (EffectsChain, DelayFeedbackStaysBoundedOnALoudInput)
{
    auto& p = pad();
    p.delayEnabled = true;
    p.delayTime = 0.05f;
    p.delayFeedback = 0.78f;
    p.delayMix = 0.55f;
    p.dimension = true; // adds to the feedback, but the dimension amount is 0
    p.dimensionAmount = 0.0f;

    juce::AudioBuffer<float> input (2, 512), output (2, 512);

    for (int b = 0; b < 400; ++b)
    {
        // A square wave of 3.5 that flips every 37 samples and runs on across blocks, far above
        // the limiter's knee at 0.98. The 400 blocks last about 4.3 s, long enough for many trips
        // through the feedback.
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                input.setSample (ch, i, ((b * 512 + i) / 37) % 2 == 0 ? 3.5f : -3.5f);

        output.makeCopyOf (input);
        process (output);

        // The wet part is one delayed sample, at most 1.25, times a wet share of at most 0.55.
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_LE (largestDifference (input, ch, output, ch), 1.25f * 0.55f + 1.0e-4f) << "block " << b;
    }

    // The wet share must have come close to its 0.55; with a delay that never faded in, the bound
    // above would hold without testing anything.
    EXPECT_GT (state().delayMix, 0.5f);
}

TEST_F (EffectsChain, DelayTimeRulesReachBothLines)
{
    struct Case
    {
        bool delayEnabled;
        int type;
        float width, expectedSeconds, expectedRightFactor;
    };

    const Case cases[] = {
        { true, 0, 1.0f, 0.4f, 1.06f },
        { true, 1, 0.0f, 0.3f, 0.94f },
        { true, 2, 1.0f, 0.4f * 1.333333f, 1.14f },
        // delay off but a strong dimension still runs the stage, timed from the space
        { false, 0, 1.0f, 0.34f + 0.22f * 0.5f, 1.06f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.delayEnabled ? "delay on" : "delay off") << ", type " << c.type);
        // Called by hand so that each row starts from a new chain and the dry patch; otherwise the
        // delay time would glide on from the previous row's value.
        SetUp();
        auto& p = pad();
        p.delayEnabled = c.delayEnabled;
        p.delayType = c.type;
        p.delayTime = 0.4f;
        p.delayMix = 0.3f;
        p.space = 0.5f;
        p.width = c.width;
        p.dimension = ! c.delayEnabled;
        p.dimensionAmount = 0.6f;

        // 300 blocks last 3.2 s, in which the gliding time has to come within 2 samples of its
        // target, such as 0.3 x 48000 = 14400 for type 1.
        run (300, 512);

        const auto left = state().delayTime;
        EXPECT_NEAR (left, c.expectedSeconds * 48000.0f, 2.0f);
        // The left line takes the smoothed time unchanged, hence the exact comparison; the right
        // line takes it times the factor for type and width.
        EXPECT_EQ (chain->getLeftDelay(), left);
        EXPECT_NEAR (chain->getRightDelay() / left, c.expectedRightFactor, 1.0e-4f);
    }
}

TEST_F (EffectsChain, OneChorusBlendsTheThreeModulationStages)
{
    auto& p = pad();
    p.chorus = p.ensemble = p.dimension = true;
    p.chorusAmount = p.ensembleAmount = p.dimensionAmount = 1.0f; // capped at 0.68, 0.62, 0.58
    p.chorusRate = 0.16f;
    p.chorusDepth = 0.44f;
    p.ensembleRate = 0.5f;
    p.ensembleDepth = 0.38f;
    p.ensembleSpread = 0.52f;
    p.dimensionRate = 0.3f;
    p.dimensionDepth = 0.32f;
    p.dimensionSpread = 0.6f;
    p.motion = 0.5f;
    p.drift = 0.25f;
    p.width = 0.5f;

    // The three mix settings are not set in this test, so the wet share expected at the end rests
    // on the preset's defaults for them. Changing one of those defaults means working out 0.540632
    // again.
    run (400, 512);
    const auto s = state();

    EXPECT_NEAR (s.chorusAmount, 0.68f, 1.0e-4f);
    EXPECT_NEAR (s.ensembleAmount, 0.62f, 1.0e-4f);
    EXPECT_NEAR (s.dimensionAmount, 0.58f, 1.0e-4f);
    EXPECT_NEAR (s.chorusRate, 0.45208f, 1.0e-4f);
    EXPECT_NEAR (s.chorusDepth, 0.7215f, 1.0e-4f);
    EXPECT_NEAR (s.chorusCentreDelay, 14.73432f, 1.0e-3f);
    EXPECT_NEAR (s.chorusFeedback, 0.1354f, 1.0e-4f);
    // (0.1 + chorusMix) 0.68 + 1.08 ensembleMix 0.62 + 0.72 dimensionMix 0.58 + 0.13 width
    EXPECT_NEAR (s.modulationWet, 0.540632f, 1.0e-4f);
}

TEST_F (EffectsChain, SaverModesFadeTheModulationStagesAndCapTheReverb)
{
    auto& p = pad();
    p.chorus = p.ensemble = p.dimension = p.reverb = p.delayEnabled = true;
    p.chorusAmount = p.ensembleAmount = p.dimensionAmount = 0.8f;
    p.filter1Enabled = true;
    p.filterStereo = 0.5f; // filter spread 0.5, width 0.5 + 0.3 x 0.5
    p.width = 0.5f;
    p.space = 1.0f;
    p.air = 1.0f;
    p.reverbAmount = 1.0f;
    p.reverbMix = 0.82f;
    // Together with full space, air and reverb amount, this asks for far more reverb than the
    // saver mode lets through, so the settled wet share shows the cap of 0.48 and not the request.
    sums[halvane::core::reverbAmount] = 1.0f;

    // The stages have to be up before the mode changes; values near zero afterwards would
    // otherwise say nothing about fading out.
    run (100, 512);
    ASSERT_GT (state().ensembleAmount, 0.5f);
    ASSERT_GT (state().delayMix, 0.1f);

    // The stage switches stay on, so the fall to zero comes from the mode alone. What remains of
    // the chorus is 0.13 x 0.65 + 0.14 x 0.5 = 0.1545.
    p.performanceMode = 2;
    run (300, 512);
    const auto s = state();

    EXPECT_LT (s.chorusAmount, 1.0e-4f);
    EXPECT_LT (s.ensembleAmount, 1.0e-4f);
    EXPECT_LT (s.dimensionAmount, 1.0e-4f);
    EXPECT_LT (s.delayMix, 1.0e-4f);
    EXPECT_NEAR (s.modulationWet, 0.13f * 0.65f + 0.14f * 0.5f, 1.0e-4f) << "the width terms keep the chorus running";
    EXPECT_NEAR (s.reverbWet, 0.48f, 1.0e-4f);
}
