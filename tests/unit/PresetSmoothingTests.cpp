/*
 * Checks how smoothPresetDataForAudio moves a current record toward a target. Continuous values
 * cover a fraction of the distance, set by one of four coefficients according to their group,
 * while switches, choices, names and matrix slot amounts take the target value at once. The tests
 * use both hand-picked fields and the group lists, then compare those lists with the preset field
 * table so that a float missing from the groups is caught. The last test covers the two ends: no
 * distance to travel, and a coefficient of one.
 */
#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/PresetFieldList.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace halvane::test;
using halvane::PresetData;

TEST (PresetSmoothing, ContinuousValuesGlideAndDiscreteValuesJump)
{
    // Both records start from the same defaults, so the fields set below are the ones that differ.
    PresetData current, target;
    current.filter1Cutoff = 1000.0f;
    target.filter1Cutoff = 2000.0f;
    target.filter1Mode = 2;
    target.osc1Coarse = -7;
    target.unisonVoices = 9;
    target.matrixAmount[3] = -0.8f;
    target.matrixTarget[3] = 40;
    target.matrixEnabled[3] = true;
    target.motionEnvEnabled[2] = true;
    target.chorus = false;
    target.delayType = 2;
    target.lfo2Shape = 3;
    target.name = "Next";
    target.category = "Other";
    target.seed = 77;
    target.performanceMode = 3;

    // A segment of 512 samples at 48 kHz.
    halvane::smoothPresetDataForAudio (current, target, 0.0402f, 0.0292f, 0.0349f, 0.0292f);

    // The cutoff covers 0.0402 of the 1000 Hz distance: 1000 + 0.0402 * 1000 = 1040.2.
    EXPECT_NEAR (current.filter1Cutoff, 1040.2f, 0.01f);
    EXPECT_EQ (current.filter1Mode, 2);
    EXPECT_EQ (current.osc1Coarse, -7);
    EXPECT_EQ (current.unisonVoices, 9);
    EXPECT_EQ (current.matrixAmount[3], -0.8f) << "the matrix sums glide, not the slot amounts";
    EXPECT_EQ (current.matrixTarget[3], 40);
    EXPECT_TRUE (current.matrixEnabled[3]);
    EXPECT_TRUE (current.motionEnvEnabled[2]);
    EXPECT_FALSE (current.chorus);
    EXPECT_EQ (current.delayType, 2);
    EXPECT_EQ (current.lfo2Shape, 3);
    EXPECT_EQ (current.name, "Next");
    EXPECT_EQ (current.category, "Other");
    EXPECT_EQ (current.seed, 77);
    EXPECT_EQ (current.performanceMode, 3);
}

