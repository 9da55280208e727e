/*
 * Checks how the modulation matrix turns slots, controllers, LFOs and random sources into one sum
 * per target, and how those sums then move preset fields. The fixture tests call segment, which
 * runs one update, and read the matrix's state: slot amounts add up to a raw sum, the voice sum
 * glides towards it, and the effect sum glides towards the voice sum. Sources are updated from
 * settings modulated by the previous segment's sums. The MatrixTargets tests need no matrix: they
 * hand sums straight to the function that applies them and compare fields with a reference table
 * or worked values.
 */
#include "processor/engine/MatrixTargets.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/plugin/ParameterLayout.h"
#include "support/PresetFieldList.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace halvane::test;
using halvane::PresetData;
using halvane::TargetRule;

namespace
{
constexpr double rate = 48000.0;

// The voice-sum and effect-sum steps for a segment of n samples at 48 kHz.
double voiceStep (int n) { return std::clamp (1.0 - std::exp (-n / (0.22 * rate)), 0.0012, 0.022); }
// The bounds decide most results below. With 512 samples the voice formula gives 0.047 and is cut
// to 0.022, and the effect formula gives 0.040 and is cut to 0.018. A single sample is lifted to
// 0.0012 and 0.001. Only lengths such as 64, with 0.0060 and 0.0051, lie between the bounds.
double effectStep (int n) { return std::clamp (1.0 - std::exp (-n / (0.26 * rate)), 0.001, 0.018); }

// The test's own copy of the generator's step, used to predict the draws. The order of the three
// shifts matters, and a state of 0 would stay 0.
std::uint32_t xorshift (std::uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Holds one matrix and its inputs. Tests that loop over cases call SetUp again for each case, so
// sums, phases and settings from one case cannot leak into the next.
class ModulationMatrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        matrix = std::make_unique<halvane::ModulationMatrix>();
        sampleRate = rate;
        modWheel = aftertouch = 0.0f;
        voicesBusy = false;
        auto& p = pad();
        // The defaults are restored first, then the five moving sources are switched off, so that
        // a test sees only what it turns on itself.
        p = PresetData {};
        p.performanceMode = 0;
        p.lfo1Enabled = p.lfo2Enabled = p.lfo3Enabled = false;
        p.rnd1Enabled = p.rnd2Enabled = false;
    }

    PresetData& pad() { return currentPad; }
    void segment (int numSamples)
    {
        matrix->updateModulationTelemetry (currentPad, modWheel, aftertouch, voicesBusy, numSamples, sampleRate);
    }

    void setSlot (int slot, int source, int target, float amount, bool enabled = true)
    {
        pad().matrixEnabled[(size_t) slot] = enabled;
        pad().matrixSource[(size_t) slot] = source;
        pad().matrixTarget[(size_t) slot] = target;
        pad().matrixAmount[(size_t) slot] = amount;
    }

    float raw (int k) { return matrix->state().raw[(size_t) k]; }
    float sum (int k) { return matrix->state().voices[(size_t) k]; }
    // The second stage of smoothing: it follows the voice sum, not the raw one, and therefore lags
    // behind both.
    float effectSum (int k) { return matrix->state().effects[(size_t) k]; }

    std::vector<int> activeTargets() const
    {
        const auto& s = matrix->state();
        // Copies the used part of the list, so a result kept by a test does not change with later
        // segments.
        return { s.activeTargets, s.activeTargets + s.numActiveTargets };
    }

    // The matrix and what the engine hands it each segment: the edited preset, the controllers, whether a
    // voice sounds or waits to start, and the sample rate.
    std::unique_ptr<halvane::ModulationMatrix> matrix;
    PresetData currentPad;
    float modWheel = 0.0f, aftertouch = 0.0f;
    bool voicesBusy = false;
    double sampleRate = rate;
};
} // namespace

//==============================================================================
TEST_F (ModulationMatrix, EmptySegmentOrMissingSampleRateChangesNothing)
{
    // Gives every stored value something to lose: in 0.1 s LFO 1 covers 0.3 of a cycle and Random
    // 1's clock gets halfway to its first draw.
    pad().lfo1Enabled = true;
    pad().lfo1Depth = 0.5f;
    pad().lfo1Rate = 3.0f;
    pad().rnd1Enabled = true;
    pad().rnd1Depth = 0.5f;
    pad().rnd1Rate = 5.0f;
    setSlot (0, 1, 20, 1.0f);
    setSlot (1, 4, 21, 1.0f);
    segment (4800);

    // These are copies, not references; otherwise the comparisons below would compare the state
    // with itself.
    const auto sums = matrix->state().voices;
    const auto effectSums = matrix->state().effects;
    const auto rawSums = matrix->state().raw;
    const auto phase = matrix->sources().lfoPhase[0];
    const auto value = matrix->sources().lfoValue[0];
    const auto clock = matrix->sources().randomPhase[0];
    const auto state = matrix->sources().modulationRandomState;
    const auto active = activeTargets();
    // Were this sum still zero, an update that wrongly cleared everything would pass unnoticed.
    ASSERT_NE (sums[20], 0.0f);

    segment (0);
    segment (-5);
    // From here the length is valid again, so the last call tests the missing sample rate alone.
    sampleRate = 0.0;
    segment (512);

    EXPECT_EQ (matrix->state().voices, sums);
    EXPECT_EQ (matrix->state().effects, effectSums);
    EXPECT_EQ (matrix->state().raw, rawSums);
    EXPECT_EQ (matrix->sources().lfoPhase[0], phase);
    EXPECT_EQ (matrix->sources().lfoValue[0], value);
    EXPECT_EQ (matrix->sources().randomPhase[0], clock);
    EXPECT_EQ (matrix->sources().modulationRandomState, state);
    EXPECT_EQ (activeTargets(), active);
}

