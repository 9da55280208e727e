/*
 * Checks how a control's value between 0 and 1 becomes display text, snaps to a step and rounds.
 * Tables of expected results drive the tests, and each failure message names the style or value
 * concerned. Ties go to the even neighbour in the rounding function itself, in the snapping and in
 * most of the text cases, so a change to that rule shows up in several tests. The tables for steps
 * and dots are indexed by style number and depend on the order of the enumeration.
 */
#include "editor/controls/ValueStyles.h"

#include <gtest/gtest.h>

using halvane::editor::ValueStyle;

namespace
{
// One expected formatting result. The rows are independent, so their order does not matter, but
// every style below numValueStyles needs at least one.
struct TextCase
{
    ValueStyle style;
    // The control's position, not the displayed quantity: semitones at 25/48 is 25 steps up from
    // -24 and reads "+1 st". A scale need not be even either: filterEnvDepthPercent has its zero
    // at 0.34, so -50% lies at 0.17, halfway below it, and +50% at 0.67, halfway between 0.34 and
    // 1.
    double value;
    // The complete text, compared exactly: the sign, the unit, the space before it and the number
    // of decimals all count. Decimals can change with size within one style, as in "300 Hz", "2.32
    // kHz" and "18.0 kHz" for noiseCutoff.
    const char* text;
};

// Each style's ends, its rounding ties (exact in binary, so they really are ties) and every choice name.
const TextCase textCases[] = {
    { ValueStyle::percent, 0.0, "0%" },
    { ValueStyle::percent, 0.5, "50%" },
    { ValueStyle::percent, 1.0, "100%" },
    { ValueStyle::percent, 0.125, "12%" }, // 12.5 to even
    { ValueStyle::percent, 0.375, "38%" }, // 37.5 to even
    { ValueStyle::percent, 1.7, "100%" },  // clamped first
    { ValueStyle::percent, -0.3, "0%" },
    { ValueStyle::sustainPercent, 0.0, "2%" },
    { ValueStyle::sustainPercent, 0.5, "51%" },
    { ValueStyle::sustainPercent, 1.0, "100%" },
    { ValueStyle::bipolarPercent, 0.0, "-100%" },
    { ValueStyle::bipolarPercent, 0.5, "0%" },
    { ValueStyle::bipolarPercent, 0.75, "+50%" },
    { ValueStyle::bipolarPercent, 1.0, "+100%" },
    { ValueStyle::signedAmountPercent, 0.0, "-100%" },
    { ValueStyle::signedAmountPercent, 0.5, "0%" },
    { ValueStyle::signedAmountPercent, 0.25, "-50%" },
    { ValueStyle::signedAmountPercent, 1.0, "+100%" },
    { ValueStyle::filterEnvDepthPercent, 0.0, "-100%" },
    { ValueStyle::filterEnvDepthPercent, 0.17, "-50%" },
    { ValueStyle::filterEnvDepthPercent, 0.34, "0%" },
    { ValueStyle::filterEnvDepthPercent, 0.67, "+50%" },
    { ValueStyle::filterEnvDepthPercent, 1.0, "+100%" },
    { ValueStyle::semitones, 0.0, "-24 st" },
    { ValueStyle::semitones, 0.5, "0 st" },
    { ValueStyle::semitones, 25.0 / 48.0, "+1 st" },
    { ValueStyle::semitones, 1.0, "+24 st" },
    { ValueStyle::semitonesAlt, 0.0, "-24 st" },
    { ValueStyle::semitonesAlt, 1.0, "+24 st" },
    { ValueStyle::fineCents, 0.0, "-100 ct" },
    { ValueStyle::fineCents, 0.5, "0 ct" },
    { ValueStyle::fineCents, 1.0, "+100 ct" },
    { ValueStyle::fineCentsAlt, 0.0, "-100 ct" },
    { ValueStyle::fineCentsAlt, 1.0, "+100 ct" },
    { ValueStyle::voiceCount, 0.0, "1" },
    { ValueStyle::voiceCount, 0.5, "8" }, // 8.5 to even
    { ValueStyle::voiceCount, 0.52, "9" },
    { ValueStyle::voiceCount, 1.0, "16" },
    { ValueStyle::voiceCountAlt, 0.5, "8" },
    { ValueStyle::voiceCountAlt, 1.0, "16" },
    { ValueStyle::gainDecibels, 0.0, "MUTE" },
    { ValueStyle::gainDecibels, 0.0000004, "MUTE" },
    { ValueStyle::gainDecibels, 0.0001, "-60 dB" },
    { ValueStyle::gainDecibels, 0.25, "-6 dB" },
    { ValueStyle::gainDecibels, 0.5, "0 dB" },
    { ValueStyle::gainDecibels, 1.0, "+6 dB" },
    { ValueStyle::pulseWidthPercent, 0.0, "5%" },
    { ValueStyle::pulseWidthPercent, 0.25, "28%" }, // 27.5 to even
    { ValueStyle::pulseWidthPercent, 1.0, "95%" },
    { ValueStyle::spreadCents, 0.0, "0 ct" },
    { ValueStyle::spreadCents, 0.03125, "2 ct" }, // 1.5 to even
    { ValueStyle::spreadCents, 0.09375, "4 ct" }, // 4.5 to even
    { ValueStyle::spreadCents, 1.0, "48 ct" },
    { ValueStyle::glideTime, 0.0, "0 ms" },
    { ValueStyle::glideTime, 0.25, "500 ms" },
    { ValueStyle::glideTime, 0.4999, "1000 ms" }, // just below a second stays in ms
    { ValueStyle::glideTime, 0.5, "1.00 s" },
    { ValueStyle::glideTime, 1.0, "2.00 s" },
    { ValueStyle::longTime, 0.0, "20 ms" },
    { ValueStyle::longTime, 1.0, "10.00 s" },
    { ValueStyle::longTimeAlt, 0.0, "20 ms" },
    { ValueStyle::longTimeAlt, 1.0, "10.00 s" },
    { ValueStyle::attackTime, 0.0, "5 ms" },
    { ValueStyle::attackTime, 1.0, "5.50 s" },
    { ValueStyle::decayTime, 0.0, "35 ms" },
    { ValueStyle::decayTime, 1.0, "5.00 s" },
    { ValueStyle::releaseTime, 0.0, "80 ms" },
    { ValueStyle::releaseTime, 1.0, "9.00 s" },
    { ValueStyle::delayTime, 0.0, "50 ms" },
    { ValueStyle::delayTime, 1.0, "1.20 s" },
    { ValueStyle::noiseCutoff, 0.0, "300 Hz" },
    { ValueStyle::noiseCutoff, 0.5, "2.32 kHz" },
    { ValueStyle::noiseCutoff, 1.0, "18.0 kHz" },
    { ValueStyle::auraRate, 0.0, "0.005 Hz" },
    { ValueStyle::auraRate, 1.0, "3.000 Hz" },
    { ValueStyle::modulationRate, 0.0, "0.030 Hz" },
    { ValueStyle::modulationRate, 1.0, "0.950 Hz" },
    { ValueStyle::filterCutoff, 0.0, "80 Hz" },
    { ValueStyle::filterCutoff, 0.5, "1.20 kHz" },
    { ValueStyle::filterCutoff, 0.9, "10.5 kHz" },
    { ValueStyle::filterCutoff, 1.0, "18.0 kHz" },
    { ValueStyle::lfoRate, 0.0, "0.005 Hz" },
    { ValueStyle::lfoRate, 1.0, "12.000 Hz" },
    { ValueStyle::reverbType, 0.0, "HALL" },
    { ValueStyle::reverbType, 0.25, "HALL" }, // 0.5 to even
    { ValueStyle::reverbType, 0.5, "PLATE" },
    { ValueStyle::reverbType, 0.75, "ROOM" }, // 1.5 to even
    { ValueStyle::reverbType, 1.0, "ROOM" },
    { ValueStyle::delayType, 0.0, "DIGI" },
    { ValueStyle::delayType, 0.5, "TAPE" },
    { ValueStyle::delayType, 1.0, "PING" },
    { ValueStyle::stepIndexA, 0.0, "1" },
    { ValueStyle::stepIndexA, 0.5, "5" }, // 3.5 to even, plus one
    { ValueStyle::stepIndexA, 1.0, "8" },
    { ValueStyle::stepIndexB, 1.0, "8" },
    { ValueStyle::stepIndexC, 0.0, "1" },
    { ValueStyle::stepIndexD, 1.0, "8" },
    { ValueStyle::waveform, 0.0, "SINE" },
    { ValueStyle::waveform, 0.125, "SINE" }, // 0.5 to even
    { ValueStyle::waveform, 0.25, "SQUARE" },
    { ValueStyle::waveform, 0.3, "SQUARE" },
    { ValueStyle::waveform, 0.375, "TRIANGLE" }, // 1.5 to even
    { ValueStyle::waveform, 0.75, "SAW" },
    { ValueStyle::waveform, 1.0, "PULSE" },
    { ValueStyle::onOff, 0.0, "OFF" },
    { ValueStyle::onOff, 0.49, "OFF" },
    { ValueStyle::onOff, 0.5, "ON" },
    { ValueStyle::onOff, 1.0, "ON" },
    { ValueStyle::filterMode, 0.0, "LP" },
    { ValueStyle::filterMode, 1.0 / 3.0, "BP" },
    { ValueStyle::filterMode, 2.0 / 3.0, "HP" },
    { ValueStyle::filterMode, 1.0, "NOTCH" },
    { ValueStyle::filterModel, 0.0, "SILK" },
    { ValueStyle::filterModel, 0.5, "LADDER" },
    { ValueStyle::filterModel, 1.0, "RIPPLE" },
    { ValueStyle::filterSlope, 0.0, "12 dB" },
    { ValueStyle::filterSlope, 0.5, "12 dB" }, // 0.5 rounds to 0
    { ValueStyle::filterSlope, 0.51, "24 dB" },
    { ValueStyle::filterSlope, 1.0, "24 dB" },
    { ValueStyle::auraCharacter, 0.0, "CLEAR" },
    { ValueStyle::auraCharacter, 1.0 / 3.0, "GLASS" },
    { ValueStyle::auraCharacter, 2.0 / 3.0, "DUST" },
    { ValueStyle::auraCharacter, 1.0, "VAPOR" },
    { ValueStyle::macroTarget, 0.0, "HALVANE" },
    { ValueStyle::macroTarget, 1.0 / 7.0, "DRIFT" },
    { ValueStyle::macroTarget, 2.0 / 7.0, "TONE" },
    { ValueStyle::macroTarget, 3.0 / 7.0, "MOTION" },
    { ValueStyle::macroTarget, 4.0 / 7.0, "WIDTH" },
    { ValueStyle::macroTarget, 5.0 / 7.0, "CUTOFF" },
    { ValueStyle::macroTarget, 6.0 / 7.0, "AURA" },
    { ValueStyle::macroTarget, 1.0, "AIR" },
    { (ValueStyle) 45, 0.5, "0.50" }, // a style number outside the table
};
} // namespace

