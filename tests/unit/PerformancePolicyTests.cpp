// The performance-mode tables and the reduction of a working copy in the two saving modes.

#include "processor/engine/MatrixTargets.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/PresetSmoothing.h"
#include "support/PresetRecordCompare.h"

#include <cmath>
#include <limits>

using namespace halvane;
using namespace halvane::test;

namespace
{
// A record whose every reducible value is 1 (or on), so a reduction shows as its factor.
PresetData fullRecord (int mode)
{
    PresetData pad;

    // Only float and switch fields are raised here. Whole-number, text and seed fields have
    // neither of these two pointers and keep their defaults, so the whole-number fields that a
    // reduction touches are set by hand after the loop.
    for (const auto& field : presetFieldTable())
    {
        // Matrix slots keep their defaults. No row of the reductions table reads them, so the
        // saving-mode checks say nothing about how a slot is treated.
        if (field.kind == FieldKind::matrixAmount || field.kind == FieldKind::matrixEnabled)
            continue;
        if (field.floatRef != nullptr)
            *field.floatRef (pad) = 1.0f;
        else if (field.boolRef != nullptr)
            *field.boolRef (pad) = true;
    }

    // Each start value lies above at least one expected result: 8 voices must fall to 3 or 1,
    // slope 1 to 0 in both modes, and model 2 must survive mode 2 but fall to 0 in mode 3.
    pad.unisonVoices = 8;
    pad.filter1Slope = pad.filter2Slope = 1;
    pad.filter1Model = 2;
    pad.performanceMode = mode;
    return pad;
}

// One row of the expectation table: how to read a field, and the value it must hold after the
// policy has run in each saving mode. Switches and whole numbers are read as float too, so a
// single comparison serves all rows.
struct Reduction
{
    const char* name;
    float (*read) (const PresetData&);
    // For the fields that fullRecord sets by hand these are end results, not factors: unisonVoices
    // starts at 8 and filter1Model at 2.
    float cpuSaver, ultraSaver; // what a value of 1 (or on) becomes
};

// Expands to the first two initialisers of a row, the field's text for the failure message and a
// captureless lambda that converts to the plain function pointer. The argument is pasted after
// "p.", so an array element such as motionEnvEnabled[0] works as well.
#define HALVANE_FIELD(f) #f, [](const PresetData& p) { return (float) p.f; }

// A field that the policy starts to reduce needs a row here, as nothing else notices a field that
// is missing from the table. A switch reads as 1 or 0, so 1.0f means it stays on.
const Reduction reductions[] = {
    { HALVANE_FIELD (unisonVoices), 3.0f, 1.0f },
    { HALVANE_FIELD (unisonSpread), 0.58f, 0.35f },
    { HALVANE_FIELD (voiceVariation), 0.42f, 0.15f },
    { HALVANE_FIELD (unisonRandomPhaseEnabled), 1.0f, 0.0f },
    { HALVANE_FIELD (internalMotion1), 0.42f, 0.12f },
    { HALVANE_FIELD (internalMotion2), 0.42f, 0.12f },
    { HALVANE_FIELD (internalMotion3), 0.42f, 0.12f },
    { HALVANE_FIELD (slowDriftAmount), 0.42f, 0.12f },
    { HALVANE_FIELD (filterMotion), 0.42f, 0.12f },
    { HALVANE_FIELD (windMotion), 0.42f, 0.12f },
    { HALVANE_FIELD (shimmerMotion), 0.42f, 0.12f },
    { HALVANE_FIELD (textureMotion), 0.42f, 0.12f },
    { HALVANE_FIELD (sparkleMotion), 0.42f, 0.12f },
    { HALVANE_FIELD (auraRate), 0.5f, 0.2f },
    { HALVANE_FIELD (windAmount), 0.22f, 0.0f },
    { HALVANE_FIELD (whiteNoiseMix), 0.22f, 0.0f },
    { HALVANE_FIELD (pinkNoiseMix), 0.22f, 0.0f },
    { HALVANE_FIELD (subAmount), 0.62f, 0.3f },
    { HALVANE_FIELD (shimmerAmount), 0.34f, 0.0f },
    { HALVANE_FIELD (textureAmount), 0.34f, 0.0f },
    { HALVANE_FIELD (airTextureAmount), 0.34f, 0.0f },
    { HALVANE_FIELD (textureStereo), 0.35f, 0.0f },
    { HALVANE_FIELD (auraAmount), 0.24f, 0.0f },
    { HALVANE_FIELD (auraMorph), 0.35f, 0.0f },
    { HALVANE_FIELD (auraEnvAmount), 0.3f, 0.0f },
    { HALVANE_FIELD (airEnvAmount), 0.3f, 0.0f },
    { HALVANE_FIELD (harmonicGlowAmount), 0.2f, 0.0f },
    { HALVANE_FIELD (sparkleGlowEnabled), 0.0f, 0.0f },
    { HALVANE_FIELD (sparkleAmount), 0.0f, 0.0f },
    { HALVANE_FIELD (glowAmount), 0.0f, 0.0f },
    { HALVANE_FIELD (lfo2Enabled), 0.0f, 0.0f },
    { HALVANE_FIELD (rnd2Enabled), 0.0f, 0.0f },
    { HALVANE_FIELD (lfo1Enabled), 1.0f, 0.0f },
    { HALVANE_FIELD (lfo3Enabled), 1.0f, 0.0f },
    { HALVANE_FIELD (rnd1Enabled), 1.0f, 0.0f },
    { HALVANE_FIELD (motionEnvEnabled[0]), 1.0f, 0.0f },
    { HALVANE_FIELD (motionEnvEnabled[1]), 0.0f, 0.0f },
    { HALVANE_FIELD (motionEnvEnabled[2]), 0.0f, 0.0f },
    { HALVANE_FIELD (motionEnvEnabled[3]), 0.0f, 0.0f },
    { HALVANE_FIELD (lfo1Depth), 0.65f, 0.65f },
    { HALVANE_FIELD (lfo3Depth), 0.45f, 0.45f },
    { HALVANE_FIELD (rnd1Depth), 0.45f, 0.45f },
    { HALVANE_FIELD (motionEnvVelocity[0]), 0.5f, 0.5f },
    { HALVANE_FIELD (motionEnvVelocity[3]), 0.5f, 0.5f },
    { HALVANE_FIELD (filter2Enabled), 0.0f, 0.0f },
    { HALVANE_FIELD (filter2Drive), 0.0f, 0.0f },
    { HALVANE_FIELD (filter2EnvAmount), 0.0f, 0.0f },
    { HALVANE_FIELD (filter1Slope), 0.0f, 0.0f },
    { HALVANE_FIELD (filter2Slope), 0.0f, 0.0f },
    { HALVANE_FIELD (filter1Model), 2.0f, 0.0f },
    { HALVANE_FIELD (filter1Drive), 1.0f, 0.35f },
    { HALVANE_FIELD (filterEnvEnabled), 1.0f, 0.0f },
    { HALVANE_FIELD (softClipEnabled), 1.0f, 0.0f },
    { HALVANE_FIELD (chorusAmount), 0.42f, 0.0f },
    { HALVANE_FIELD (ensembleAmount), 0.42f, 0.0f },
    { HALVANE_FIELD (dimensionAmount), 0.42f, 0.0f },
    { HALVANE_FIELD (chorusMix), 0.42f, 0.0f },
    { HALVANE_FIELD (ensembleMix), 0.42f, 0.0f },
    { HALVANE_FIELD (dimensionMix), 0.42f, 0.0f },
    { HALVANE_FIELD (delayMix), 0.42f, 0.0f },
    { HALVANE_FIELD (reverbAmount), 0.3f, 0.0f },
    { HALVANE_FIELD (reverbMix), 0.34f, 0.0f },
    { HALVANE_FIELD (delayEnabled), 0.0f, 0.0f },
    { HALVANE_FIELD (ensemble), 0.0f, 0.0f },
    { HALVANE_FIELD (dimension), 0.0f, 0.0f },
    { HALVANE_FIELD (chorus), 1.0f, 0.0f },
    { HALVANE_FIELD (reverb), 1.0f, 0.0f },
    // Untouched in both modes.
    { HALVANE_FIELD (halvane), 1.0f, 1.0f },
    { HALVANE_FIELD (osc1Level), 1.0f, 1.0f },
    { HALVANE_FIELD (attack), 1.0f, 1.0f },
    { HALVANE_FIELD (filter1Cutoff), 1.0f, 1.0f },
    { HALVANE_FIELD (filter1Resonance), 1.0f, 1.0f },
    { HALVANE_FIELD (filter1EnvAmount), 1.0f, 1.0f },
    { HALVANE_FIELD (lfo1Rate), 1.0f, 1.0f },
    { HALVANE_FIELD (rnd1Rate), 1.0f, 1.0f },
    { HALVANE_FIELD (delayTime), 1.0f, 1.0f },
    { HALVANE_FIELD (reverbSize), 1.0f, 1.0f },
    { HALVANE_FIELD (chorusRate), 1.0f, 1.0f },
    { HALVANE_FIELD (motionEnvAttack[1]), 1.0f, 1.0f },
};

#undef HALVANE_FIELD
} // namespace

