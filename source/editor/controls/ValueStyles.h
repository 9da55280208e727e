#pragma once

// How a page knob shows its value (the raw parameter position 0..1): the text under the knob, the
// number of discrete steps it snaps to and the selector dots it draws. Display only: nothing here
// converts a value that reaches the processor.

#include <juce_core/juce_core.h>

namespace halvane::editor
{
enum class ValueStyle : int
{
    percent = 0,
    sustainPercent = 1,
    bipolarPercent = 2,
    signedAmountPercent = 3,
    filterEnvDepthPercent = 4,
    semitones = 5,
    fineCents = 6,
    voiceCount = 7,
    gainDecibels = 8,
    pulseWidthPercent = 9,
    spreadCents = 10,
    glideTime = 11,
    longTime = 12,
    attackTime = 13,
    decayTime = 14,
    releaseTime = 15,
    delayTime = 16,
    noiseCutoff = 17,
    auraRate = 18,
    modulationRate = 19,
    semitonesAlt = 20,
    fineCentsAlt = 21,
    filterCutoff = 22,
    longTimeAlt = 23,
    voiceCountAlt = 24,
    lfoRate = 25,
    reverbType = 26,
    delayType = 27,
    stepIndexA = 28,
    stepIndexB = 29,
    stepIndexC = 30,
    stepIndexD = 31,
    waveform = 32,
    onOff = 33,
    filterMode = 34,
    filterModel = 35,
    filterSlope = 36,
    auraCharacter = 37,
    macroTarget = 38
};

constexpr int numValueStyles = 39;

// Nearest integer, halfway cases to the even neighbour.
double roundHalfToEven (double value) noexcept;

// Steps the style snaps to; 0 for continuous styles.
int getDiscreteSelectorStepCount (ValueStyle style) noexcept;

// Dots drawn around the knob: one per named choice, 0 for styles without names.
int getSelectorDotCount (ValueStyle style) noexcept;

// The value clamped to 0..1 and, for styles with more than one step, moved to the nearest step.
double snapToDiscreteSelectorStep (ValueStyle style, double value) noexcept;

juce::String formatValue (ValueStyle style, double value);
} // namespace halvane::editor