TEST_F (ModulationMatrix, WithoutSlotsTheSumsClearAtOnceInSilenceAndDecayWhileVoicesSound)
{
    struct Case
    {
        const char* name;
        bool active, pending;
    };

    for (const auto& c : { Case { "silent", false, false }, Case { "voice active", true, false }, Case { "voice pending", false, true } })
    {
        SCOPED_TRACE (c.name);
        SetUp();
        voicesBusy = c.active || c.pending;

        // Values are planted directly in the state, as if slots had been moving these targets a
        // moment ago. Target 30 sits under the 0.000001 limit to show the snap to zero.
        matrix->state().voices[20] = 0.5f;
        matrix->state().voices[30] = 0.0000005f;
        matrix->state().samples[20] = 0.3f;
        matrix->state().effects[20] = 0.2f;
        matrix->state().ledAmounts[20].store (0.9f);

        segment (512);

        // The LED and the raw sum show what slots give now, so without slots they are zero at
        // once, even while the smoothed sums still decay.
        EXPECT_EQ (matrix->state().ledAmounts[20].load(), 0.0f);
        EXPECT_EQ (raw (20), 0.0f);

        if (! c.active && ! c.pending)
        {
            EXPECT_EQ (sum (20), 0.0f);
            EXPECT_EQ (matrix->state().samples[20], 0.0f);
            EXPECT_EQ (effectSum (20), 0.0f);
            EXPECT_TRUE (activeTargets().empty());
            continue;
        }

        const auto w = voiceStep (512);
        // With a step of 0.022, 0.5 falls to 0.489. The effect sum then moves 0.018 of the way
        // from 0.2 towards that new value, giving about 0.2052, so the voice sum has to be updated
        // first.
        const auto expected = 0.5 * (1.0 - w);
        EXPECT_NEAR (sum (20), expected, 1.0e-6);
        EXPECT_NEAR (effectSum (20), 0.2 + effectStep (512) * (expected - 0.2), 1.0e-6);
        EXPECT_EQ (sum (30), 0.0f) << "snapped below 0.000001";
        EXPECT_EQ (matrix->state().samples[20], 0.3f) << "the renderer owns the per-sample copy";
        EXPECT_EQ (activeTargets(), std::vector<int> { 20 });
    }
}

