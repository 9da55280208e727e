#pragma once

// The mappings between parameter positions and engine units: the live parameters into a record, once per
// block on the audio thread, and the envelopes the engine takes from the live parameters.

#include "processor/engine/kernels/Envelope.h"
#include "processor/preset/PresetFields.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>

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

// Where the per-block read finds each raw parameter value: one entry per preset document key (null where
// no parameter feeds that key), resolved once so the audio thread never looks ids up.
struct LiveParameterSources
{
    std::array<const std::atomic<float>*, numPresetFields> fields {};
    const std::atomic<float>* performanceMode = nullptr;
    const std::atomic<float>* cpuSaver = nullptr;
};

LiveParameterSources resolveLiveParameterSources (const juce::AudioProcessorValueTreeState& tree);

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

// The per-block sync of the edited preset. The structure of the sound (waveforms, filter types and routing,
// unison layout) cannot change under a sounding voice without clicks: with `holdStructure` those 11
// choices keep their values until the first block with no voice busy.
void syncPresetFromLiveParameters (PresetData& pad, const LiveParameterSources& sources, bool holdStructure) noexcept;

// The amplitude and filter envelopes in seconds and level from the live parameters (the record's values
// where a parameter is missing or not finite).
kernels::EnvelopeSettings getMappedAdsrParameters (const PresetData& pad, const LiveParameterSources& sources) noexcept;
kernels::EnvelopeSettings getMappedFilterEnvelopeParameters (const PresetData& pad, const LiveParameterSources& sources) noexcept;
} // namespace halvane
