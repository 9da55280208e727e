/*
 * Turns a modulation sum into a moved preset value. A constant table gives each target number its
 * parameter id, its rule, its range and a pointer to the PresetData member it moves; the lookup
 * from id to target number searches a sorted index of the same table. For a working copy of a
 * preset, the apply function walks the rows after the core ones and hands value and sum to the
 * rule function, which converts the value to a position from 0 to 1, adds the sum and converts
 * back. The table and its index are the only shared data, and neither changes once built.
 */
#include "processor/engine/MatrixTargets.h"
#include "processor/engine/kernels/Maths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <numeric>

namespace halvane
{
namespace
{
// The row macros take the record's member name, so a target's parameter id is the name of the field it moves
// (the motion envelopes, whose fields are arrays, name their parameter ids outright).
// clang-format off
#define CORE(name) { #name, TargetRule::core, 0.0f, 0.0f, nullptr, nullptr, nullptr, 0 }
// The 0 and 1 fill the row's range, but the unit rule works on the value directly and does not
// read them.
#define UNIT(name) { #name, TargetRule::unit, 0.0f, 1.0f, &PresetData::name, nullptr, nullptr, 0 }
// The #name form makes the id string from the same token as the member pointer, so renaming a
// PresetData field also renames the id that the lookup matches.
#define LINEAR(name, low, high) { #name, TargetRule::linear, low, high, &PresetData::name, nullptr, nullptr, 0 }
// low must be above 0 and high above low, because the rule divides by low and takes the logarithm
// of high / low.
#define LOGARITHMIC(name, low, high) { #name, TargetRule::logarithmic, low, high, &PresetData::name, nullptr, nullptr, 0 }
// Fills integerField in place of field, which sends the row through the int branch when it is
// applied. The rule has -24 and 24 written into it, so changing the range here alone does not
// change the result.
#define COARSE(name) { #name, TargetRule::coarse, -24.0f, 24.0f, nullptr, &PresetData::name, nullptr, 0 }
// kind is pasted in as the TargetRule enumerator. The range in seconds or level is written into
// that rule's case, and the 0 and 1 here are not read by it.
#define ENVELOPE(name, kind) { #name, TargetRule::kind, 0.0f, 1.0f, &PresetData::name, nullptr, nullptr, 0 }
// The id counts envelopes from 1 and the element from 0, so modEnv1Attack goes with element 0 of
// motionEnvAttack.
#define MOTION_ENVELOPE(id, kind, array, element) { id, TargetRule::kind, 0.0f, 1.0f, nullptr, nullptr, &PresetData::array, element }

// A row's position is its target number, and presets select targets by that number, so a row
// inserted in the middle would shift the meaning of those after it. The size check below catches a
// missing or extra row but not two swapped ones. The core rows must also keep the order of
// core::Target. Past the core rows, exactly one of the three member pointers is set.
constexpr MatrixTargetRow targetTable[] = {
    { "", TargetRule::core, 0.0f, 0.0f, nullptr, nullptr, nullptr, 0 }, // 0 "Off"
    CORE (tone), // 1
    CORE (motion), // 2
    CORE (depth), // 3
    CORE (width), // 4
    CORE (space), // 5
    CORE (air), // 6
    CORE (filter1Cutoff), // 7
    CORE (filter1Resonance), // 8
    CORE (auraAmount), // 9
    CORE (reverbAmount), // 10
    CORE (chorusAmount), // 11
    CORE (delayMix), // 12
    CORE (sparkleAmount), // 13
    UNIT (warmth), // 14
    UNIT (ensembleAmount), // 15
    UNIT (dimensionAmount), // 16
    UNIT (glowAmount), // 17
    LINEAR (osc1Fine, -100.0f, 100.0f), // 18
    UNIT (osc1Level), // 19
    UNIT (osc1Shape), // 20
    UNIT (osc1Drift), // 21
    LINEAR (osc1PulseWidth, 0.05f, 0.95f), // 22
    UNIT (osc1PwmDepth), // 23
    LINEAR (osc2Fine, -100.0f, 100.0f), // 24
    UNIT (osc2Level), // 25
    UNIT (osc2Shape), // 26
    UNIT (osc2Drift), // 27
    LINEAR (osc2PulseWidth, 0.05f, 0.95f), // 28
    UNIT (osc2PwmDepth), // 29
    UNIT (oscMix), // 30
    LINEAR (engineGain, 0.0f, 2.0f), // 31
    LINEAR (glideTime, 0.0f, 2.0f), // 32
    LINEAR (unisonSpread, 0.0f, 48.0f), // 33
    UNIT (unisonPhase), // 34
    UNIT (voiceVariation), // 35
    LINEAR (whiteNoiseMix, 0.0f, 0.4f), // 36
    LINEAR (pinkNoiseMix, 0.0f, 0.4f), // 37
    UNIT (noiseColor), // 38
    LOGARITHMIC (noiseFilterCutoff, 300.0f, 18000.0f), // 39
    UNIT (windAmount), // 40
    UNIT (windColor), // 41
    UNIT (windMotion), // 42
    UNIT (windWidth), // 43
    UNIT (subAmount), // 44
    UNIT (subShape), // 45
    UNIT (subFocus), // 46
    UNIT (subFollow), // 47
    UNIT (shimmerAmount), // 48
    UNIT (shimmerTune), // 49
    UNIT (shimmerColor), // 50
    UNIT (shimmerMotion), // 51
    UNIT (textureAmount), // 52
    UNIT (textureColor), // 53
    UNIT (textureMotion), // 54
    UNIT (textureStereo), // 55
    LINEAR (envGestureAmount, -1.0f, 1.0f), // 56
    LINEAR (envBodyAmount, -1.0f, 1.0f), // 57
    LINEAR (envSpectralAmount, -1.0f, 1.0f), // 58
    LINEAR (filter1EnvAmount, -0.85f, 1.65f), // 59
    LINEAR (filter1Drive, 0.0f, 5.0f), // 60
    UNIT (filter1KeyTrack), // 61
    UNIT (filter1Velocity), // 62
    LOGARITHMIC (filter2Cutoff, 80.0f, 18000.0f), // 63
    LINEAR (filter2Resonance, 0.01f, 2.35f), // 64
    LINEAR (filter2EnvAmount, -0.85f, 1.65f), // 65
    LINEAR (filter2Drive, 0.0f, 5.0f), // 66
    UNIT (filter2KeyTrack), // 67
    UNIT (filterBalance), // 68
    UNIT (filterFormantShift), // 69
    UNIT (filterStereo), // 70
    UNIT (filterMotion), // 71
    UNIT (filterHarmonicTracking), // 72
    UNIT (filterAirDamping), // 73
    UNIT (filterLowFocus), // 74
    UNIT (auraMorph), // 75
    LOGARITHMIC (auraRate, 0.005f, 3.0f), // 76
    UNIT (harmonicGlowAmount), // 77
    UNIT (harmonicTilt), // 78
    UNIT (glowWarmth), // 79
    UNIT (glowBloom), // 80
    UNIT (glowMix), // 81
    UNIT (sparkleColor), // 82
    UNIT (sparkleMotion), // 83
    UNIT (sparkleMix), // 84
    UNIT (airTextureAmount), // 85
    UNIT (airTextureColor), // 86
    UNIT (airEnvAmount), // 87
    UNIT (airEnvRate), // 88
    UNIT (auraEnvAmount), // 89
    UNIT (auraEnvRate), // 90
    UNIT (internalMotion1), // 91
    UNIT (internalMotion2), // 92
    UNIT (internalMotion3), // 93
    UNIT (slowDriftAmount), // 94
    LINEAR (chorusRate, 0.03f, 0.95f), // 95
    LINEAR (chorusDepth, 0.05f, 0.95f), // 96
    LINEAR (chorusMix, 0.0f, 0.88f), // 97
    LINEAR (ensembleRate, 0.03f, 0.95f), // 98
    UNIT (ensembleDepth), // 99
    UNIT (ensembleSpread), // 100
    UNIT (ensembleMix), // 101
    LINEAR (dimensionRate, 0.03f, 0.95f), // 102
    UNIT (dimensionDepth), // 103
    UNIT (dimensionSpread), // 104
    UNIT (dimensionTone), // 105
    UNIT (dimensionMix), // 106
    LINEAR (delayTime, 0.05f, 1.2f), // 107
    LINEAR (delayFeedback, 0.02f, 0.78f), // 108
    LINEAR (reverbSize, 0.18f, 0.98f), // 109
    LINEAR (reverbDamp, 0.12f, 0.88f), // 110
    LINEAR (reverbMix, 0.0f, 0.82f), // 111
    COARSE (osc1Coarse), // 112
    COARSE (osc2Coarse), // 113
    LOGARITHMIC (lfo1Rate, 0.005f, 12.0f), // 114
    LINEAR (lfo1Depth, 0.0f, 0.85f), // 115
    UNIT (lfo1Smooth), // 116
    UNIT (lfo1Bias), // 117
    UNIT (lfo1Bend), // 118
    LOGARITHMIC (lfo2Rate, 0.005f, 12.0f), // 119
    LINEAR (lfo2Depth, 0.0f, 0.85f), // 120
    UNIT (lfo2Smooth), // 121
    UNIT (lfo2Bias), // 122
    UNIT (lfo2Bend), // 123
    LOGARITHMIC (lfo3Rate, 0.005f, 12.0f), // 124
    LINEAR (lfo3Depth, 0.0f, 0.85f), // 125
    UNIT (lfo3Smooth), // 126
    UNIT (lfo3Bias), // 127
    UNIT (lfo3Bend), // 128
    LOGARITHMIC (rnd1Rate, 0.005f, 12.0f), // 129
    LINEAR (rnd1Depth, 0.0f, 0.85f), // 130
    UNIT (rnd1Smooth), // 131
    UNIT (rnd1Bias), // 132
    LOGARITHMIC (rnd2Rate, 0.005f, 12.0f), // 133
    LINEAR (rnd2Depth, 0.0f, 0.85f), // 134
    UNIT (rnd2Smooth), // 135
    UNIT (rnd2Bias), // 136
    ENVELOPE (attack, attack), // 137
    ENVELOPE (decay, decay), // 138
    ENVELOPE (sustain, sustain), // 139
    ENVELOPE (release, release), // 140
    UNIT (envAmpCurve), // 141
    UNIT (envAmpVelocity), // 142
    ENVELOPE (filterEnvAttack, attack), // 143
    ENVELOPE (filterEnvDecay, decay), // 144
    ENVELOPE (filterEnvSustain, sustain), // 145
    ENVELOPE (filterEnvRelease, release), // 146
    UNIT (filterEnvCurve), // 147
    UNIT (filterEnvVelocity), // 148
    ENVELOPE (envGestureAttack, attack), // 149
    ENVELOPE (envGestureDecay, decay), // 150
    ENVELOPE (envGestureSustain, sustain), // 151
    ENVELOPE (envGestureRelease, release), // 152
    UNIT (envGestureVelocity), // 153
    ENVELOPE (envBodyAttack, attack), // 154
    ENVELOPE (envBodyDecay, decay), // 155
    ENVELOPE (envBodySustain, sustain), // 156
    ENVELOPE (envBodyRelease, release), // 157
    UNIT (envBodyVelocity), // 158
    ENVELOPE (envSpectralAttack, attack), // 159
    ENVELOPE (envSpectralDecay, decay), // 160
    ENVELOPE (envSpectralSustain, sustain), // 161
    ENVELOPE (envSpectralRelease, release), // 162
    UNIT (envSpectralVelocity), // 163
    MOTION_ENVELOPE ("modEnv1Attack", attack, motionEnvAttack, 0), // 164
    MOTION_ENVELOPE ("modEnv1Decay", decay, motionEnvDecay, 0), // 165
    MOTION_ENVELOPE ("modEnv1Sustain", sustain, motionEnvSustain, 0), // 166
    MOTION_ENVELOPE ("modEnv1Release", release, motionEnvRelease, 0), // 167
    MOTION_ENVELOPE ("modEnv1Curve", unit, motionEnvCurve, 0), // 168
    MOTION_ENVELOPE ("modEnv1Velocity", unit, motionEnvVelocity, 0), // 169
    MOTION_ENVELOPE ("modEnv2Attack", attack, motionEnvAttack, 1), // 170
    MOTION_ENVELOPE ("modEnv2Decay", decay, motionEnvDecay, 1), // 171
    MOTION_ENVELOPE ("modEnv2Sustain", sustain, motionEnvSustain, 1), // 172
    MOTION_ENVELOPE ("modEnv2Release", release, motionEnvRelease, 1), // 173
    MOTION_ENVELOPE ("modEnv2Curve", unit, motionEnvCurve, 1), // 174
    MOTION_ENVELOPE ("modEnv2Velocity", unit, motionEnvVelocity, 1), // 175
    MOTION_ENVELOPE ("modEnv3Attack", attack, motionEnvAttack, 2), // 176
    MOTION_ENVELOPE ("modEnv3Decay", decay, motionEnvDecay, 2), // 177
    MOTION_ENVELOPE ("modEnv3Sustain", sustain, motionEnvSustain, 2), // 178
    MOTION_ENVELOPE ("modEnv3Release", release, motionEnvRelease, 2), // 179
    MOTION_ENVELOPE ("modEnv3Curve", unit, motionEnvCurve, 2), // 180
    MOTION_ENVELOPE ("modEnv3Velocity", unit, motionEnvVelocity, 2), // 181
    MOTION_ENVELOPE ("modEnv4Attack", attack, motionEnvAttack, 3), // 182
    MOTION_ENVELOPE ("modEnv4Decay", decay, motionEnvDecay, 3), // 183
    MOTION_ENVELOPE ("modEnv4Sustain", sustain, motionEnvSustain, 3), // 184
    MOTION_ENVELOPE ("modEnv4Release", release, motionEnvRelease, 3), // 185
    MOTION_ENVELOPE ("modEnv4Curve", unit, motionEnvCurve, 3), // 186
    MOTION_ENVELOPE ("modEnv4Velocity", unit, motionEnvVelocity, 3), // 187
};

#undef CORE
#undef UNIT
#undef LINEAR
#undef LOGARITHMIC
#undef COARSE
#undef ENVELOPE
#undef MOTION_ENVELOPE
// clang-format on

static_assert (std::size (targetTable) == numModulationTargets, "one row per target");
// firstExpandedTarget is derived from lastTarget, so a new core target moves both. The build then
// stops here until the CORE rows have been brought into line.
static_assert (core::lastTarget == 13 && firstExpandedTarget == 14, "the core targets are rows 1 to 13");

// A rule's position: 0..1, and anything not above 0 (NaN included) is 0.
inline float unitPosition (float x) noexcept { return x > 0.0f ? kernels::clamp01 (x) : 0.0f; }
} // namespace

// An index out of range is clamped instead of rejected: -1 gives the "Off" row and 500 gives row
// 187. The reference points into the constant table and stays valid for the whole run.
const MatrixTargetRow& getMatrixTargetRow (int index) noexcept { return targetTable[juce::jlimit (0, numModulationTargets - 1, index)]; }

namespace
{
// The order of juce::String::compare, so the search below agrees with the sort.
int compareIds (const char* a, const char* b) noexcept { return juce::CharPointer_UTF8 (a).compare (juce::CharPointer_UTF8 (b)); }

// Rows 1 and up, sorted by parameter id (equal ids by row). The editor asks for the LED of dozens of
// controls on every tick: a binary search takes a few comparisons where a scan of the table took ~150.
const std::array<int, numModulationTargets - 1>& rowsByParameterId() noexcept
{
    // Built once, by the first call; the language makes other threads that arrive meanwhile wait
    // for it. Later calls return the finished array.
    static const auto rows = []
    {
        std::array<int, numModulationTargets - 1> sorted {};
        // Numbering from 1 leaves out row 0, so the empty id of "Off" is not a candidate in the
        // search.
        std::iota (sorted.begin(), sorted.end(), 1);
        std::sort (sorted.begin(), sorted.end(),
                   [] (int a, int b)
                   {
                       const auto order = compareIds (targetTable[a].parameterId, targetTable[b].parameterId);
                       // Falling back to the row number gives equal ids a fixed order, so the
                       // search would land on the lowest of them.
                       return order != 0 ? order < 0 : a < b;
                   });
        return sorted;
    }();

    return rows;
}
} // namespace

// 0 stands for "no such target" as well as for "Off", so callers need a single test for both. The
// search takes about 8 comparisons for 187 rows.
int findMatrixTargetForParameter (const juce::String& parameterId) noexcept
{
    const auto& rows = rowsByParameterId();
    // Stays true while the row's id sorts before the wanted one, so the search stops at the first
    // id that is equal or greater. It has to use the ordering of the sort, or the halving would
    // discard the wrong half.
    const auto found = std::lower_bound (rows.begin(), rows.end(), parameterId,
                                         [] (int row, const juce::String& id) { return id.compare (targetTable[row].parameterId) > 0; });

    // For an unknown id the search stops at its next neighbour, or at the end when the id sorts
    // after the last one. Hence the end test comes first, before the dereference, and the ids are
    // then compared for equality.
    return found != rows.end() && parameterId == targetTable[*found].parameterId ? *found : 0;
}

// Outside core and unit, the value's own position is clamped before the sum is added and the total
// is clamped again. A value beyond its range therefore starts from the nearest end: 2.4 in a
// linear range 0 to 2 with sum -0.25 becomes 1.5, not 1.9. A sum of 0 also passes through the
// conversion, which pulls such a value back into range.
float applyMatrixTargetRule (TargetRule rule, float low, float high, float value, float sum) noexcept
{
    // A sum of 1 is enough to cross the whole position range, so larger sums would add nothing.
    const auto s = juce::jlimit (-1.0f, 1.0f, sum);

    switch (rule)
    {
        case TargetRule::core: return value;

        // Value and position are the same here, so one clamp on the total is enough: 0.9 with sum
        // 0.25 gives 1.
        case TargetRule::unit: return unitPosition (value + s);

        case TargetRule::linear:
        {
            const auto span = high - low;
            auto p = (value - low) / span;
            // The division above may already have produced infinity or NaN for an empty range.
            // Such a position is replaced by 0 here, so the result falls back to low.
            p = (std::abs (span) <= 0.000001f || ! std::isfinite (p)) ? 0.0f : unitPosition (p);
            const auto result = low + span * unitPosition (p + s);
            return std::isfinite (result) ? result : low;
        }

        case TargetRule::logarithmic:
        {
            // Equal ratios take equal distances. In 80 to 18000, a ratio of 225, the value 1200 is
            // 15 times low and so sits at 0.5; a sum of 0.5 takes it to 18000 and -0.5 to 80.
            // Clamping the value first keeps zero and negative numbers out of the logarithm.
            auto p = std::log (juce::jlimit (low, high, value) / low) / std::log (high / low);
            // When low equals high this is 0 / 0, and the position becomes 0, which maps back to
            // low.
            p = std::isfinite (p) ? unitPosition (p) : 0.0f;
            return low * std::pow (high / low, unitPosition (p + s));
        }

        case TargetRule::coarse:
        {
            // One semitone is 1/48 of the range, about 0.021. From 0, a sum of 0.25 gives 12,
            // while 0.01 gives 0.48 and rounds back to 0.
            auto p = (value + 24.0f) / 48.0f;
            p = std::isfinite (p) ? unitPosition (p) : 0.0f;
            // nearbyint rounds halves to even in the default rounding mode
            return juce::jlimit (-24.0f, 24.0f, std::nearbyint (48.0f * unitPosition (p + s) - 24.0f));
        }

        case TargetRule::attack:
        {
            // The square root undoes the squaring two lines below, so a sum of 0 returns the same
            // time apart from float rounding. The square gives short attacks finer steps: 1.37875
            // s sits at 0.5, and a sum of 0.25 moves it to about 3.1 s.
            const auto p = std::sqrt (unitPosition ((value - 0.005f) / 5.495f));
            const auto x = unitPosition (p + s);
            return 0.005f + 5.495f * x * x;
        }

        case TargetRule::decay:
        {
            // 0.5405405 is 1 / 1.85, the inverse of the exponent used on the way back. The two
            // must change together, or an unmodulated decay would drift from its setting.
            const auto p = std::pow (unitPosition ((value - 0.035f) / 4.965f), 0.5405405f);
            const auto x = unitPosition (p + s);
            return 0.035f + 4.965f * std::pow (x, 1.85f);
        }

        case TargetRule::sustain:
        {
            // Anything below 0.02 counts as position 0, so a sustain of 0 comes back as 0.02 even
            // with a sum of 0.
            const auto p = unitPosition ((value - 0.02f) / 0.98f);
            return juce::jmin (1.0f, 0.02f + 0.98f * unitPosition (p + s));
        }

        case TargetRule::release:
        {
            // Same square law as attack, over 0.08 to 9 s: 2.31 s sits at 0.5, and a sum of 0.5
            // takes it to 9 s.
            const auto p = std::sqrt (unitPosition ((value - 0.08f) / 8.92f));
            const auto x = unitPosition (p + s);
            return 0.08f + 8.92f * x * x;
        }
    }

    // Every enumerator returns inside the switch, so this is reached only by a number cast to
    // TargetRule that names none of them.
    return value;
}

// Works in place and reads the field it writes, so it must run once on a fresh copy. A second run
// with the same sums would move the fields again: 0.5 with sum 0.1 becomes 0.6, then 0.7.
void applyExpandedMatrixTargetModulation (PresetData& pad, const ModulationSums& sums) noexcept
{
    // The rule runs for a sum of 0 too, so skipping idle targets here would leave fields that lie
    // outside their range unclamped.
    for (int k = firstExpandedTarget; k < numModulationTargets; ++k)
    {
        const auto& target = targetTable[k];
        const auto sum = sums[(size_t) k];

        if (target.field != nullptr)
        {
            auto& value = pad.*(target.field);
            value = applyMatrixTargetRule (target.rule, target.low, target.high, value, sum);
        }
        else if (target.envelopeField != nullptr)
        {
            // The member pointer yields the whole array, and envelopeIndex from the table picks
            // the element; it must stay below numMotionEnvelopes.
            auto& value = (pad.*(target.envelopeField))[(size_t) target.envelopeIndex];
            value = applyMatrixTargetRule (target.rule, target.low, target.high, value, sum);
        }
        else if (target.integerField != nullptr)
        {
            auto& value = pad.*(target.integerField);
            // The coarse rule returns a whole number, so the cast drops no fraction.
            value = (int) applyMatrixTargetRule (target.rule, target.low, target.high, (float) value, sum);
        }
    }
}
} // namespace halvane