TEST_F (ModulationMatrix, SlotChecksDecideWhichSlotsContribute)
{
    struct Case
    {
        const char* name;
        bool enabled;
        int source, target;
        float amount;
        int expectedTarget; // 0: the slot does not contribute
        float expectedRaw;
    };

    // The mod wheel is at 1 and `depth` at 0.75, so source 11 gives 0.5.
    const Case cases[] = {
        { "disabled", false, 6, 20, 1.0f, 0, 0.0f },
        { "source off", true, 0, 20, 1.0f, 0, 0.0f },
        { "target off", true, 6, 0, 1.0f, 0, 0.0f },
        { "amount at the threshold", true, 6, 20, 0.0005f, 0, 0.0f },
        { "tiny negative amount", true, 6, 20, -0.0004f, 0, 0.0f },
        { "just above the threshold", true, 6, 20, 0.0006f, 20, 0.0006f },
        { "amount above 1 acts as 1", true, 6, 20, 1.7f, 20, 1.0f },
        { "amount below -1 acts as -1", true, 6, 20, -3.0f, 20, -1.0f },
        { "source beyond the list acts as depth", true, 15, 20, 1.0f, 20, 0.5f },
        { "target beyond the list acts as the last", true, 6, 200, 0.5f, 187, 0.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SetUp();
        modWheel = 1.0f;
        pad().depth = 0.75f;
        setSlot (3, c.source, c.target, c.amount, c.enabled);
        // No case routes to target 50, so its fate depends only on whether a slot contributed: it
        // clears to 0 if none did, and decays from 0.5 to 0.489 if one did.
        matrix->state().voices[50] = 0.5f; // shows whether any slot contributed

        segment (512);

        if (c.expectedTarget == 0)
        {
            // An amount must be strictly above 0.0005 in magnitude, so the slot at exactly 0.0005
            // ends here like the switched-off ones.
            EXPECT_EQ (sum (50), 0.0f) << "nothing contributed and nothing sounds: the sums clear";
            for (int k = 0; k < halvane::numModulationTargets; ++k)
                EXPECT_EQ (raw (k), 0.0f) << k;
            continue;
        }

        EXPECT_NEAR (sum (50), 0.5 * (1.0 - voiceStep (512)), 1.0e-6) << "a contributing slot keeps the smoothing running";
        EXPECT_NEAR (raw (c.expectedTarget), c.expectedRaw, 1.0e-6);
        // The LED amount keeps the sign and skips the smoothing, so an amount of -3 shows as -1
        // straight away, while the voice sum has only reached -0.022.
        EXPECT_NEAR (matrix->state().ledAmounts[c.expectedTarget].load(), c.expectedRaw, 1.0e-6);
        EXPECT_NEAR (sum (c.expectedTarget), voiceStep (512) * c.expectedRaw, 1.0e-6);
    }
}

TEST_F (ModulationMatrix, ControllerAndMacroSourcesGiveTheirValues)
{
    struct Case
    {
        int source;
        float expected;
    };

    // The two controllers pass through unchanged, while the four macros are spread from 0..1 to
    // -1..1 as 2v - 1: 0.9 gives 0.8, 0.25 gives -0.5 and the middle, 0.5, gives 0.
    modWheel = 0.6f;
    aftertouch = 0.3f;
    pad().halvane = 0.9f;
    pad().drift = 0.25f;
    pad().motion = 0.5f;
    pad().depth = 1.0f;

    // Slot i routes one source with amount 0.5 to target 20 + i.
    const Case cases[] = { { 6, 0.6f }, { 7, 0.3f }, { 8, 0.8f }, { 9, -0.5f }, { 10, 0.0f }, { 11, 1.0f } };

    for (int i = 0; i < (int) std::size (cases); ++i)
        setSlot (i, cases[i].source, 20 + i, 0.5f);

    segment (512);

    for (int i = 0; i < (int) std::size (cases); ++i)
        EXPECT_NEAR (raw (20 + i), 0.5f * cases[i].expected, 1.0e-6) << "source " << cases[i].source;
}

TEST_F (ModulationMatrix, SlotsOnOneTargetAddUpAndAreClampedBeforeSmoothing)
{
    modWheel = 1.0f;
    // Slots 0 and 7 add up to 1.6, which is cut to 1. The cut applies to the finished total:
    // clamping later would let the voice sum move by 0.022 * 1.6 instead of 0.022. Slots 2 and 3
    // partly cancel to -0.2.
    setSlot (0, 6, 40, 0.8f);
    setSlot (7, 6, 40, 0.8f);
    setSlot (2, 6, 41, 0.3f);
    setSlot (3, 6, 41, -0.5f);

    segment (512);

    EXPECT_EQ (raw (40), 1.0f);
    EXPECT_NEAR (sum (40), voiceStep (512), 1.0e-6);
    EXPECT_NEAR (raw (41), -0.2f, 1.0e-6);
}

TEST_F (ModulationMatrix, SmoothingStepsFollowTheSegmentLengthWithinTheirBounds)
{
    for (const auto length : { 1, 64, 512, 4800, 48000 })
    {
        SCOPED_TRACE (length);
        SetUp();
        modWheel = 1.0f;
        setSlot (0, 6, 14, 1.0f);

        segment (length);
        const auto w = voiceStep (length);
        EXPECT_NEAR (sum (14), w, 1.0e-6);
        // The effect sum already uses the voice sum of the same segment. For 512 samples that is
        // 0.018 * 0.022 = 0.000396, hence the tighter tolerance.
        EXPECT_NEAR (effectSum (14), effectStep (length) * w, 1.0e-7);

        segment (length);
        // Each segment covers the same share of what remains: 0.022 first, then 0.022 of the
        // remaining 0.978, which makes 0.043516. Lengths of 4800 and 48000 give the same result,
        // since the upper bound holds the step down.
        const auto second = w + w * (1.0 - w);
        EXPECT_NEAR (sum (14), second, 1.0e-6);
    }
}

TEST_F (ModulationMatrix, ActiveListHoldsEveryMovingTargetInAscendingOrder)
{
    modWheel = 1.0f;
    // The higher target is in the lower slot, so ascending order cannot come from the order of the
    // slots. Target 20 moves downwards and must be listed for its magnitude.
    setSlot (0, 6, 150, 0.5f);
    setSlot (1, 6, 20, -0.5f);
    // No slot drives target 100 and its voice sum is zero, so a remaining per-sample value is
    // enough to keep a target on the list.
    matrix->state().samples[100] = 0.25f;    // still fading out in the renderer
    matrix->state().voices[60] = 0.0000005f; // below the threshold: not listed

    segment (512);

    EXPECT_EQ (activeTargets(), (std::vector<int> { 20, 100, 150 }));
}

TEST_F (ModulationMatrix, ASourceThatIsOffStillContributesZeroWithoutSnapping)
{
    // No voice sounds, so the sums would clear at once if this slot did not count. It counts
    // although its source gives 0: a slot is judged by its settings, not by the value it carries.
    voicesBusy = false;
    setSlot (0, 1, 20, 1.0f); // LFO 1, switched off
    matrix->state().voices[20] = 0.5f;
    matrix->state().voices[21] = 0.0000005f;

    segment (512);

    const auto keep = 1.0 - voiceStep (512);
    EXPECT_NEAR (sum (20), 0.5 * keep, 1.0e-6);
    EXPECT_NEAR (sum (21), 0.0000005 * keep, 1.0e-12) << "clamped, not snapped";
}

//==============================================================================
TEST_F (ModulationMatrix, LfoWavesBendAndBiasAtTheirPhaseOffset)
{
    // Bend and bias of 0.5 leave a wave as it is. The stepped wave takes step n of 0..7 to 2n/7 -
    // 1, so phase 0.1875 falls in step 1 and gives -5/7. A shape beyond either end acts as the
    // nearest one: 7 is stepped and -2 is sine. For the saw at 0.1 with bias 0, -0.8 - 0.4 = -1.2
    // is clamped to -1.
    struct Case
    {
        int shape;
        float phase, bend, bias, expected;
    };

    const Case cases[] = {
        // stepped: eight levels, and just below a whole cycle is the top step
        { 3, 0.0625f, 0.5f, 0.5f, -1.0f },
        { 3, 0.1875f, 0.5f, 0.5f, -5.0f / 7.0f },
        { 3, 0.3125f, 0.5f, 0.5f, -3.0f / 7.0f },
        { 3, 0.4375f, 0.5f, 0.5f, -1.0f / 7.0f },
        { 3, 0.5625f, 0.5f, 0.5f, 1.0f / 7.0f },
        { 3, 0.6875f, 0.5f, 0.5f, 3.0f / 7.0f },
        { 3, 0.8125f, 0.5f, 0.5f, 5.0f / 7.0f },
        { 3, 0.9999f, 0.5f, 0.5f, 1.0f },
        { 7, 0.9999f, 0.5f, 0.5f, 1.0f },
        // triangle starts low and peaks at half cycle; saw rises; sine peaks at a quarter
        { 1, 0.0f, 0.5f, 0.5f, -1.0f },
        { 1, 0.5f, 0.5f, 0.5f, 1.0f },
        { 2, 0.75f, 0.5f, 0.5f, 0.5f },
        { 0, 0.25f, 0.5f, 0.5f, 1.0f },
        { -2, 0.75f, 0.5f, 0.5f, -1.0f },
        // bend 0 raises the magnitude to the 4th power, bend 1 to the 0.25th, keeping the sign
        { 2, 0.75f, 0.0f, 0.5f, 0.0625f },
        { 2, 0.25f, 0.0f, 0.5f, -0.0625f },
        { 2, 0.75f, 1.0f, 0.5f, 0.8408964f },
        // bias adds up to ±0.4 and the result is clamped
        { 2, 0.75f, 0.5f, 1.0f, 0.9f },
        { 2, 0.1f, 0.5f, 0.0f, -1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "shape " << c.shape << " phase " << c.phase << " bend " << c.bend << " bias " << c.bias);
        SetUp();
        auto& p = pad();
        p.lfo1Enabled = true;
        p.lfo1Depth = 0.85f;
        p.lfo1Rate = 0.005f; // the slowest rate: 200 samples move the phase by 0.00002 cycles
        p.lfo1Shape = c.shape;
        p.lfo1Phase = c.phase;
        p.lfo1Bend = c.bend;
        p.lfo1Bias = c.bias;
        p.lfo1Smooth = 0.0f;

        segment (200); // the smoothing step is at its upper bound, 0.18

        // The value starts at 0 and moves 0.18 of the way to the wave, so the wave at 0.5 reads
        // 0.09. Depth is not part of it; it scales the source only where a slot uses it.
        EXPECT_NEAR (matrix->sources().lfoValue[0], 0.18f * c.expected, 2.0e-5);
    }
}

TEST_F (ModulationMatrix, LfoSmoothingStepDependsOnSmoothAndSegmentLength)
{
    struct Case
    {
        float smooth;
        int length;
        double expectedStep;
    };

    // The share per sample falls from 0.00134 at smooth 0 to 0.00014 at smooth 1, and is 0.00044
    // halfway. It compounds over the segment, so 100 samples at 0.00044 cover about 0.0431. At
    // smooth 0, 200 samples would cover 0.235 and are held at 0.18.
    const Case cases[] = {
        { 0.0f, 1, 0.00134 },
        { 1.0f, 1, 0.00014 },
        { 0.5f, 100, 1.0 - std::pow (1.0 - (0.0012 * 0.25 + 0.00014), 100.0) },
        { 0.0f, 200, 0.18 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "smooth " << c.smooth << ", " << c.length << " samples");
        SetUp();
        auto& p = pad();
        p.lfo1Enabled = true;
        p.lfo1Depth = 0.5f;
        p.lfo1Rate = 0.005f;
        p.lfo1Shape = 1;
        p.lfo1Phase = 0.5f; // triangle at +1
        p.lfo1Smooth = c.smooth;

        segment (c.length);
        // The tolerance is relative, 0.2 percent, because the expected steps range from 0.00014 to
        // 0.18.
        EXPECT_NEAR (matrix->sources().lfoValue[0], c.expectedStep, c.expectedStep * 2.0e-3);
    }
}

TEST_F (ModulationMatrix, LfoPhaseAdvancesPerSegmentAndIsIndependentOfTheSplit)
{
    auto& p = pad();
    p.lfo1Enabled = true;
    p.lfo1Depth = 0.3f;
    p.lfo1Rate = 2.0f;

    // The rate makes a round trip through the matrix's position space, hence the tolerances.
    segment (12000); // a quarter second at 2 Hz: half a cycle
    EXPECT_NEAR (matrix->sources().lfoPhase[0], juce::MathConstants<double>::pi, 1.0e-6);

    // These 24000 samples last half a second, one cycle at 2 Hz, so the phase wraps and returns to
    // pi instead of growing to three times pi.
    segment (6000);
    segment (6000);
    segment (12000); // one whole cycle more, split three ways
    EXPECT_NEAR (matrix->sources().lfoPhase[0], juce::MathConstants<double>::pi, 3.0e-6);

    // An LFO that does not run keeps its phase: switched off, or with its depth at the threshold.
    matrix->sources().lfoPhase[0] = 1.0;
    // The depth must be above 0.0005 for the LFO to run. The phase is compared exactly, since a
    // stopped LFO must not touch it at all.
    p.lfo1Depth = 0.0005f;
    segment (12000);
    EXPECT_EQ (matrix->sources().lfoPhase[0], 1.0);
    p.lfo1Depth = 0.3f;
    p.lfo1Enabled = false;
    segment (12000);
    EXPECT_EQ (matrix->sources().lfoPhase[0], 1.0);
}

TEST_F (ModulationMatrix, AnLfoThatIsOffDecaysByAFixedShareEverySegment)
{
    for (const auto length : { 1, 4096 })
    {
        SetUp();
        // An idle LFO keeps 0.92 of its value per segment, so 0.5 becomes 0.46 after one sample as
        // well as after 4096. The fade therefore depends on how often the matrix is updated, not
        // on time.
        matrix->sources().lfoValue[1] = 0.5f;
        segment (length);
        EXPECT_NEAR (matrix->sources().lfoValue[1], 0.46f, 1.0e-7) << length;
    }

    // One more decay takes this to 0.00000092, below the 0.000001 limit, so it becomes exactly 0.
    matrix->sources().lfoValue[1] = 0.000001f;
    segment (64);
    EXPECT_EQ (matrix->sources().lfoValue[1], 0.0f) << "snapped";
}

TEST_F (ModulationMatrix, SourcesReadSettingsModulatedOneSegmentLate)
{
    // The mod wheel opens LFO 1's depth through the matrix; the LFO starts only in the segment after.
    modWheel = 1.0f;
    auto& p = pad();
    p.lfo1Enabled = true;
    p.lfo1Depth = 0.0f;
    p.lfo1Rate = 1.0f;
    // Target 115 is LFO 1's depth. The first segment ends with a sum of 0.022 there, but the LFO
    // was already handled with depth 0. The second one reads that sum, finds the depth above its
    // threshold and advances 0.1 of a cycle.
    setSlot (0, 6, 115, 1.0f);

    segment (4800);
    EXPECT_EQ (matrix->sources().lfoPhase[0], 0.0);

    segment (4800);
    EXPECT_NEAR (matrix->sources().lfoPhase[0], juce::MathConstants<double>::twoPi * 0.1, 1.0e-6);
}

//==============================================================================
TEST_F (ModulationMatrix, RandomSourcesDrawInOrderFromOneSharedState)
{
    // Random 1 covers 12 * 50000 / 48000 = 12.5 steps and Random 2 about 1.04, which leaves clocks
    // of 0.5 and 0.042. All twelve draws of Random 1 come before the one of Random 2; taking turns
    // would give both sources other values.
    auto& p = pad();
    p.rnd1Enabled = p.rnd2Enabled = true;
    p.rnd1Depth = p.rnd2Depth = 0.5f;
    p.rnd1Rate = 12.0f;
    p.rnd2Rate = 1.0f;
    p.rnd1Bias = 0.75f;
    p.rnd2Bias = 0.5f;
    p.rnd1Smooth = p.rnd2Smooth = 0.0f;

    // Read from the matrix before it runs, so the prediction works from whatever state the
    // generator starts with.
    auto x = matrix->sources().modulationRandomState;
    float expectedStep[2] {};

    for (int draw = 0; draw < 12; ++draw)
    {
        x = xorshift (x);
        // The low 24 bits run from 0 to 16777215, so the division gives 0..2 and the subtraction
        // -1..1. A bias of 0.75 adds 0.8 * 0.25 = 0.2 before the clamp. Every draw replaces the
        // step, so only the twelfth one remains.
        expectedStep[0] = std::clamp ((float) (x & 0xFFFFFFu) / 8388607.5f - 1.0f + 0.8f * 0.25f, -1.0f, 1.0f);
    }

    x = xorshift (x);
    expectedStep[1] = std::clamp ((float) (x & 0xFFFFFFu) / 8388607.5f - 1.0f, -1.0f, 1.0f);

    segment (50000); // 12.5 steps' time for Random 1: twelve draws, then one for Random 2

    EXPECT_EQ (matrix->sources().modulationRandomState, x);
    const double expectedClock[2] = { 0.5, 50000.0 / 48000.0 - 1.0 };

    for (int n = 0; n < 2; ++n)
    {
        EXPECT_FLOAT_EQ (matrix->sources().randomSources[n].step, expectedStep[n]) << n;
        // The value glides towards the last step only, by the same upper bound of 0.18 as the
        // LFOs; the eleven earlier draws leave no trace in it.
        EXPECT_NEAR (matrix->sources().randomSources[n].value, 0.18f * expectedStep[n], 1.0e-6) << n;
        EXPECT_NEAR (matrix->sources().randomPhase[n], expectedClock[n], 1.0e-5) << n;
    }
}

TEST_F (ModulationMatrix, ARandomSourceThatDoesNotRunDropsItsStepAndDecays)
{
    struct Case
    {
        const char* name;
        bool enabled;
        float depth;
    };

    for (const auto& c : { Case { "switched off", false, 0.5f }, Case { "depth at the threshold", true, 0.0005f } })
    {
        SCOPED_TRACE (c.name);
        SetUp();
        auto& p = pad();
        p.rnd1Enabled = c.enabled;
        p.rnd1Depth = c.depth;
        p.rnd1Rate = 12.0f;
        // The value is 0.5 and the step 0.3. In the second of audio that follows, a running source
        // at this rate would draw twelve times, so an unchanged generator state proves that it
        // stood still.
        matrix->sources().randomSources[0] = { 0.5f, 0.3f };
        matrix->sources().randomPhase[0] = 0.4;
        const auto state = matrix->sources().modulationRandomState;

        segment (48000);

        EXPECT_EQ (matrix->sources().randomSources[0].step, 0.0f);
        EXPECT_NEAR (matrix->sources().randomSources[0].value, 0.46f, 1.0e-7);
        EXPECT_EQ (matrix->sources().randomPhase[0], 0.4);
        EXPECT_EQ (matrix->sources().modulationRandomState, state);

        // Unlike an idle LFO, an idle random source only shrinks by its factor of 0.92 and is not
        // snapped, so even a tiny value stays above zero.
        matrix->sources().randomSources[0].value = 0.0000001f;
        segment (64);
        EXPECT_GT (matrix->sources().randomSources[0].value, 0.0f) << "no snap to zero";
    }
}

TEST_F (ModulationMatrix, LfoAndRandomSourcesAreScaledByDepthWhenSwitchedOn)
{
    auto& p = pad();
    p.lfo2Enabled = true;
    p.lfo2Depth = 0.425f; // half of full depth
    p.lfo2Rate = 0.005f;
    p.lfo2Shape = 1;
    p.lfo2Phase = 0.5f;
    p.lfo2Smooth = 0.0f;
    // The contribution is depth / 0.85 times the LFO's value: 0.5 * 0.18 = 0.09. Scaling happens
    // as the slot reads the source, so lfoValue itself stays at 0.18.
    setSlot (0, 2, 30, 1.0f);
    setSlot (1, 5, 31, 1.0f); // Random 2, switched off: contributes 0
    // A leftover value, still decaying after the switch-off. The slot has to give 0 anyway, so the
    // switch is looked at as well as the value.
    matrix->sources().randomSources[1].value = 0.7f;

    segment (200);

    EXPECT_NEAR (raw (30), 0.5f * matrix->sources().lfoValue[1], 1.0e-7);
    EXPECT_NEAR (raw (30), 0.5f * 0.18f, 1.0e-5);
    EXPECT_EQ (raw (31), 0.0f);
}

//==============================================================================
// Applying the sums to a working copy.

namespace
{
std::vector<std::vector<std::string>> readTable (const juce::String& fileName)
{
    // A file that cannot be opened gives an empty table, which the callers catch with their check
    // for 187 rows.
    std::ifstream in (testDataFile (fileName).getFullPathName().toStdString());
    std::vector<std::vector<std::string>> rows;
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::vector<std::string> cells;
        std::stringstream cellStream (line);
        std::string cell;

        while (std::getline (cellStream, cell, '\t'))
            cells.push_back (cell);

        rows.push_back (cells);
    }

    return rows;
}

// "modEnv3Decay" moves motionEnvDecay[2]; every other target moves the field its parameter id names.
std::string fieldNameForParameter (const std::string& id)
{
    // The digit is at index 6 and the rest of the name starts at 7; envelopes count from 1 in ids
    // and from 0 in the arrays. This works for one-digit numbers only.
    if (id.rfind ("modEnv", 0) == 0)
        return "motionEnv" + id.substr (7) + "[" + std::to_string (id[6] - '1') + "]";

    return id;
}

PresetData applied (PresetData pad, int target, float sum)
{
    // One target gets the sum and all others 0. The preset comes in by value, so the caller's base
    // stays unchanged and can serve for the next target.
    std::array<float, halvane::numModulationTargets> sums {};
    sums[(size_t) target] = sum;
    halvane::applyExpandedMatrixTargetModulation (pad, sums);
    return pad;
}
} // namespace

