/*
 * Pins the values of a default-constructed PresetData, so that a changed initialiser shows up as a
 * failure. These are the record's own defaults, separate from the factory presets.
 */
#include "processor/preset/PresetData.h"

#include <gtest/gtest.h>

using halvane::PresetData;

TEST (PresetRecord, DefaultsDescribeTheRecordsOwnSound)
{
    const PresetData d;

    EXPECT_EQ (d.name, "Ethereal Horizons");
    EXPECT_EQ (d.category, "All Presets");
    EXPECT_EQ (d.seed, 1);
    EXPECT_EQ (d.performanceMode, 1);
    // EXPECT_FLOAT_EQ tolerates a few units of rounding in the last place.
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
    // Array comparison is exact for each element, so the literals above must round to the same
    // floats as the defaults.
    EXPECT_EQ (d.motionEnvEnabled, motionOn);
    EXPECT_EQ (d.motionEnvAttack, motionAttack);
    EXPECT_EQ (d.motionEnvRelease, motionRelease);

    // All 12 matrix slots start switched off, with source, target and amount at zero.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_FALSE (d.matrixEnabled[(size_t) i]);
        EXPECT_EQ (d.matrixSource[(size_t) i], 0);
        EXPECT_EQ (d.matrixTarget[(size_t) i], 0);
        EXPECT_EQ (d.matrixAmount[(size_t) i], 0.0f);
    }
}