TEST (PerformancePolicy, TablesClampTheMode)
{
    struct Row
    {
        float fx, sub, noise, layer, motion;
        int activeVoices, unison, voices;
    };

    // The row index is the mode. Several scales come back as factors in the reductions table: row
    // 2 holds 0.22 for noise and 0.34 for layers, just what windAmount and shimmerAmount expect in
    // mode 2.
    const Row rows[] = {
        { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 32, 16, 16 },
        { 0.84f, 0.88f, 0.76f, 0.82f, 0.82f, 12, 5, 8 },
        { 0.42f, 0.62f, 0.22f, 0.34f, 0.42f, 7, 3, 5 },
        { 0.0f, 0.3f, 0.0f, 0.0f, 0.12f, 4, 1, 3 },
    };

    // The values outside 0 to 3 prove the clamp at both ends: -5 and -1 must give row 0, while 4
    // and 9 must give row 3.
    for (const auto mode : { -5, -1, 0, 1, 2, 3, 4, 9 })
    {
        const auto& r = rows[juce::jlimit (0, 3, mode)];
        EXPECT_FLOAT_EQ (getPerformanceFxScale (mode), r.fx) << mode;
        EXPECT_FLOAT_EQ (getPerformanceSubScale (mode), r.sub) << mode;
        EXPECT_FLOAT_EQ (getPerformanceNoiseScale (mode), r.noise) << mode;
        EXPECT_FLOAT_EQ (getPerformanceLayerScale (mode), r.layer) << mode;
        EXPECT_FLOAT_EQ (getPerformanceMotionScale (mode), r.motion) << mode;
        EXPECT_EQ (getPerformanceActiveVoiceBudget (mode), r.activeVoices) << mode;
        EXPECT_EQ (getPerformanceUnisonCap (mode), r.unison) << mode;
        EXPECT_EQ (getPerformanceVoiceCap (mode), r.voices) << mode;
    }
}

