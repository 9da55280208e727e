/*
 * Moves the audio-side record one step toward its target without letting the listed fields jump.
 * Tables of member pointers name the gliding fields, sorted into groups that each have their own
 * coefficient. A step saves the old value of each listed field, copies the whole target over the
 * record, then pulls the listed fields back to a point between old and new. Saving and blending
 * share no index but a running counter, so both passes must walk groups, fields and arrays in the
 * same order.
 */
#include "processor/engine/PresetSmoothing.h"

#include <iterator>

namespace halvane
{
namespace
{
// clang-format off
#define F(name) NamedFloatField { #name, &PresetData::name }
// The macros build the name and the member pointer from one token, so the two cannot drift apart,
// and a misspelt field fails to compile.
#define A(name) NamedEnvelopeArray { #name, &PresetData::name }

// A field belongs in one table only. Listed twice, it would be blended twice and move by k * k
// instead of k. A field in no table, such as a switch or an integer, takes its target value at
// once.
constexpr NamedFloatField generalFields[] = {
    F (halvane), F (drift), F (tone), F (motion),
    F (depth), F (width), F (space), F (air),
    F (warmth), F (osc1Shape), F (osc2Shape), F (osc1Drift),
    F (osc2Drift), F (osc1PulseWidth), F (osc2PulseWidth), F (osc1PwmDepth),
    F (osc2PwmDepth), F (envAmpCurve), F (envAmpVelocity), F (envGestureAmount),
    F (envGestureVelocity), F (envBodyAmount), F (envBodyVelocity), F (envSpectralAmount),
    F (envSpectralVelocity), F (filter1Cutoff), F (filter1Resonance), F (filter1EnvAmount),
    F (filter1KeyTrack), F (filter1Velocity), F (filter2Cutoff), F (filter2Resonance),
    F (filter2KeyTrack), F (filter2EnvAmount), F (filterBalance), F (filterEnvCurve),
    F (filterEnvVelocity), F (filterFormantShift), F (filterStereo), F (filterHarmonicTracking),
    F (filterAirDamping), F (filterLowFocus), F (filterMotion), F (glideTime),
    F (noiseColor), F (noiseFilterCutoff), F (windColor), F (windMotion),
    F (windWidth), F (subShape), F (subFocus), F (subFollow),
    F (shimmerTune), F (shimmerColor), F (shimmerMotion), F (textureColor),
    F (textureMotion), F (textureStereo), F (unisonSpread), F (unisonPhase),
    F (voiceVariation), F (chorusRate), F (chorusDepth), F (ensembleRate),
    F (ensembleDepth), F (ensembleSpread), F (dimensionRate), F (dimensionDepth),
    F (dimensionSpread), F (dimensionTone), F (delayTime), F (delayFeedback),
    F (reverbSize), F (reverbDamp), F (lfo1Rate), F (lfo1Depth),
    F (lfo1Phase), F (lfo1Smooth), F (lfo1Bend), F (lfo1Bias),
    F (lfo2Rate), F (lfo2Depth), F (lfo2Phase), F (lfo2Smooth),
    F (lfo2Bend), F (lfo2Bias), F (lfo3Rate), F (lfo3Depth),
    F (lfo3Phase), F (lfo3Smooth), F (lfo3Bend), F (lfo3Bias),
    F (rnd1Rate), F (rnd1Depth), F (rnd1Smooth), F (rnd1Bias),
    F (rnd2Rate), F (rnd2Depth), F (rnd2Smooth), F (rnd2Bias),
    F (auraAmount), F (auraMorph), F (auraRate), F (harmonicTilt),
    F (glowWarmth), F (glowBloom), F (glowMix), F (sparkleColor),
    F (sparkleMotion), F (sparkleMix), F (airTextureColor), F (airEnvAmount),
    F (airEnvRate), F (auraEnvAmount), F (auraEnvRate), F (internalMotion1),
    F (internalMotion2), F (internalMotion3), F (slowDriftAmount),
};
// Curve and velocity of the motion envelopes glide here, while their times and sustain levels
// follow the envelope group's coefficient.
constexpr NamedEnvelopeArray generalArrays[] = { A (motionEnvCurve), A (motionEnvVelocity) };

// Only the fine tuning glides; the coarse tuning is in no table and therefore steps at once.
constexpr NamedFloatField tuningFields[] = { F (osc1Fine), F (osc2Fine) };

constexpr NamedFloatField levelFields[] = {
    F (oscMix), F (osc1Level), F (osc2Level), F (engineGain),
    F (chorusAmount), F (ensembleAmount), F (dimensionAmount), F (reverbAmount),
    F (sparkleAmount), F (glowAmount), F (chorusMix), F (ensembleMix),
    F (dimensionMix), F (delayMix), F (reverbMix), F (filter1Drive),
    F (filter2Drive), F (whiteNoiseMix), F (pinkNoiseMix), F (windAmount),
    F (subAmount), F (shimmerAmount), F (textureAmount), F (harmonicGlowAmount),
    F (airTextureAmount),
};

constexpr NamedFloatField envelopeFields[] = {
    F (attack), F (decay), F (sustain), F (release),
    F (envGestureAttack), F (envGestureDecay), F (envGestureSustain), F (envGestureRelease),
    F (envBodyAttack), F (envBodyDecay), F (envBodySustain), F (envBodyRelease),
    F (envSpectralAttack), F (envSpectralDecay), F (envSpectralSustain), F (envSpectralRelease),
    F (filterEnvAttack), F (filterEnvDecay), F (filterEnvSustain), F (filterEnvRelease),
};
constexpr NamedEnvelopeArray envelopeArrays[] = { A (motionEnvAttack), A (motionEnvDecay), A (motionEnvSustain), A (motionEnvRelease) };

#undef F
#undef A
// clang-format on

constexpr SmoothingGroup groups[numSmoothingGroups] = {
    { generalFields, (int) std::size (generalFields), generalArrays, (int) std::size (generalArrays) },
    { tuningFields, (int) std::size (tuningFields), nullptr, 0 },
    { levelFields, (int) std::size (levelFields), nullptr, 0 },
    { envelopeFields, (int) std::size (envelopeFields), envelopeArrays, (int) std::size (envelopeArrays) },
};

// These counts guard the size of the buffer in smoothPresetDataForAudio. The general group has 119
// floats and two arrays of four, which makes 127; adding a field means raising the number here and
// in totalSmoothedValues.
static_assert (groups[generalSmoothing].numValues() == 127, "general group");
static_assert (groups[tuningSmoothing].numValues() == 2, "tuning group");
static_assert (groups[levelSmoothing].numValues() == 25, "level group");
static_assert (groups[envelopeSmoothing].numValues() == 36, "envelope group");

// The sum is 190 floats, small enough to sit on the stack, so a step allocates nothing for the old
// values.
constexpr int totalSmoothedValues = 127 + 2 + 25 + 36;
} // namespace

// A group number out of range takes the nearer end, so the returned reference is valid for any
// input.
const SmoothingGroup& getSmoothingGroup (int group) noexcept { return groups[juce::jlimit (0, (int) numSmoothingGroups - 1, group)]; }

void smoothPresetDataForAudio (PresetData& current, const PresetData& target, float generalCoefficient, float tuningCoefficient,
                               float levelCoefficient, float envelopeCoefficient) noexcept
{
    // The order must be that of SmoothingGroupId and of the groups table, since one index picks
    // from both.
    const float coefficients[numSmoothingGroups] = { generalCoefficient, tuningCoefficient, levelCoefficient, envelopeCoefficient };

    // Only the gliding values need their old state; everything else is taken from the target outright.
    float old[totalSmoothedValues];
    int n = 0;

    for (const auto& group : groups)
    {
        for (int i = 0; i < group.numFields; ++i)
            old[n++] = current.*(group.fields[i].field);

        for (int i = 0; i < group.numArrays; ++i)
            for (const auto v : current.*(group.arrays[i].field))
                old[n++] = v;
    }

    // The copy has to come after the save and before the blend: it overwrites the old values, and
    // the blend then reads each target value from current itself.
    current = target;
    n = 0;

    for (int g = 0; g < numSmoothingGroups; ++g)
    {
        const auto& group = groups[g];
        const auto k = coefficients[g];

        for (int i = 0; i < group.numFields; ++i, ++n)
        {
            auto& value = current.*(group.fields[i].field);
            // At this point value holds the target. With old 0.2, target 1.0 and k 0.25 the result
            // is 0.4; k = 0 keeps the old value and k = 1 arrives in one step.
            value = old[n] + (value - old[n]) * k;
        }

        for (int i = 0; i < group.numArrays; ++i)
        {
            for (auto& value : current.*(group.arrays[i].field))
            {
                value = old[n] + (value - old[n]) * k;
                ++n;
            }
        }
    }
}
} // namespace halvane