TEST (MatrixTargets, TableMatchesTheReferenceListOfParametersAndRules)
{
    const auto rows = readTable ("matrix-target-rules.tsv");
    ASSERT_EQ (rows.size(), 187u);

    // Row 0 belongs to "no target" and has an empty id; the file lists only the 187 real ones.
    EXPECT_STREQ (halvane::getMatrixTargetRow (0).parameterId, "");

    for (const auto& line : rows)
    {
        const auto k = std::stoi (line[0]);
        const auto& row = halvane::getMatrixTargetRow (k);
        const auto& rule = line[2];
        SCOPED_TRACE (line[1]);

        EXPECT_EQ (std::string (row.parameterId), line[1]);

        if (rule == "core")
            EXPECT_EQ (row.rule, TargetRule::core);
        else if (rule == "U")
            EXPECT_EQ (row.rule, TargetRule::unit);
        else if (rule == "C")
            EXPECT_EQ (row.rule, TargetRule::coarse);
        else if (rule == "EA")
            EXPECT_EQ (row.rule, TargetRule::attack);
        else if (rule == "ED")
            EXPECT_EQ (row.rule, TargetRule::decay);
        else if (rule == "ES")
            EXPECT_EQ (row.rule, TargetRule::sustain);
        else if (rule == "ER")
            EXPECT_EQ (row.rule, TargetRule::release);
        else
        {
            // What remains is a rule with a range: a letter, a separator, then low and high around
            // a comma. R stands for linear, and other letters reaching this branch for
            // logarithmic.
            EXPECT_EQ (row.rule, rule[0] == 'R' ? TargetRule::linear : TargetRule::logarithmic);
            const auto comma = rule.find (',');
            EXPECT_FLOAT_EQ (row.low, std::stof (rule.substr (2, comma - 2)));
            EXPECT_FLOAT_EQ (row.high, std::stof (rule.substr (comma + 1)));
        }
    }
}