TEST (PerformancePolicy, FullAndOptimalLeaveTheRecordAlone)
{
    // Negative modes count as mode 0, so they must leave the record as it was too.
    for (const auto mode : { 0, 1, -1, -100 })
    {
        const auto original = fullRecord (mode);
        auto pad = original;
        applyPerformanceCpuPolicyToPad (pad);
        expectSameStoredFields (original, pad, 0.0f, "mode " + std::to_string (mode));
    }
}

TEST (PerformancePolicy, SavingModesReduceEachListedField)
{
    // Mode 7 lies past the last row and must act like mode 3, which is why the comparison below
    // takes the ultraSaver column for anything other than 2.
    for (const auto mode : { 2, 3, 7 })
    {
        // The policy changes the record in place, so each mode needs a fresh one. A second pass
        // would multiply again, turning 0.42 into about 0.18.
        auto pad = fullRecord (mode);
        applyPerformanceCpuPolicyToPad (pad);

        for (const auto& r : reductions)
            EXPECT_NEAR (r.read (pad), mode == 2 ? r.cpuSaver : r.ultraSaver, 1.0e-6f) << r.name << " in mode " << mode;

        // Clamping applies to the lookup only: a record that came in with 7 still holds 7
        // afterwards.
        EXPECT_EQ (pad.performanceMode, mode) << "the mode itself is kept";
    }
}

