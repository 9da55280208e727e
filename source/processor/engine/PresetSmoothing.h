#pragma once

// The audio-side record's glide toward the modulated record: the fields it glides on, in four groups
// with their own time constants.

#include "processor/preset/PresetData.h"

namespace halvane
{
struct NamedFloatField
{
    const char* name;
    float PresetData::*field;
};

struct NamedEnvelopeArray
{
    const char* name;
    std::array<float, numMotionEnvelopes> PresetData::*field;
};

struct SmoothingGroup
{
    const NamedFloatField* fields;
    int numFields;
    const NamedEnvelopeArray* arrays;
    int numArrays;

    constexpr int numValues() const noexcept { return numFields + 4 * numArrays; }
};

enum SmoothingGroupId
{
    generalSmoothing,  // 0.26 s
    tuningSmoothing,   // 0.36 s
    levelSmoothing,    // 0.30 s
    envelopeSmoothing, // 0.36 s
    numSmoothingGroups
};

const SmoothingGroup& getSmoothingGroup (int group) noexcept;

// One move of the audio-side record toward its target: the gliding fields by their group's coefficient,
// every other field taken outright.
void smoothPresetDataForAudio (PresetData& current, const PresetData& target, float generalCoefficient, float tuningCoefficient,
                               float levelCoefficient, float envelopeCoefficient) noexcept;
} // namespace halvane
