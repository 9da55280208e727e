#pragma once

// The modulation targets: which record field each one moves and by which rule. Internal to the plug-in.

#include "EngineInternals.h"

#include <cstdint>

namespace halvane
{
enum class TargetRule : std::uint8_t
{
    core,         // read directly by the renderer or the effects chain; never written into a copy
    unit,         // a 0..1 value
    linear,       // a linear range low..high
    logarithmic,  // a logarithmic range low..high
    coarse,       // whole semitones -24..24
    attack,       // 0.005 + 5.495 u^2 s
    decay,        // 0.035 + 4.965 u^1.85 s
    sustain,      // min (1, 0.02 + 0.98 u)
    release       // 0.08 + 8.92 u^2 s
};

struct MatrixTargetRow
{
    const char* parameterId;                           // the parameter whose control shows the target's LED
    TargetRule rule;
    float low, high;                                   // the range of linear and logarithmic targets
    float PresetData::*field;                          // plain float fields
    int PresetData::*integerField;                     // coarse tuning
    std::array<float, 4> PresetData::*envelopeField;   // motion envelopes, element envelopeIndex
    int envelopeIndex;
};

// Index k is target k; entry 0 is "Off".
const MatrixTargetRow& getMatrixTargetRow (int index) noexcept;

// The target whose parameter id matches exactly (case-sensitive), or 0.
int findMatrixTargetForParameter (const juce::String& parameterId) noexcept;

// Moves a value by a sum in the 0..1 position space of its rule and maps it back.
// Coarse tuning comes back as a whole number.
float applyMatrixTargetRule (TargetRule rule, float low, float high, float value, float sum) noexcept;
} // namespace halvane