TEST (PerformancePolicy, WorkedCases)
{
    PresetData pad;
    pad.unisonVoices = 8;
    pad.unisonSpread = 20.0f;
    pad.chorusMix = 0.5f;
    pad.reverbMix = 0.5f;
    pad.chorus = pad.reverb = pad.ensemble = pad.dimension = true;
    pad.subAmount = 0.5f;

    auto cpuSaver = pad;
    cpuSaver.performanceMode = 2;
    applyPerformanceCpuPolicyToPad (cpuSaver);
    // Mode 2 by hand: 8 voices are capped at 3, spread 20 * 0.58 = 11.6, chorus mix 0.5 * 0.42 =
    // 0.21 and reverb mix 0.5 * 0.34 = 0.17.
    EXPECT_EQ (cpuSaver.unisonVoices, 3);
    EXPECT_NEAR (cpuSaver.unisonSpread, 11.6f, 1.0e-5f);
    EXPECT_NEAR (cpuSaver.chorusMix, 0.21f, 1.0e-6f);
    EXPECT_NEAR (cpuSaver.reverbMix, 0.17f, 1.0e-6f);
    EXPECT_TRUE (cpuSaver.chorus && cpuSaver.reverb);
    EXPECT_FALSE (cpuSaver.ensemble || cpuSaver.dimension);
    // The record above never sets the motion envelopes, so this check relies on the first one
    // being on by default.
    EXPECT_TRUE (cpuSaver.motionEnvEnabled[0]);
    EXPECT_FALSE (cpuSaver.motionEnvEnabled[1]);

    auto ultra = pad;
    ultra.performanceMode = 3;
    applyPerformanceCpuPolicyToPad (ultra);
    // Mode 3 by hand: the cap is 1, spread 20 * 0.35 = 7, and further down the sub amount 0.5 *
    // 0.3 = 0.15.
    EXPECT_EQ (ultra.unisonVoices, 1);
    EXPECT_NEAR (ultra.unisonSpread, 7.0f, 1.0e-5f);
    EXPECT_FALSE (ultra.chorus || ultra.ensemble || ultra.dimension || ultra.reverb || ultra.delayEnabled || ultra.sparkleGlowEnabled);
    EXPECT_EQ (ultra.chorusMix, 0.0f);
    EXPECT_EQ (ultra.reverbMix, 0.0f);
    EXPECT_NEAR (ultra.subAmount, 0.15f, 1.0e-6f);
    EXPECT_FALSE (ultra.motionEnvEnabled[0] || ultra.motionEnvEnabled[1] || ultra.lfo1Enabled || ultra.lfo2Enabled || ultra.lfo3Enabled
                  || ultra.rnd1Enabled || ultra.rnd2Enabled);

    // A unison count already below the cap stays.
    auto few = pad;
    // Two voices lie under the cap of 3 for mode 2. A scaled count would change here, a capped one
    // does not.
    few.unisonVoices = 2;
    few.performanceMode = 2;
    applyPerformanceCpuPolicyToPad (few);
    EXPECT_EQ (few.unisonVoices, 2);
}

TEST (PerformancePolicy, NonFiniteFieldsStayNonFinite)
{
    PresetData pad;
    pad.performanceMode = 3;
    pad.sparkleAmount = std::numeric_limits<float>::quiet_NaN();
    pad.chorusMix = std::numeric_limits<float>::infinity();
    applyPerformanceCpuPolicyToPad (pad);
    // Both factors are 0 in mode 3, and zero times NaN or infinity is NaN. Code that assigned 0
    // instead of multiplying would fail here, so the policy hides no bad value.
    EXPECT_TRUE (std::isnan (pad.sparkleAmount));
    EXPECT_TRUE (std::isnan (pad.chorusMix));
}
