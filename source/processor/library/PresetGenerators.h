#pragma once

// The preset generators (evolve, inspired, random pad) and their kernels: the musical calibration that
// finishes every generated preset, the seed of the generators' own random source and the final range
// limit. The order and number of random draws are part of the behaviour: the same seed, counter and bank
// give the same preset.

#include "processor/preset/PresetData.h"

#include <vector>

namespace halvane::generators
{
// A small random step from the current sound, kept inside the span of its category's factory presets.
// `currentCategory` stands in when the record has no category.
PresetData evolvePreset (PresetData current, const juce::String& currentCategory, const std::vector<PresetData>& factoryBank, int& counter,
                         juce::Random& random);

// A variation of one factory preset of the category ("All Presets", "User" or any other text that names no
// factory category picks one at random), with the generator's seed stored in the result.
PresetData createInspiredPreset (const juce::String& category, const std::vector<PresetData>& factoryBank, int& counter,
                                 juce::Random& generator, juce::int64 seed);

// A pad drawn from scratch, with the generator's seed stored in the result.
PresetData createRandomPadPreset (int& counter, juce::Random& generator, juce::int64 seed);

//==============================================================================

// Keyword flags of a category, and the traits derived from them and from keywords in the name.
struct MusicalTraits
{
    bool texture = false, vocal = false, pluck = false, keys = false, bass = false, bell = false, lead = false;
    bool rhythmic = false, organic = false, drone = false, fx = false, atmosphere = false, pad = false;

    bool airy = false, deep = false, spacious = false, moving = false, warm = false, wide = false;
    bool ambient = false; // used by the mode profile only
};

MusicalTraits getMusicalTraits (const juce::String& category, const juce::String& name);

// Ceilings on the noise, air, sparkle and glow fields; `allowance` acts as 0..1.
void applyMusicalNoiseAndAirLimits (PresetData& record, float allowance) noexcept;

// The two finishing passes, always in this order on the same record and generator. With
// `keepCharacter` false the first draws exactly 10 numbers and the second exactly 5; with true neither
// draws any.
void applyMusicalHalvaneStrellPresetCalibration (PresetData& record, juce::Random& random, bool keepCharacter);
void applyHalvaneStrellMusicalModeProfile (PresetData& record, juce::Random& random, bool keepCharacter);

//==============================================================================
// The seed of a generator's own random source: the 32-bit draw in the upper half, XOR the millisecond
// counter truncated toward zero (0 when it cannot be represented).
juce::int64 composeGeneratorSeed (int randomDraw, double millisecondCounter) noexcept;

// Reads the millisecond counter, then takes one number from the shared system generator.
juce::int64 drawGeneratorSeed();

// Brings every stored field to a value its parameter can hold: numbers into the parameter's range in
// engine units, a non-finite number to the field's default, integers into their item range.
void limitToParameterRanges (PresetData& record);
} // namespace halvane::generators
