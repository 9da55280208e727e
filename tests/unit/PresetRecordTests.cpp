#include "support/TestSupport.h"

using PresetData = HalvaneStrellAudioProcessor::PresetData;

TEST (PresetRecord, DefaultsDescribeTheRecordsOwnSound)
{
    const PresetData d;

    EXPECT_EQ (d.name, "Ethereal Horizons");
    EXPECT_EQ (d.category, "All Presets");
    EXPECT_EQ (d.seed, 1);
    EXPECT_EQ (d.performanceMode, 1);
    EXPECT_FLOAT_EQ (d.filter1Cutoff, 3200.0f);
    EXPECT_FLOAT_EQ (d.filter2Cutoff, 6200.0f);
    EXPECT_EQ (d.unisonVoices, 4);
    EXPECT_EQ (d.osc2Wave, 2);
    EXPECT_EQ (d.filter1Slope, 1);
    EXPECT_EQ (d.filter2Slope, 0);
    EXPECT_FLOAT_EQ (d.engineGain, 0.78f);
    EXPECT_FLOAT_EQ (d.attack, 1.35f);
    EXPECT_FLOAT_EQ (d.whiteNoiseMix, 0.006f);
    EXPECT_FLOAT_EQ (d.unisonSpread, 14.0f);
    EXPECT_TRUE (d.chorus);
    EXPECT_FALSE (d.ensemble);
    EXPECT_TRUE (d.reverb);
    EXPECT_TRUE (d.glideEnabled);
    EXPECT_FALSE (d.delayEnabled);

    const std::array<bool, 4> motionOn { true, true, false, false };
    const std::array<float, 4> motionAttack { 0.8f, 1.2f, 2.2f, 3.2f };
    const std::array<float, 4> motionRelease { 3.2f, 4.8f, 6.2f, 7.5f };
    EXPECT_EQ (d.motionEnvEnabled, motionOn);
    EXPECT_EQ (d.motionEnvAttack, motionAttack);
    EXPECT_EQ (d.motionEnvRelease, motionRelease);

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FALSE (d.matrixEnabled[(size_t) i]);
        EXPECT_EQ (d.matrixSource[(size_t) i], 0);
        EXPECT_EQ (d.matrixTarget[(size_t) i], 0);
        EXPECT_EQ (d.matrixAmount[(size_t) i], 0.0f);
    }
}

TEST (PresetRecord, CopiesAreIndependentAndMovesCarryTheValues)
{
    PresetData source;
    source.name = "Source";
    source.seed = -123456789012345LL;
    source.performanceMode = 3;
    source.matrixTarget[7] = 99;
    source.motionEnvCurve[2] = 0.9f;

    PresetData constructed (source);
    PresetData assigned;
    assigned = source;

    for (auto* copy : { &constructed, &assigned })
    {
        EXPECT_EQ (copy->name, "Source");
        EXPECT_EQ (copy->seed, -123456789012345LL);
        EXPECT_EQ (copy->performanceMode, 3);
        EXPECT_EQ (copy->matrixTarget[7], 99);
        EXPECT_FLOAT_EQ (copy->motionEnvCurve[2], 0.9f);

        copy->name = "Changed";
        copy->matrixTarget[7] = 1;
        copy->motionEnvCurve[2] = 0.1f;
    }

    EXPECT_EQ (source.name, "Source");
    EXPECT_EQ (source.matrixTarget[7], 99);
    EXPECT_FLOAT_EQ (source.motionEnvCurve[2], 0.9f);

    PresetData moved (std::move (source));
    EXPECT_EQ (moved.name, "Source");
    EXPECT_EQ (moved.matrixTarget[7], 99);

    PresetData moveAssigned;
    moveAssigned = std::move (moved);
    EXPECT_EQ (moveAssigned.name, "Source");
    EXPECT_EQ (moveAssigned.performanceMode, 3);
}