TEST (MatrixTargets, EveryExpandedTargetMovesOnlyTheFieldItsParameterFeeds)
{
    const auto rows = readTable ("matrix-target-rules.tsv");
    ASSERT_EQ (rows.size(), 187u);
    const PresetData base;

    for (const auto& row : rows)
    {
        const auto k = std::stoi (row[0]);

        // Targets 1 to 13 are core targets, which the function under test leaves alone, so they
        // have no field to look for here.
        if (k < 14)
            continue;

        SCOPED_TRACE (row[1]);

        // Every other target makes the same round trip in both copies, so only the moved field differs.
        // A field at the top of its range only moves down.
        const auto reference = applied (base, k, 0.0f);
        auto changed = changedValues (reference, applied (base, k, 0.3f));
        if (changed.empty())
            changed = changedValues (reference, applied (base, k, -0.3f));

        EXPECT_EQ (changed, std::vector<std::string> { fieldNameForParameter (row[1]) });
    }
}

TEST (MatrixTargets, CoreTargetsAndZeroSumsLeaveTheCopyAsItWas)
{
    PresetData base;
    base.osc1Coarse = 7;
    base.attack = 0.3f;
    base.filter2Cutoff = 455.0f;

    // Core targets get the largest sum, so a single one handled here by mistake would show
    // clearly. The other targets stay at 0, and their fields must survive the conversion.
    std::array<float, halvane::numModulationTargets> sums {};
    for (int k = 1; k <= 13; ++k)
        sums[(size_t) k] = 1.0f;

    auto pad = base;
    halvane::applyExpandedMatrixTargetModulation (pad, sums);

    const auto before = namedValues (base);
    const auto after = namedValues (pad);

    // The tolerance grows with the value: 0.00455 for the cutoff of 455, but 0.00001 for fields up
    // to 1.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_NEAR (after[i].value, before[i].value, 1.0e-5f * std::max (1.0f, std::abs (before[i].value))) << before[i].name;
}

