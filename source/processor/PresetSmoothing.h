#pragma once

// The fields that the audio-side record glides on, in four groups with their own time constants.
// Internal to the plug-in.

#include "EngineInternals.h"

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
    std::array<float, 4> PresetData::*field;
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
    generalSmoothing,   // 0.26 s
    tuningSmoothing,    // 0.36 s
    levelSmoothing,     // 0.30 s
    envelopeSmoothing,  // 0.36 s
    numSmoothingGroups
};

const SmoothingGroup& getSmoothingGroup (int group) noexcept;
} // namespace halvane
