/*
 * Checks the values that meters and knobs read back from the engine. Most tests drive a modulation
 * matrix in one of two ways: they store amounts straight into its atomic LED array, or they let
 * updateModulationTelemetry compute them from a preset's slots. The amounts are then read by
 * parameter id or target index, which separates faults of lookup and clamping from faults of the
 * computation. The last test does the same for the activity value of the output stage.
 */
#include "processor/engine/ModulationMatrix.h"
#include "processor/plugin/OutputStage.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace halvane::test;
using halvane::PresetData;

namespace
{
// The parameter id of every target, in target order, from the reference list.
std::vector<std::pair<int, juce::String>> targetParameters()
{
    // A file that can't be opened gives no rows instead of an error, so callers must check the row
    // count.
    std::ifstream in (testDataFile ("matrix-target-rules.tsv").getFullPathName().toStdString());
    std::vector<std::pair<int, juce::String>> rows;
    int index = 0;
    std::string id, rule;
    std::string line;

    while (std::getline (in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;

        std::istringstream cells (line);
        // The index comes from the row itself, not from its position. The rule cell is read but
        // not returned.
        cells >> index >> id >> rule;
        rows.emplace_back (index, juce::String (id));
    }

    return rows;
}

void setLed (halvane::ModulationMatrix& matrix, int target, float value) { matrix.state().ledAmounts[target].store (value); }
} // namespace

TEST (ModulationReadout, EveryTargetParameterReadsItsOwnLedAmount)
{
    halvane::ModulationMatrix matrix;
    const auto rows = targetParameters();
    // This has to stop the test: with no rows, both loops below would run zero times and pass.
    ASSERT_EQ (rows.size(), 187u);

    for (const auto& [k, id] : rows)
        setLed (matrix, k, -0.9f + 0.009f * (float) k);

    // By id, and in two steps as the editor's knobs read it: the target found once, then its amount.
    for (const auto& [k, id] : rows)
    {
        EXPECT_FLOAT_EQ (matrix.getModulationLedAmountForParameter (id), -0.9f + 0.009f * (float) k) << id;
        EXPECT_EQ (halvane::findMatrixTargetForParameter (id), k) << id;
        EXPECT_FLOAT_EQ (matrix.getModulationLedAmount (k), -0.9f + 0.009f * (float) k) << id;
    }
}

TEST (ModulationReadout, IdsThatNameNoTargetReadZero)
{
    halvane::ModulationMatrix matrix;

    // Index 0 is filled as well, so a zero read below comes from the lookup and not from an empty
    // store.
    for (int k = 0; k < halvane::numModulationTargets; ++k)
        setLed (matrix, k, 0.7f);

    for (const auto* id : { "output", "Tone", "TONE", "lfo1Rate ", " lfo1Rate", "halvane", "drift", "lfo1Phase", "chorus",
                            "performanceMode", "matrix1Amount", "motionEnv1Attack", "modEnv1attack", "modEnv5Attack", "" })
    {
        EXPECT_EQ (matrix.getModulationLedAmountForParameter (id), 0.0f) << "'" << id << "'";
        EXPECT_EQ (halvane::findMatrixTargetForParameter (id), 0) << "'" << id << "'";
    }

    // Off, and indices no target has.
    for (const auto k : { 0, -1, halvane::numModulationTargets, 100000 })
        EXPECT_EQ (matrix.getModulationLedAmount (k), 0.0f) << k;
}

TEST (ModulationReadout, LedAmountsAreClampedAndFollowTheRawSlotSum)
{
    halvane::ModulationMatrix matrix;

    setLed (matrix, 7, 1.5f);
    setLed (matrix, 8, -3.0f);
    EXPECT_EQ (matrix.getModulationLedAmountForParameter ("filter1Cutoff"), 1.0f);
    EXPECT_EQ (matrix.getModulationLedAmountForParameter ("filter1Resonance"), -1.0f);

    // One segment with a slot: the LED shows the raw sum while the smoothed sum has barely moved.
    PresetData pad;
    // Slot 0 sends 0.6 at an amount of 0.5 to target 63, a raw sum of 0.3.
    pad.matrixEnabled[0] = true;
    pad.matrixSource[0] = 6;
    pad.matrixTarget[0] = 63;
    pad.matrixAmount[0] = 0.5f;
    const auto modWheel = 0.6f;
    matrix.updateModulationTelemetry (pad, modWheel, 0.0f, false, 512, 48000.0);

    EXPECT_NEAR (matrix.getModulationLedAmountForParameter ("filter2Cutoff"), 0.3f, 1.0e-6f);
    EXPECT_LT (matrix.getVoiceSums()[63], 0.02f);
    // This target still held 1.5 from above, so an update must rewrite LEDs that no slot feeds.
    EXPECT_EQ (matrix.getModulationLedAmountForParameter ("filter1Cutoff"), 0.0f) << "other targets read 0";

    // Without an enabled slot every LED reads 0 from the next segment on.
    pad.matrixEnabled[0] = false;
    // One sample is enough because the LED skips the smoothing.
    matrix.updateModulationTelemetry (pad, modWheel, 0.0f, false, 1, 48000.0);
    for (int k = 0; k < halvane::numModulationTargets; ++k)
        EXPECT_EQ (matrix.state().ledAmounts[k].load(), 0.0f) << k;
}

TEST (ModulationReadout, AnLfoAtFullDepthSwingsTheLedWithinTheSlotAmount)
{
    halvane::ModulationMatrix matrix;
    PresetData pad;
    pad.performanceMode = 0;
    pad.lfo1Enabled = true;
    // Depth times slot amount would peak at 0.85 x 0.5 = 0.425, so the 0.45 bounds below need a
    // wider swing than that plain product.
    pad.lfo1Depth = 0.85f;
    pad.lfo1Rate = 0.2f;
    pad.lfo1Shape = 0;
    pad.lfo1Smooth = 0.0f;
    pad.matrixEnabled[4] = true;
    pad.matrixSource[4] = 1;
    pad.matrixTarget[4] = 20;
    pad.matrixAmount[4] = 0.5f;

    float lowest = 0.0f, highest = 0.0f;

    for (int i = 0; i < 400; ++i) // 20 s in segments of 50 ms: four LFO cycles
    {
        matrix.updateModulationTelemetry (pad, 0.0f, 0.0f, false, 2400, 48000.0);
        const auto led = matrix.getModulationLedAmountForParameter ("osc1Shape");
        lowest = std::min (lowest, led);
        highest = std::max (highest, led);
    }

    EXPECT_GE (lowest, -0.5f);
    EXPECT_LE (highest, 0.5f);
    EXPECT_LT (lowest, -0.45f);
    EXPECT_GT (highest, 0.45f);
}

TEST (ModulationReadout, OutputActivityReadsZeroBeforeTheFirstBlockAndStaysInRange)
{
    halvane::OutputStage output;
    EXPECT_EQ (output.getActivity(), 0.0f);

    output.setActivity (2.5f);
    EXPECT_EQ (output.getActivity(), 1.0f);
    output.setActivity (-0.5f);
    EXPECT_EQ (output.getActivity(), 0.0f);
}