TEST (MatrixTargets, RulesMoveValuesInTheirPositionSpace)
{
    struct Case
    {
        const char* name;
        int target;
        float& (*field) (PresetData&);
        float initial, sum, expected, tolerance;
    };

    // A sum shifts the position within the range, not the value. Half the logarithmic range from
    // 80 to 18000 is a factor of 15, hence 1200. Attack is quadratic, so its middle is 0.005 +
    // 5.495 * 0.25 = 1.37875. Sustain runs from 0.02 to 1, so a quarter is 0.245 and 0.51 drops to
    // 0.265.
    const Case cases[] = {
        { "attack from its shortest to its longest", 137, [] (PresetData& p) -> float& { return p.attack; }, 0.005f, 1.0f, 5.5f, 1.0e-5f },
        { "attack from its middle to its shortest", 137, [] (PresetData& p) -> float& { return p.attack; }, 1.37875f, -0.5f, 0.005f,
          1.0e-5f },
        { "filter 2 cutoff, logarithmic", 63, [] (PresetData& p) -> float& { return p.filter2Cutoff; }, 80.0f, 0.5f, 1200.0f, 0.01f },
        { "noise cutoff, logarithmic", 39, [] (PresetData& p) -> float& { return p.noiseFilterCutoff; }, 300.0f, 0.5f, 2323.79f, 0.01f },
        { "LFO rate to the top", 114, [] (PresetData& p) -> float& { return p.lfo1Rate; }, 0.005f, 1.0f, 12.0f, 1.0e-4f },
        { "fine tune, linear", 18, [] (PresetData& p) -> float& { return p.osc1Fine; }, 0.0f, 0.25f, 50.0f, 1.0e-4f },
        { "fine tune clamped at the top", 24, [] (PresetData& p) -> float& { return p.osc2Fine; }, 90.0f, 0.5f, 100.0f, 1.0e-4f },
        { "delay feedback, linear", 108, [] (PresetData& p) -> float& { return p.delayFeedback; }, 0.4f, -0.25f, 0.21f, 1.0e-6f },
        { "warmth, unit, clamped", 14, [] (PresetData& p) -> float& { return p.warmth; }, 0.5f, 0.7f, 1.0f, 0.0f },
        { "warmth, unit", 14, [] (PresetData& p) -> float& { return p.warmth; }, 0.5f, -0.2f, 0.3f, 1.0e-7f },
        { "a sum above 1 acts as 1", 19, [] (PresetData& p) -> float& { return p.osc1Level; }, 0.0f, 1.7f, 1.0f, 0.0f },
        { "decay to its longest", 138, [] (PresetData& p) -> float& { return p.decay; }, 0.035f, 1.0f, 5.0f, 1.0e-5f },
        { "decay from its middle to its shortest", 144, [] (PresetData& p) -> float& { return p.filterEnvDecay; }, 1.41227f, -0.5f, 0.035f,
          1.0e-4f },
        { "sustain, clamped at 1", 139, [] (PresetData& p) -> float& { return p.sustain; }, 0.51f, 0.5f, 1.0f, 1.0e-6f },
        { "sustain down a quarter", 151, [] (PresetData& p) -> float& { return p.envGestureSustain; }, 0.51f, -0.25f, 0.265f, 1.0e-6f },
        { "release from its shortest to its middle", 140, [] (PresetData& p) -> float& { return p.release; }, 0.08f, 0.5f, 2.31f, 1.0e-5f },
        { "motion envelope 1 sustain", 166, [] (PresetData& p) -> float& { return p.motionEnvSustain[0]; }, 0.65f, -1.0f, 0.02f, 1.0e-6f },
        { "motion envelope 3 decay", 177, [] (PresetData& p) -> float& { return p.motionEnvDecay[2]; }, 0.035f, 1.0f, 5.0f, 1.0e-5f },
        { "motion envelope 4 velocity", 187, [] (PresetData& p) -> float& { return p.motionEnvVelocity[3]; }, 0.12f, 0.3f, 0.42f, 1.0e-6f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PresetData pad;
        // The accessor returns a reference, so one function both sets the starting value here and
        // reads the result below.
        c.field (pad) = c.initial;
        pad = applied (pad, c.target, c.sum);
        EXPECT_NEAR (c.field (pad), c.expected, c.tolerance);
    }
}

TEST (MatrixTargets, CoarseTuningMovesInWholeSemitones)
{
    struct Case
    {
        int initial;
        float sum;
        int expected;
    };

    // The range of -24 to 24 spans 48 semitones, and the result is rounded. A sum of 0.26 moves
    // 12.48 and gives 12; from 5, -0.1 moves 4.8 down to 0.2 and gives 0; from -24, 0.01 reaches
    // -23.52 and falls back. A start of 30 is pulled to 24 even without a sum.
    const Case cases[] = { { 0, 0.25f, 12 }, { 0, 0.26f, 12 },    { 0, 0.5f, 24 },  { 0, 1.0f, 24 },      { 0, -1.0f, -24 },
                           { 5, -0.1f, 0 },  { -24, 0.01f, -24 }, { 30, 0.0f, 24 }, { 0, 0.2708333f, 13 } };

    for (const auto& c : cases)
    {
        PresetData pad;
        pad.osc2Coarse = c.initial;
        EXPECT_EQ (applied (pad, 113, c.sum).osc2Coarse, c.expected) << c.initial << " + " << c.sum;
    }
}

TEST (MatrixTargets, OutOfRangeAndNonFiniteValuesComeBackInRange)
{
    struct Case
    {
        TargetRule rule;
        float low, high, value, sum, expected;
    };

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The value is brought into range before the sum applies: 5 becomes 1.2, then half of the 1.15
    // range is taken off, leaving 0.625. NaN starts from the low end, and a range with equal ends
    // yields that one value.
    const Case cases[] = {
        { TargetRule::linear, 0.05f, 1.2f, nan, 0.0f, 0.05f },
        { TargetRule::linear, 0.05f, 1.2f, 5.0f, -0.5f, 0.625f },
        { TargetRule::linear, 1.0f, 1.0f, 3.0f, 0.5f, 1.0f },
        { TargetRule::logarithmic, 80.0f, 18000.0f, nan, 0.0f, 80.0f },
        { TargetRule::logarithmic, 80.0f, 18000.0f, 40000.0f, 0.0f, 18000.0f },
        { TargetRule::attack, 0.005f, 5.5f, -3.0f, 0.0f, 0.005f },
        { TargetRule::release, 0.08f, 9.0f, 30.0f, 0.0f, 9.0f },
        { TargetRule::unit, 0.0f, 1.0f, nan, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (halvane::applyMatrixTargetRule (c.rule, c.low, c.high, c.value, c.sum), c.expected,
                     1.0e-3f * std::max (1.0f, c.expected))
            << (int) c.rule << " value " << c.value;
}