// Compares each row's text, then makes sure that no style was left out of the table.
TEST (ValueStyles, FormatEveryStyleAtItsEndsTiesAndNames)
{
    // Starts all false; a style is marked when a row uses it, whether or not its text matched.
    bool seen[halvane::editor::numValueStyles] {};

    for (const auto& c : textCases)
    {
        EXPECT_EQ (halvane::editor::formatValue (c.style, c.value), juce::String (c.text))
            << "style " << (int) c.style << " at " << c.value;

        // The row with style 45 tests the fallback text and has no slot here; without this check
        // it would write past the end of the array.
        if ((int) c.style < halvane::editor::numValueStyles)
            seen[(int) c.style] = true;
    }

    // Makes a newly added style fail until it has a row in textCases.
    for (int style = 0; style < halvane::editor::numValueStyles; ++style)
        EXPECT_TRUE (seen[style]) << "no case for style " << style;
}

// Covers the step count, the dot count and the snapping together, because snapping depends on the
// step count: with n steps, a value goes to the nearest multiple of 1/(n - 1).
TEST (ValueStyles, StepCountsSnappingAndDots)
{
    using namespace halvane::editor;

    // Steps and dots of styles 0 to 38: only the named styles draw dots, one per name.
    const int steps[numValueStyles] = { 0,  0, 0, 0, 0,  49, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                        49, 0, 0, 0, 16, 0,  3, 3,  0, 0, 0, 0, 5, 2, 4, 3, 2, 4, 8 };
    // Equal to the step counts except at styles 5, 7, 20 and 24, whose 49 or 16 steps get no dots.
    // Both arrays go by position, so inserting a style shifts every later entry. A style added at
    // the end without an entry is filled with 0, which expects it to be continuous and without
    // dots.
    const int dots[numValueStyles] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 5, 2, 4, 3, 2, 4, 8 };

    // Runs over the whole enumeration, so a style that gains or loses steps by accident is
    // reported by number.
    for (int s = 0; s < numValueStyles; ++s)
    {
        EXPECT_EQ (getDiscreteSelectorStepCount ((ValueStyle) s), steps[s]) << "style " << s;
        EXPECT_EQ (getSelectorDotCount ((ValueStyle) s), dots[s]) << "style " << s;
    }

    // A number outside the table has no steps, the same answer as for a continuous style.
    EXPECT_EQ (getDiscreteSelectorStepCount ((ValueStyle) 45), 0);

    // One expected snapping result; the value goes in as a control position and comes out as one.
    struct SnapCase
    {
        ValueStyle style;
        double value;
        // The step's position, not its index: voiceCount has 16 steps, so 0.52 * 15 = 7.8 rounds
        // to step 8 and gives 8/15.
        double snapped;
    };
    // Values outside 0 to 1 end at the nearest limit with or without steps: semitones at 1.3 and
    // percent at 1.7 both give 1. Snapping and text are separate rules: stepIndexA shows whole
    // numbers yet keeps 0.3 as it is, and onOff at 0.5 reads "ON" but snaps to 0.
    const SnapCase snaps[] = {
        { ValueStyle::onOff, 0.5, 0.0 }, // a tie goes to the even step
        { ValueStyle::onOff, 0.51, 1.0 },     { ValueStyle::voiceCount, 0.52, 8.0 / 15.0 },
        { ValueStyle::semitones, 0.5, 0.5 },  { ValueStyle::semitones, 1.3, 1.0 },
        { ValueStyle::waveform, 0.375, 0.5 },                                          // 1.5 steps to even: step 2
        { ValueStyle::waveform, -0.2, 0.0 },  { ValueStyle::percent, 0.4567, 0.4567 }, // no steps: unchanged inside 0..1
        { ValueStyle::percent, 1.7, 1.0 },    { ValueStyle::percent, -0.2, 0.0 },
        { ValueStyle::stepIndexA, 0.3, 0.3 }, // step-index styles are continuous
    };

    // Allows a few units in the last place, because a quotient such as 8/15 has no exact binary
    // form.
    for (const auto& c : snaps)
        EXPECT_DOUBLE_EQ (snapToDiscreteSelectorStep (c.style, c.value), c.snapped) << "style " << (int) c.style << " at " << c.value;
}

// Tests the rounding on its own, so that a failure here can be told apart from one in the scaling
// or formatting.
TEST (ValueStyles, RoundHalfToEven)
{
    using halvane::editor::roundHalfToEven;
    // 0.5 and 2.5 go down while 1.5 goes up, which rules out rounding halves always up or always
    // away from zero. The negative ties mirror them, and 2.4999 and 2.5001 show that only an exact
    // tie looks for the even neighbour.
    const std::pair<double, double> cases[] = { { 0.5, 0.0 },   { 1.5, 2.0 },    { 2.5, 2.0 },    { -0.5, 0.0 }, { -1.5, -2.0 },
                                                { -2.5, -2.0 }, { 2.4999, 2.0 }, { 2.5001, 3.0 }, { -7.2, -7.0 } };

    // Exact comparison is right here because small whole numbers are exact in a double. For -0.5 a
    // result of negative zero also passes, as it compares equal to 0.0.
    for (const auto& [value, rounded] : cases)
        EXPECT_EQ (roundHalfToEven (value), rounded) << value;
}
