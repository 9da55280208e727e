/*
 * Turns a knob position from 0 to 1 into the text shown for it, and tells how many steps and dots
 * the knob has. The position is clamped, mapped to the range of its style and handed to a small
 * formatter for times, frequencies, gains or names. Snapping is separate: the text is made from
 * the value as passed, so a caller that wants the text of a step has to snap first. The step table
 * and the name lists must agree in length, or the dots no longer match the names.
 */
#include "editor/controls/ValueStyles.h"

#include <cmath>

namespace halvane::editor
{
namespace
{
// Styles 5 to 38; the first five have no steps.
constexpr signed char stepCounts[] = { 49, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 49, 0,
                                       0,  0, 16, 0, 3, 3, 0, 0, 0, 0, 5, 2, 4, 3, 2, 4,  8 };

// An entry takes one byte, so sizeof counts entries: 39 - 5 = 34. The table is read by style
// number minus 5, so a new style needs its entry at the matching place.
static_assert (sizeof (stepCounts) == numValueStyles - 5);

// All display arithmetic is single precision, as the values are shown.
int roundToEvenInt (float value) noexcept { return (int) roundHalfToEven ((double) value); }

// Zero gets no sign and a negative number brings its own minus: +7, 0, -7.
juce::String signedInteger (int value) { return value > 0 ? "+" + juce::String (value) : juce::String (value); }

juce::String time (float seconds)
{
    // The unit follows the unrounded time: 0.05 gives "50 ms", 1.2 gives "1.20 s".
    if (seconds < 1.0f)
        return juce::String (roundToEvenInt (seconds * 1000.0f)) + " ms";

    return juce::String (seconds, 2) + " s";
}

juce::String frequency (float hz)
{
    // 2500 gives "2.50 kHz", 18000 gives "18.0 kHz".
    if (hz >= 1000.0f)
        return juce::String (hz / 1000.0f, hz < 10000.0f ? 2 : 1) + " kHz";

    return juce::String (roundToEvenInt (hz)) + " Hz";
}

template <size_t count>
juce::String pick (float p, const char* const (&names)[count])
{
    // The first and last name get half the travel of an inner one. With three names, 0.2 gives 0.4
    // and index 0; with four, 0.5 gives 1.5, which rounds to index 2.
    const auto index = juce::jlimit (0, (int) count - 1, roundToEvenInt (p * (float) (count - 1)));
    return names[index];
}

// The filter envelope's depth: the negative side takes the first third of the knob's travel.
juce::String envelopeDepth (float p)
{
    // The branches meet at 0 when p is 0.34. On the left 0 gives -100 and 0.17 gives -50; on the
    // right 0.67 gives 50 and 1 gives 100.
    const auto x = p < 0.34f ? (p / 0.34f - 1.0f) * 100.0f : (p - 0.34f) / 0.66f * 100.0f;
    return signedInteger (roundToEvenInt (x)) + "%";
}

// Gain up to +6 dB at the top, floored at -60 dB and shown as MUTE at the very bottom.
juce::String gain (float p)
{
    // Twice the position is the linear gain, so 0.25 shows -6 dB, the middle 0 dB and the top +6
    // dB.
    const auto t = 2.0f * p;

    // Returning here also keeps zero out of the logarithm.
    if (t <= 0.000001f)
        return "MUTE";

    return signedInteger (roundToEvenInt (juce::jmax (20.0f * std::log10 (t), -60.0f))) + " dB";
}

// The names the choice styles pick from, spread evenly over the knob's travel.
const char* const reverbTypeNames[] { "HALL", "PLATE", "ROOM" };
const char* const delayTypeNames[] { "DIGI", "TAPE", "PING" };
const char* const waveformNames[] { "SINE", "SQUARE", "TRIANGLE", "SAW", "PULSE" };
const char* const filterModeNames[] { "LP", "BP", "HP", "NOTCH" };
const char* const filterModelNames[] { "SILK", "LADDER", "RIPPLE" };
const char* const auraCharacterNames[] { "CLEAR", "GLASS", "DUST", "VAPOR" };
const char* const macroTargetNames[] { "HALVANE", "DRIFT", "TONE", "MOTION", "WIDTH", "CUTOFF", "AURA", "AIR" };
} // namespace

double roundHalfToEven (double value) noexcept
{
    const auto down = std::floor (value);
    const auto fraction = value - down;

    if (fraction > 0.5)
        return down + 1.0;

    if (fraction < 0.5)
        return down;

    // Exactly halfway: 2.5 gives 2 and 3.5 gives 4. It holds below zero too, as floor takes -1.5
    // to -2, which is even and stays.
    return std::fmod (down, 2.0) == 0.0 ? down : down + 1.0;
}

int getDiscreteSelectorStepCount (ValueStyle style) noexcept
{
    const auto index = (int) style;
    // Styles 0 to 4 and numbers outside the enum give 0 without touching the table.
    return index >= 5 && index < numValueStyles ? stepCounts[index - 5] : 0;
}

// The range test relies on waveform to macroTarget being consecutive in the enum.
int getSelectorDotCount (ValueStyle style) noexcept
{
    // The styles that pick from names have one dot per name, as many as their steps.
    const auto named = style == ValueStyle::reverbType || style == ValueStyle::delayType
                       || (style >= ValueStyle::waveform && style <= ValueStyle::macroTarget);
    // Semitone and voice count styles have steps too, yet get no dots.
    return named ? getDiscreteSelectorStepCount (style) : 0;
}

double snapToDiscreteSelectorStep (ValueStyle style, double value) noexcept
{
    const auto clamped = juce::jlimit (0.0, 1.0, value);
    const auto steps = getDiscreteSelectorStepCount (style);

    // A single step would make the divisor below zero.
    if (steps <= 1)
        return clamped;

    // Both ends of the travel are steps. With 3 steps, 0.6 gives 1.2, so k is 1 and the result
    // 0.5.
    const auto k = juce::jlimit (0.0, (double) (steps - 1), roundHalfToEven (clamped * (steps - 1)));
    return k / (double) (steps - 1);
}

juce::String formatValue (ValueStyle style, double value)
{
    const auto p = juce::jlimit (0.0f, 1.0f, (float) value);

    switch (style)
    {
        case ValueStyle::percent: return juce::String (roundToEvenInt (100.0f * p)) + "%";
        case ValueStyle::sustainPercent: return juce::String (roundToEvenInt (100.0f * (0.98f * p + 0.02f))) + "%";
        case ValueStyle::bipolarPercent: return signedInteger (roundToEvenInt ((p - 0.5f) * 200.0f)) + "%";
        case ValueStyle::signedAmountPercent: return signedInteger (roundToEvenInt (200.0f * p - 100.0f)) + "%";
        case ValueStyle::filterEnvDepthPercent: return envelopeDepth (p);
        // Whole semitones from -24 to +24 are 49 values, one for each step in the table.
        case ValueStyle::semitones:
        case ValueStyle::semitonesAlt: return signedInteger (roundToEvenInt (48.0f * p - 24.0f)) + " st";
        case ValueStyle::fineCents:
        case ValueStyle::fineCentsAlt: return signedInteger (roundToEvenInt (200.0f * p - 100.0f)) + " ct";
        case ValueStyle::voiceCount:
        case ValueStyle::voiceCountAlt: return juce::String (juce::jlimit (1, 16, roundToEvenInt (15.0f * p + 1.0f)));
        case ValueStyle::gainDecibels: return gain (p);
        case ValueStyle::pulseWidthPercent: return juce::String (roundToEvenInt (90.0f * p + 5.0f)) + "%";
        case ValueStyle::spreadCents: return juce::String (roundToEvenInt (48.0f * p)) + " ct";
        case ValueStyle::glideTime: return time (2.0f * p);
        case ValueStyle::longTime:
        case ValueStyle::longTimeAlt: return time (9.98f * p + 0.02f);
        // Squaring gives short times more of the travel: 0 is 5 ms, 0.5 about 1.38 s and 1 is 5.5
        // s.
        case ValueStyle::attackTime: return time (5.495f * p * p + 0.005f);
        case ValueStyle::decayTime: return time (4.965f * std::pow (p, 1.85f) + 0.035f);
        case ValueStyle::releaseTime: return time (8.92f * p * p + 0.08f);
        case ValueStyle::delayTime: return time (1.15f * p + 0.05f);
        case ValueStyle::noiseCutoff: return frequency (300.0f * std::pow (60.0f, p));
        case ValueStyle::auraRate: return juce::String (0.005f * std::pow (600.0f, p), 3) + " Hz";
        case ValueStyle::modulationRate: return juce::String (0.92f * p + 0.03f, 3) + " Hz";
        // Equal moves multiply the frequency by equal factors: 0 is 80 Hz, 0.5 is 80 x 15 = 1200
        // Hz and 1 is 18 kHz.
        case ValueStyle::filterCutoff: return frequency (80.0f * std::pow (225.0f, p));
        case ValueStyle::lfoRate: return juce::String (0.005f * std::pow (2400.0f, p), 3) + " Hz";
        case ValueStyle::reverbType: return pick (p, reverbTypeNames);
        case ValueStyle::delayType: return pick (p, delayTypeNames);
        case ValueStyle::stepIndexA:
        case ValueStyle::stepIndexB:
        case ValueStyle::stepIndexC:
        case ValueStyle::stepIndexD: return juce::String (roundToEvenInt (7.0f * p) + 1);
        case ValueStyle::waveform: return pick (p, waveformNames);
        case ValueStyle::onOff: return p < 0.5f ? "OFF" : "ON";
        case ValueStyle::filterMode: return pick (p, filterModeNames);
        case ValueStyle::filterModel: return pick (p, filterModelNames);
        // Exactly 0.5 rounds to the even 0 and reads 12 dB.
        case ValueStyle::filterSlope: return roundToEvenInt (p) > 0 ? "24 dB" : "12 dB";
        case ValueStyle::auraCharacter: return pick (p, auraCharacterNames);
        case ValueStyle::macroTarget: return pick (p, macroTargetNames);
    }

    // A style number outside the table still shows something readable.
    return juce::String (p, 2);
}
} // namespace halvane::editor
