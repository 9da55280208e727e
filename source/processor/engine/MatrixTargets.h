#pragma once

// The modulation targets: which record field each one moves and by which rule, and the 13 core targets
// that the renderer and the effects chain read directly.

#include "processor/preset/PresetData.h"

#include <array>
#include <cstdint>

namespace halvane
{
constexpr int numModulationSources = 12;
constexpr int numModulationTargets = 188;

// One float per target, indexed by target; entry 0 ("Off") stays 0.
using ModulationSums = std::array<float, numModulationTargets>;

// The core targets. The renderer reads their sums per sample and the effects chain once per block; they
// are never written into a copy of the record.
namespace core
{
enum Target : int
{
    tone = 1,
    motion,
    depth,
    width,
    space,
    air,
    filter1Cutoff,
    filter1Resonance,
    auraAmount,
    reverbAmount,
    chorusAmount,
    delayMix,
    sparkleAmount,
    lastTarget = sparkleAmount
};
} // namespace core

// Targets from here on move a field of the modulated copy.
constexpr int firstExpandedTarget = core::lastTarget + 1;

enum class TargetRule : std::uint8_t
{
    core,        // read directly by the renderer or the effects chain; never written into a copy
    unit,        // a 0..1 value
    linear,      // a linear range low..high
    logarithmic, // a logarithmic range low..high
    coarse,      // whole semitones -24..24
    attack,      // 0.005 + 5.495 u^2 s
    decay,       // 0.035 + 4.965 u^1.85 s
    sustain,     // min (1, 0.02 + 0.98 u)
    release      // 0.08 + 8.92 u^2 s
};

struct MatrixTargetRow
{
    const char* parameterId; // the parameter whose control shows the target's LED
    TargetRule rule;
    float low, high;                                                  // the range of linear and logarithmic targets
    float PresetData::*field;                                         // plain float fields
    int PresetData::*integerField;                                    // coarse tuning
    std::array<float, numMotionEnvelopes> PresetData::*envelopeField; // motion envelopes, element envelopeIndex
    int envelopeIndex;
};

// Index k is target k; entry 0 is "Off".
const MatrixTargetRow& getMatrixTargetRow (int index) noexcept;

// The target whose parameter id matches exactly (case-sensitive), or 0.
int findMatrixTargetForParameter (const juce::String& parameterId) noexcept;

// Moves a value by a sum in the 0..1 position space of its rule and maps it back.
// Coarse tuning comes back as a whole number.
float applyMatrixTargetRule (TargetRule rule, float low, float high, float value, float sum) noexcept;

// Moves the fields of the expanded targets of a working copy by their sums.
void applyExpandedMatrixTargetModulation (PresetData& pad, const ModulationSums& sums) noexcept;
} // namespace halvane
