#pragma once

// The preset record's field table: every stored field with its document key, the parameter that feeds it
// and the mapping between its parameter position and its engine value.

#include "processor/preset/PresetData.h"

#include <array>
#include <cstdint>

namespace halvane
{
// How a field's engine value relates to its parameter's position.
enum class FieldKind : std::uint8_t
{
    text,           // name, category: document only
    seed,           // document only
    unit,           // u
    linear,         // low + u (high - low)
    stepped,        // integer: roundInt (low + u (high - low)), clamped
    attackTime,     // 0.005 + 5.495 u^2 s
    decayTime,      // 0.035 + 4.965 u^1.85 s
    sustainLevel,   // min (1, 0.02 + 0.98 u)
    releaseTime,    // 0.08 + 8.92 u^2 s
    filterCutoff,   // 80 * 225^u Hz
    noiseCutoff,    // 300 * 60^u Hz
    auraRate,       // 0.005 * 600^u
    modulationRate, // 0.005 * 2400^u
    gatedDepth,     // 0.85 u while the source's switch is on, else 0
    choice,         // item index low..high
    toggle,         // on at a position of 0.5 or more
    matrixEnabled,
    matrixSource,
    matrixTarget,
    matrixAmount
};

// What a field of a kind holds in the record, and so which of its references is set.
enum class FieldValue : std::uint8_t
{
    text,    // textRef
    seed,    // seedRef
    flag,    // boolRef
    integer, // intRef
    number   // floatRef
};

constexpr FieldValue fieldValueOf (FieldKind kind) noexcept
{
    switch (kind)
    {
        case FieldKind::text: return FieldValue::text;
        case FieldKind::seed: return FieldValue::seed;

        case FieldKind::toggle:
        case FieldKind::matrixEnabled: return FieldValue::flag;

        case FieldKind::stepped:
        case FieldKind::choice:
        case FieldKind::matrixSource:
        case FieldKind::matrixTarget: return FieldValue::integer;

        case FieldKind::unit:
        case FieldKind::linear:
        case FieldKind::attackTime:
        case FieldKind::decayTime:
        case FieldKind::sustainLevel:
        case FieldKind::releaseTime:
        case FieldKind::filterCutoff:
        case FieldKind::noiseCutoff:
        case FieldKind::auraRate:
        case FieldKind::modulationRate:
        case FieldKind::gatedDepth:
        case FieldKind::matrixAmount: return FieldValue::number;
    }

    return FieldValue::number;
}

using FloatRef = float* (*) (PresetData&) noexcept;
using IntRef = int* (*) (PresetData&) noexcept;
using BoolRef = bool* (*) (PresetData&) noexcept;
using TextRef = juce::String* (*) (PresetData&) noexcept;
using SeedRef = juce::int64* (*) (PresetData&) noexcept;

// One stored field of the record: its document key, the parameter that feeds it and its mapping.
// Exactly one of the references is set, matching the field's type.
struct PresetField
{
    const char* key = nullptr;         // document key
    const char* legacyKey = nullptr;   // read when `key` is absent
    const char* parameterId = nullptr; // null for name, category and seed
    FieldKind kind = FieldKind::unit;
    float low = 0.0f, high = 1.0f; // engine range (linear, stepped) or item range (choices)
    bool clampOnRead = false;      // integer clamped to low..high when read from a document
    int slot = -1;                 // matrix slot 0..11
    FloatRef floatRef = nullptr;
    IntRef intRef = nullptr;
    BoolRef boolRef = nullptr;
    TextRef textRef = nullptr;
    SeedRef seedRef = nullptr;
    BoolRef gateRef = nullptr; // the switch that gates a depth
};

// One field per document key: name, category, seed and one per preset-stored parameter.
constexpr int numPresetFields = 282;
constexpr int numStoredParameters = 279;

// Every stored field in document order (the order of the preset document's properties).
const std::array<PresetField, numPresetFields>& presetFieldTable() noexcept;

// Indexes into the table, in the order in which applying a record writes the parameters.
const std::array<int, numStoredParameters>& presetParameterWriteOrder() noexcept;

// Index of the field with this parameter id, or -1.
int findPresetFieldByParameter (juce::StringRef parameterId) noexcept;
} // namespace halvane