TEST (PresetSmoothing, EachGroupGlidesWithItsOwnCoefficient)
{
    struct Case
    {
        const char* field;
        // A plain function pointer, which the lambdas convert to because they capture nothing. It
        // returns a reference, so the same accessor sets the start value and reads the result.
        float& (*value) (PresetData&);
        float expected; // from 1 toward 2 with coefficients 0.1, 0.2, 0.3, 0.4
    };

    const Case cases[] = {
        { "tone", [] (PresetData& p) -> float& { return p.tone; }, 1.1f },
        { "lfo3Bias", [] (PresetData& p) -> float& { return p.lfo3Bias; }, 1.1f },
        { "motionEnvCurve[3]", [] (PresetData& p) -> float& { return p.motionEnvCurve[3]; }, 1.1f },
        { "motionEnvVelocity[0]", [] (PresetData& p) -> float& { return p.motionEnvVelocity[0]; }, 1.1f },
        { "osc1Fine", [] (PresetData& p) -> float& { return p.osc1Fine; }, 1.2f },
        { "osc2Fine", [] (PresetData& p) -> float& { return p.osc2Fine; }, 1.2f },
        { "engineGain", [] (PresetData& p) -> float& { return p.engineGain; }, 1.3f },
        { "filter2Drive", [] (PresetData& p) -> float& { return p.filter2Drive; }, 1.3f },
        { "airTextureAmount", [] (PresetData& p) -> float& { return p.airTextureAmount; }, 1.3f },
        { "attack", [] (PresetData& p) -> float& { return p.attack; }, 1.4f },
        { "filterEnvRelease", [] (PresetData& p) -> float& { return p.filterEnvRelease; }, 1.4f },
        { "motionEnvAttack[1]", [] (PresetData& p) -> float& { return p.motionEnvAttack[1]; }, 1.4f },
        { "motionEnvRelease[3]", [] (PresetData& p) -> float& { return p.motionEnvRelease[3]; }, 1.4f },
    };

    for (const auto& c : cases)
    {
        PresetData current, target;
        c.value (current) = 1.0f;
        c.value (target) = 2.0f;
        // Four different coefficients make the result reveal the group: from 1 to 2, a value using
        // the third one ends at 1 + 0.3 * 1 = 1.3.
        halvane::smoothPresetDataForAudio (current, target, 0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_NEAR (c.value (current), c.expected, 1.0e-6f) << c.field;
    }

    // And every value of every group, through the group lists.
    const float coefficients[] = { 0.1f, 0.2f, 0.3f, 0.4f };

    for (int g = 0; g < halvane::numSmoothingGroups; ++g)
    {
        const auto& group = halvane::getSmoothingGroup (g);
        PresetData current, target;

        for (int i = 0; i < group.numFields; ++i)
        {
            // Group entries hold pointers to members, so one entry reaches the same field in both
            // records.
            current.*(group.fields[i].field) = 1.0f;
            target.*(group.fields[i].field) = 2.0f;
        }

        for (int i = 0; i < group.numArrays; ++i)
        {
            (current.*(group.arrays[i].field)).fill (1.0f);
            (target.*(group.arrays[i].field)).fill (2.0f);
        }

        halvane::smoothPresetDataForAudio (current, target, 0.1f, 0.2f, 0.3f, 0.4f);

        for (int i = 0; i < group.numFields; ++i)
            EXPECT_NEAR (current.*(group.fields[i].field), 1.0f + coefficients[g], 1.0e-6f) << group.fields[i].name;

        for (int i = 0; i < group.numArrays; ++i)
            for (const auto v : current.*(group.arrays[i].field))
                EXPECT_NEAR (v, 1.0f + coefficients[g], 1.0e-6f) << group.arrays[i].name;
    }
}

TEST (PresetSmoothing, EveryContinuousValueBelongsToExactlyOneGroup)
{
    const PresetData pad;
    const auto values = namedValues (pad);
    std::set<std::string> names;

    for (const auto& v : values)
        EXPECT_TRUE (names.insert (v.name).second) << v.name << " is listed twice";

    // 127 + 2 + 25 + 36 glide; the two coarse tunings jump.
    EXPECT_EQ (values.size(), 190u + 2u);

    // Every float the record stores, the matrix amounts aside (their sums glide instead), is in exactly one
    // group: a float left out would jump on a preset change.
    PresetData probe;
    // Counts group entries by address inside the single probe record. The group lists and the
    // field table reach a value in different ways, but in the same object both lead to the same
    // address. Array elements are counted one by one.
    std::map<const float*, int> owners;

    for (int g = 0; g < halvane::numSmoothingGroups; ++g)
    {
        const auto& group = halvane::getSmoothingGroup (g);

        for (int i = 0; i < group.numFields; ++i)
            ++owners[&(probe.*(group.fields[i].field))];

        for (int i = 0; i < group.numArrays; ++i)
            for (auto& element : probe.*(group.arrays[i].field))
                ++owners[&element];
    }

    int checked = 0;

    for (const auto& field : halvane::presetFieldTable())
    {
        // Entries without a float accessor are skipped, as are the matrix amounts, which jump by
        // design.
        if (field.floatRef == nullptr || field.kind == halvane::FieldKind::matrixAmount)
            continue;

        ++checked;
        const auto found = owners.find (field.floatRef (probe));
        // The end check has to come first, because a missing float has no count to read. A count
        // of 2 would mean two groups claim the same value.
        EXPECT_TRUE (found != owners.end() && found->second == 1) << field.key;
    }

    // Guards the loop itself: if the table lost float entries, the remaining ones could still
    // pass.
    EXPECT_EQ (checked, 190);
}

TEST (PresetSmoothing, AMoveOntoItselfChangesNothingAndCoefficientOneArrives)
{
    PresetData current;
    // Values away from the defaults, so that a reset to defaults would not pass for no change.
    current.filter1Cutoff = 777.7f;
    current.motionEnvDecay[2] = 3.3f;
    current.osc2Fine = -12.5f;
    const auto before = namedValues (current);

    const auto target = current;
    halvane::smoothPresetDataForAudio (current, target, 0.35f, 0.35f, 0.35f, 0.35f);
    const auto same = namedValues (current);

    // Exact comparison is possible because a distance of zero adds nothing whatever the
    // coefficient. Values are paired by position, which relies on namedValues listing them in the
    // same order on each call.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ (same[i].value, before[i].value) << before[i].name;

    // Fields not set here hold defaults, so osc2Fine also has to travel back from -12.5.
    PresetData far;
    far.filter1Cutoff = 9000.0f;
    far.motionEnvDecay[2] = 0.5f;
    halvane::smoothPresetDataForAudio (current, far, 1.0f, 1.0f, 1.0f, 1.0f);
    const auto arrived = namedValues (current);
    const auto expected = namedValues (far);

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (arrived[i].value, expected[i].value, 1.0e-3f) << expected[i].name;
}
