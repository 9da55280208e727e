#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <fstream>
#include <sstream>

using namespace halvane::test;
using A = HalvaneProcessorTestAccess;
using P = HalvaneStrellAudioProcessor;

namespace
{
// The parameter id of every target, in target order, from the reference list.
std::vector<std::pair<int, juce::String>> targetParameters()
{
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
        cells >> index >> id >> rule;
        rows.emplace_back (index, juce::String (id));
    }

    return rows;
}
} // namespace

TEST (ModulationReadout, EveryTargetParameterReadsItsOwnLedAmount)
{
    auto processor = makePreparedProcessor();
    const auto rows = targetParameters();
    ASSERT_EQ (rows.size(), 187u);

    for (const auto& [k, id] : rows)
        A::setLedAmount (*processor, k, -0.9f + 0.009f * (float) k);

    for (const auto& [k, id] : rows)
        EXPECT_FLOAT_EQ (processor->getModulationLedAmountForParameter (id), -0.9f + 0.009f * (float) k) << id;
}

TEST (ModulationReadout, IdsThatNameNoTargetReadZero)
{
    auto processor = makePreparedProcessor();

    for (int k = 0; k < P::numModulationTargets; ++k)
        A::setLedAmount (*processor, k, 0.7f);

    for (const auto* id : { "output", "Tone", "TONE", "lfo1Rate ", " lfo1Rate", "halvane", "drift", "lfo1Phase", "chorus",
                            "performanceMode", "matrix1Amount", "motionEnv1Attack", "modEnv1attack", "modEnv5Attack", "" })
        EXPECT_EQ (processor->getModulationLedAmountForParameter (id), 0.0f) << "'" << id << "'";
}

TEST (ModulationReadout, LedAmountsAreClampedAndFollowTheRawSlotSum)
{
    auto processor = makePreparedProcessor();

    A::setLedAmount (*processor, 7, 1.5f);
    A::setLedAmount (*processor, 8, -3.0f);
    EXPECT_EQ (processor->getModulationLedAmountForParameter ("filter1Cutoff"), 1.0f);
    EXPECT_EQ (processor->getModulationLedAmountForParameter ("filter1Resonance"), -1.0f);

    // One segment with a slot: the LED shows the raw sum while the smoothed sum has barely moved.
    auto& pad = A::currentPad (*processor);
    pad = P::PresetData {};
    pad.matrixEnabled[0] = true;
    pad.matrixSource[0] = 6;
    pad.matrixTarget[0] = 63;
    pad.matrixAmount[0] = 0.5f;
    A::setModWheel (*processor, 0.6f);
    A::updateModulationTelemetry (*processor, 512);

    EXPECT_NEAR (processor->getModulationLedAmountForParameter ("filter2Cutoff"), 0.3f, 1.0e-6f);
    EXPECT_LT (A::sumsForVoices (*processor)[63], 0.02f);
    EXPECT_EQ (processor->getModulationLedAmountForParameter ("filter1Cutoff"), 0.0f) << "other targets read 0";

    // Without an enabled slot every LED reads 0 from the next segment on.
    pad.matrixEnabled[0] = false;
    A::updateModulationTelemetry (*processor, 1);
    for (int k = 0; k < P::numModulationTargets; ++k)
        EXPECT_EQ (A::ledAmount (*processor, k), 0.0f) << k;
}

TEST (ModulationReadout, AnLfoAtFullDepthSwingsTheLedWithinTheSlotAmount)
{
    auto processor = makePreparedProcessor();
    auto& pad = A::currentPad (*processor);
    pad = P::PresetData {};
    pad.performanceMode = 0;
    pad.lfo1Enabled = true;
    pad.lfo1Depth = 0.85f;
    pad.lfo1Rate = 0.2f;
    pad.lfo1Shape = 0;
    pad.lfo1Smooth = 0.0f;
    pad.matrixEnabled[4] = true;
    pad.matrixSource[4] = 1;
    pad.matrixTarget[4] = 20;
    pad.matrixAmount[4] = 0.5f;

    float lowest = 0.0f, highest = 0.0f;

    for (int i = 0; i < 400; ++i)   // 20 s in segments of 50 ms: four LFO cycles
    {
        A::updateModulationTelemetry (*processor, 2400);
        const auto led = processor->getModulationLedAmountForParameter ("osc1Shape");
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
    HalvaneStrellAudioProcessor processor;
    EXPECT_EQ (processor.getGuiOutputActivity(), 0.0f);

    A::setGuiOutputActivity (processor, 2.5f);
    EXPECT_EQ (processor.getGuiOutputActivity(), 1.0f);
    A::setGuiOutputActivity (processor, -0.5f);
    EXPECT_EQ (processor.getGuiOutputActivity(), 0.0f);
}
