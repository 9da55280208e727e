#pragma once

// The preset record's field table, the mappings between parameter positions and engine units, and the
// readers that take numbers out of preset documents and host states. Internal to the plug-in.

#include "PluginProcessor.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace halvane
{
// Position 0..1 of a rate on a logarithmic scale from `min` to `max`.
inline float logRangeToNormalised (float value, float min, float max) noexcept
{
    const auto top = max > min + 0.0001f ? max : min + 0.0001f;
    const auto w = value < min ? min : (value > top ? top : value);
    const auto r = std::log (w / min) / std::log (top / min);

    if (! std::isfinite (r) || r < 0.0f || ! std::isfinite (value))
        return 0.0f;

    return r > 1.0f ? 1.0f : r;
}

using PresetData = HalvaneStrellAudioProcessor::PresetData;
using LiveParameterSources = HalvaneStrellAudioProcessor::LiveParameterSources;

//==============================================================================
// How a field's engine value relates to its parameter's position.
enum class FieldKind : std::uint8_t
{
    text,            // name, category: document only
    seed,            // document only
    unit,            // u
    linear,          // low + u (high - low)
    stepped,         // integer: roundInt (low + u (high - low)), clamped
    attackTime,      // 0.005 + 5.495 u^2 s
    decayTime,       // 0.035 + 4.965 u^1.85 s
    sustainLevel,    // min (1, 0.02 + 0.98 u)
    releaseTime,     // 0.08 + 8.92 u^2 s
    filterCutoff,    // 80 * 225^u Hz
    noiseCutoff,     // 300 * 60^u Hz
    auraRate,        // 0.005 * 600^u
    modulationRate,  // 0.005 * 2400^u
    gatedDepth,      // 0.85 u while the source's switch is on, else 0
    choice,          // item index low..high
    toggle,          // on at a position of 0.5 or more
    matrixEnabled,
    matrixSource,
    matrixTarget,
    matrixAmount
};

using FloatRef = float* (*) (PresetData&) noexcept;
using IntRef = int* (*) (PresetData&) noexcept;
using BoolRef = bool* (*) (PresetData&) noexcept;
using TextRef = juce::String* (*) (PresetData&) noexcept;
using SeedRef = juce::int64* (*) (PresetData&) noexcept;

// One stored field of the record: its document key, the parameter that feeds it and its mapping.
// Exactly one of the references is set, matching the field's type.
struct PresetField
{
    const char* key = nullptr;          // document key
    const char* legacyKey = nullptr;    // read when `key` is absent
    const char* parameterId = nullptr;  // null for name, category and seed
    FieldKind kind = FieldKind::unit;
    float low = 0.0f, high = 1.0f;      // engine range (linear, stepped) or item range (choices)
    bool clampOnRead = false;           // integer clamped to low..high when read from a document
    int slot = -1;                      // matrix slot 0..11
    FloatRef floatRef = nullptr;
    IntRef intRef = nullptr;
    BoolRef boolRef = nullptr;
    TextRef textRef = nullptr;
    SeedRef seedRef = nullptr;
    BoolRef gateRef = nullptr;          // the switch that gates a depth
};

constexpr int numPresetFields = HalvaneStrellAudioProcessor::numPresetDocumentKeys;
constexpr int numStoredParameters = 279;

// Every stored field in document order (the order of the preset document's properties).
const std::array<PresetField, numPresetFields>& presetFieldTable() noexcept;

// Indexes into the table, in the order in which applying a record writes the parameters.
const std::array<int, numStoredParameters>& presetParameterWriteOrder() noexcept;

// Index of the field with this document key or parameter id, or -1.
int findPresetFieldByKey (juce::StringRef key) noexcept;
int findPresetFieldByParameter (juce::StringRef parameterId) noexcept;

//==============================================================================
// Rounds to the nearest integer, a tie to the even one.
int roundHalfEven (double value) noexcept;

// Engine value for a position 0..1 (integers as whole floats). `field` gives the kind and range.
float engineValueForPosition (const PresetField& field, float position) noexcept;

// The inverse: position of an engine value, clamped to 0..1. A non-finite value yields a non-finite
// position, which each caller resolves its own way.
float positionForEngineValue (const PresetField& field, float value) noexcept;

// Overwrites every parameter-fed field of `pad` from the raw values in `sources`; a missing source or
// a non-finite raw value leaves the field at its value, clamped to range. Allocates nothing.
void applyLiveParameterValues (PresetData& pad, const LiveParameterSources& sources) noexcept;

//==============================================================================
// Readers for values of preset documents and host states, whatever kind the var holds. Numbers are
// parsed without trusting the text: a value that is not finite gives the fallback.
float readFloatValue (const juce::var& value, float fallback);
int readIntValue (const juce::var& value, int fallback);
bool readBoolValue (const juce::var& value, bool fallback);
juce::int64 readInt64Value (const juce::var& value, juce::int64 fallback);

// Parses XML text as the plug-in's own documents need it: nothing nested deeper than a few levels
// (deep nesting would exhaust the stack of the recursive parser) and no text elements. Null when the
// text is no usable XML.
std::unique_ptr<juce::XmlElement> parseBoundedXml (const juce::String& text);

// Reads the XML of a host state blob (the framework's binary wrapper of XML text). Null when the
// blob is not one, is truncated to nothing or holds text that is not valid UTF-8.
std::unique_ptr<juce::XmlElement> readStateXml (const void* data, int sizeInBytes);
} // namespace halvane
