/*
 * Builds the plug-in's parameter list from one constant table and keeps values that are not
 * numbers out of it. createParameterLayout walks the table in order and makeParameter turns each
 * row into a float, bool or choice parameter, wrapped in HoldsFiniteValue. When a wrapped
 * parameter receives a value that is not a number, it restores its last finite one on the spot and
 * leaves a note. KeptValueTeller, built once the processor owns its parameters, polls for those
 * notes on a timer and reports the restored values to the host. The two name tables feed the
 * matrix parameters' choice lists as well as the name lookups at the end, so an index means the
 * same in both.
 */
#include "processor/plugin/ParameterLayout.h"
#include "processor/engine/MatrixTargets.h"
#include "processor/preset/PresetMapping.h"

#include <atomic>
#include <cmath>

namespace halvane
{
namespace
{
// clang-format off
// Stored in presets and host states by index: never reorder.
constexpr const char* matrixTargetNameTable[numModulationTargets] = {
    "Off", "Tone", "Motion", "Depth", "Width", "Space", "Air", "Filter 1 Cutoff", "Filter 1 Resonance",
    "Aura", "Reverb Main Amount", "Chorus Amount", "Delay Main Mix", "Sparkle Amount", "Warmth",
    "Ensemble Amount", "Dimension Amount", "Glow Amount", "Osc 1 Fine", "Osc 1 Level", "Osc 1 Shape",
    "Osc 1 Drift", "Osc 1 Pulse Width", "Osc 1 PWM Depth", "Osc 2 Fine", "Osc 2 Level", "Osc 2 Shape",
    "Osc 2 Drift", "Osc 2 Pulse Width", "Osc 2 PWM Depth", "Osc Mix", "Engine Gain", "Glide Time",
    "Unison Spread", "Unison Phase", "Voice Variation", "White Noise", "Pink Noise", "Noise Color",
    "Noise Cutoff", "Wind Amount", "Wind Color", "Wind Motion", "Wind Width", "Sub Amount", "Sub Shape",
    "Sub Focus", "Sub Follow", "Shimmer Amount", "Shimmer Tune", "Shimmer Color", "Shimmer Motion",
    "Texture Amount", "Texture Color", "Texture Motion", "Texture Stereo", "Env Gesture Amount",
    "Env Body Amount", "Env Spectral Amount", "Filter 1 Env Amount", "Filter 1 Drive", "Filter 1 Key Track",
    "Filter 1 Velocity", "Filter 2 Cutoff", "Filter 2 Resonance", "Filter 2 Env Amount", "Filter 2 Drive",
    "Filter 2 Key Track", "Filter Balance", "Filter Formant Shift", "Filter Stereo", "Filter Motion",
    "Filter Harmonic Tracking", "Filter Air Damping", "Filter Low Focus", "Aura Morph", "Aura Rate",
    "Harmonic Glow", "Harmonic Tilt", "Glow Warmth", "Glow Bloom", "Glow Mix", "Sparkle Color",
    "Sparkle Motion", "Sparkle Mix", "Air Texture Amount", "Air Texture Color", "Air Env Amount",
    "Air Env Rate", "Aura Env Amount", "Aura Env Rate", "Internal Motion 1", "Internal Motion 2",
    "Internal Motion 3", "Slow Drift", "Chorus Rate", "Chorus Depth", "Chorus Mix", "Ensemble Rate",
    "Ensemble Depth", "Ensemble Spread", "Ensemble Mix", "Dimension Rate", "Dimension Depth",
    "Dimension Spread", "Dimension Tone", "Dimension Mix", "Delay Time", "Delay Feedback", "Reverb Size",
    "Reverb Damp", "Reverb Mix", "Osc 1 Coarse", "Osc 2 Coarse", "LFO 1 Rate", "LFO 1 Depth", "LFO 1 Smooth",
    "LFO 1 Bias", "LFO 1 Bend", "LFO 2 Rate", "LFO 2 Depth", "LFO 2 Smooth", "LFO 2 Bias", "LFO 2 Bend",
    "LFO 3 Rate", "LFO 3 Depth", "LFO 3 Smooth", "LFO 3 Bias", "LFO 3 Bend", "Random 1 Rate",
    "Random 1 Depth", "Random 1 Smooth", "Random 1 Bias", "Random 2 Rate", "Random 2 Depth",
    "Random 2 Smooth", "Random 2 Bias", "Amp Attack", "Amp Decay", "Amp Sustain", "Amp Release", "Amp Curve",
    "Amp Velocity", "Filter Env Attack", "Filter Env Decay", "Filter Env Sustain", "Filter Env Release",
    "Filter Env Curve", "Filter Env Velocity", "Gesture Env Attack", "Gesture Env Decay",
    "Gesture Env Sustain", "Gesture Env Release", "Gesture Env Velocity", "Body Env Attack",
    "Body Env Decay", "Body Env Sustain", "Body Env Release", "Body Env Velocity", "Spectral Env Attack",
    "Spectral Env Decay", "Spectral Env Sustain", "Spectral Env Release", "Spectral Env Velocity",
    "Motion Env 1 Attack", "Motion Env 1 Decay", "Motion Env 1 Sustain", "Motion Env 1 Release",
    "Motion Env 1 Curve", "Motion Env 1 Velocity", "Motion Env 2 Attack", "Motion Env 2 Decay",
    "Motion Env 2 Sustain", "Motion Env 2 Release", "Motion Env 2 Curve", "Motion Env 2 Velocity",
    "Motion Env 3 Attack", "Motion Env 3 Decay", "Motion Env 3 Sustain", "Motion Env 3 Release",
    "Motion Env 3 Curve", "Motion Env 3 Velocity", "Motion Env 4 Attack", "Motion Env 4 Decay",
    "Motion Env 4 Sustain", "Motion Env 4 Release", "Motion Env 4 Curve", "Motion Env 4 Velocity"
};

// A matrix source parameter holds a position in this list, so moving a name changes what an
// already stored index selects. "Off" has to stay first, because the matrix source rows below
// default to index 0. The array bound comes from outside the table: one name too many fails to
// compile, while one too few compiles and leaves a null pointer at the end.
constexpr const char* matrixSourceNameTable[numModulationSources] = {
    "Off", "LFO 1", "LFO 2", "LFO 3", "Random 1", "Random 2",
    "Mod Wheel", "Aftertouch", "Halvane", "Drift", "Motion", "Depth"
};

// Tells makeParameter which parameter class to build and which fields of the row to read. The
// first two kinds become float parameters, toggle a bool parameter, and the remaining three choice
// parameters that differ only in where their item list comes from.
enum class Kind
{
    // Also used for settings with few positions, by way of a coarse step: osc1PwmEnabled has step
    // 1, so only 0 and 1 are legal, yet the host sees a float parameter and not a bool one.
    continuous,   // 0..1, stepped by `step`
    // Only the default needs the conversion from Hz. After construction the parameter holds a
    // plain position, and its step divides the position evenly, not the rate.
    logRate,      // 0..1; the default is a rate in Hz placed on the log scale up to `rateMax`
    // The default counts as on from 0.5 upwards; step, rateMax and items are not read.
    toggle,
    // Takes its names from the row's own items pointer, which therefore must not be null.
    choice,
    // Takes its names from matrixSourceNameTable, so the row leaves items null.
    matrixSource,
    // Takes its names from matrixTargetNameTable, so the row leaves items null.
    matrixTarget
};

// Each of these item lists must end in nullptr, since itemList finds the length by walking to it.
// Order matters because the parameter's value is the item's index: performanceMode defaults to 1,
// which is "Optimal".
constexpr const char* performanceModeItems[] = { "Full", "Optimal", "CPU Saver", "Ultra Saver", nullptr };
// Shared by filter1Mode and filter2Mode, so a change here reaches both filters. The same holds for
// the model and slope lists that follow.
constexpr const char* filterModeItems[] = { "Low Pass", "Band Pass", "High Pass", "Notch", nullptr };
// With three items the normalised positions are 0, 0.5 and 1, so "Ladder" sits at 0.5.
constexpr const char* filterModelItems[] = { "Silk", "Ladder", "Ripple", nullptr };
// With two items the normalised positions are 0 and 1. The parameter is still a choice, so a host
// can show the names and not an on/off state.
constexpr const char* filterSlopeItems[] = { "12 dB", "24 dB", nullptr };
// Only filterRouting uses this list, and its default index 0 picks "Serial".
constexpr const char* filterRoutingItems[] = { "Serial", "Parallel", "Split", nullptr };
// Shared by the three LFO shape parameters. Appending an item keeps the indices but shifts the
// normalised positions that hosts automate: "Triangle" is 1/3 with four items and would become 1/4
// with five.
constexpr const char* lfoShapeItems[] = { "Sine", "Triangle", "Saw", "Stepped", nullptr };

// One row of parameterTable. It is an aggregate filled by position, so adding or moving a field
// means touching each row. Fields that a kind does not read are left at 0 or nullptr in the table.
struct ParameterSpec
{
    // The key under which the parameter is registered, so it must be unique in the table. Changing
    // it cuts the link to whatever was saved or automated under the old id.
    const char* id;
    // Display text only, and free to differ from the id: airEnvAmount is shown as "X Env 2
    // Amount". Look parameters up by id, not by this.
    const char* name;
    // Decides how the four fields after it are read.
    Kind kind;
    // Distance between neighbouring legal positions, read for continuous and logRate only. On the
    // 0..1 range a step of 0.25 gives 5 positions, 1/15 gives 16 and 1/48 gives 49. The coarse
    // rows' default of 0.5 is then step 24 of 48, the exact middle, and the 0.2 of unisonVoices is
    // step 3 of 15.
    float step;
    // The unit follows from kind, so changing a row's kind usually means converting this number
    // too: 0.08 is a rate for lfo1Rate but would be a position of 8 % if that row were continuous.
    float defaultValue;   // position, switch state, item index, or (logRate) a rate in Hz
    // Upper end of the log scale in Hz, read for logRate only. The lower end is fixed at 0.005 in
    // makeParameter, so a useful value lies above that; the table uses 3 for auraRate and 12 for
    // the LFO and random rates.
    float rateMax;
    // A list ending in nullptr, read for Kind::choice only. The pointer refers to one of the
    // static arrays above, so the row owns nothing.
    const char* const* items;
};

// Gives 1001 legal positions from 0 to 1. Defaults in the table may have more digits than this
// grid: 0.4947403 lies between 0.494 and 0.495, and snapping takes it to 0.495.
constexpr float fineStep = 0.001f;

// The published order: hosts address automation by position as well as by id.
constexpr ParameterSpec parameterTable[] = {
    { "halvane", "Halvane", Kind::continuous, fineStep, 0.35f, 0.0f, nullptr },
    { "drift", "Drift", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "tone", "Tone", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "motion", "Motion", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "depth", "Depth", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "width", "Width", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "space", "Space", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "air", "Air", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "warmth", "Warmth", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "attack", "Attack", Kind::continuous, fineStep, 0.4947403f, 0.0f, nullptr },
    { "decay", "Decay", Kind::continuous, fineStep, 0.4567508f, 0.0f, nullptr },
    { "sustain", "Sustain", Kind::continuous, fineStep, 0.8571429f, 0.0f, nullptr },
    { "release", "Release", Kind::continuous, fineStep, 0.5914184f, 0.0f, nullptr },
    { "output", "Output", Kind::continuous, fineStep, 0.8461539f, 0.0f, nullptr },
    { "chorusAmount", "Chorus Amount", Kind::continuous, fineStep, 0.36f, 0.0f, nullptr },
    { "ensembleAmount", "Ensemble Amount", Kind::continuous, fineStep, 0.3f, 0.0f, nullptr },
    { "dimensionAmount", "Dimension Amount", Kind::continuous, fineStep, 0.26f, 0.0f, nullptr },
    { "reverbAmount", "Reverb Amount", Kind::continuous, fineStep, 0.46f, 0.0f, nullptr },
    { "sparkleAmount", "Sparkle Amount", Kind::continuous, fineStep, 0.14f, 0.0f, nullptr },
    { "glowAmount", "Glow Amount", Kind::continuous, fineStep, 0.2f, 0.0f, nullptr },
    { "osc1Wave", "X Osc 1 Wave", Kind::continuous, 0.25f, 0.0f, 0.0f, nullptr },
    { "osc1Coarse", "X Osc 1 Coarse", Kind::continuous, 1.0f / 48.0f, 0.5f, 0.0f, nullptr },
    { "osc1Fine", "X Osc 1 Fine", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "osc1Level", "X Osc 1 Level", Kind::continuous, fineStep, 1.0f, 0.0f, nullptr },
    { "osc1Shape", "X Osc 1 Shape", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "osc1Drift", "X Osc 1 Drift", Kind::continuous, fineStep, 0.35f, 0.0f, nullptr },
    { "osc2Wave", "X Osc 2 Wave", Kind::continuous, 0.25f, 0.5f, 0.0f, nullptr },
    { "osc2Coarse", "X Osc 2 Coarse", Kind::continuous, 1.0f / 48.0f, 0.5f, 0.0f, nullptr },
    { "osc2Fine", "X Osc 2 Fine", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "osc2Level", "X Osc 2 Level", Kind::continuous, fineStep, 1.0f, 0.0f, nullptr },
    { "osc2Shape", "X Osc 2 Shape", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "osc2Drift", "X Osc 2 Drift", Kind::continuous, fineStep, 0.35f, 0.0f, nullptr },
    { "oscMix", "X Osc Mix", Kind::continuous, fineStep, 0.52f, 0.0f, nullptr },
    { "osc1PulseWidth", "X Osc 1 Pulse Width", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "osc1PwmDepth", "X Osc 1 PWM Depth", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "osc1PwmEnabled", "X Osc 1 PWM Enabled", Kind::continuous, 1.0f, 0.0f, 0.0f, nullptr },
    { "osc2PulseWidth", "X Osc 2 Pulse Width", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "osc2PwmDepth", "X Osc 2 PWM Depth", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "osc2PwmEnabled", "X Osc 2 PWM Enabled", Kind::continuous, 1.0f, 0.0f, 0.0f, nullptr },
    { "engineGain", "X Gain", Kind::continuous, fineStep, 0.39f, 0.0f, nullptr },
    { "glideTime", "X Glide", Kind::continuous, fineStep, 0.0f, 0.0f, nullptr },
    { "glideEnabled", "X Glide Enabled", Kind::continuous, 1.0f, 1.0f, 0.0f, nullptr },
    { "unisonVoices", "X Unison Voices", Kind::continuous, 1.0f / 15.0f, 0.2f, 0.0f, nullptr },
    { "unisonSpread", "X Unison Spread", Kind::continuous, fineStep, 0.2916667f, 0.0f, nullptr },
    { "unisonPhase", "X Unison Phase", Kind::continuous, fineStep, 0.42f, 0.0f, nullptr },
    { "unisonRandomPhaseEnabled", "X Unison Random Phase", Kind::continuous, 1.0f, 1.0f, 0.0f, nullptr },
    { "voiceVariation", "X Voice Variation", Kind::continuous, fineStep, 0.12f, 0.0f, nullptr },
    { "softClipEnabled", "X Soft Clip", Kind::continuous, 1.0f, 0.0f, 0.0f, nullptr },
    { "whiteNoiseMix", "X White Noise", Kind::continuous, fineStep, 0.0075f, 0.0f, nullptr },
    { "pinkNoiseMix", "X Pink Noise", Kind::continuous, fineStep, 0.0175f, 0.0f, nullptr },
    { "noiseColor", "X Noise Color", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "noiseFilterCutoff", "X Noise Cutoff", Kind::continuous, fineStep, 0.8307062f, 0.0f, nullptr },
    { "windAmount", "X Wind Amount", Kind::continuous, fineStep, 0.035f, 0.0f, nullptr },
    { "windColor", "X Wind Color", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "windMotion", "X Wind Motion", Kind::continuous, fineStep, 0.32f, 0.0f, nullptr },
    { "windWidth", "X Wind Width", Kind::continuous, fineStep, 0.42f, 0.0f, nullptr },
    { "subAmount", "X Sub Amount", Kind::continuous, fineStep, 0.24f, 0.0f, nullptr },
    { "subShape", "X Sub Shape", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "subFocus", "X Sub Focus", Kind::continuous, fineStep, 0.46f, 0.0f, nullptr },
    { "subFollow", "X Sub Follow", Kind::continuous, fineStep, 0.58f, 0.0f, nullptr },
    { "shimmerAmount", "X Shimmer Amount", Kind::continuous, fineStep, 0.28f, 0.0f, nullptr },
    { "shimmerTune", "X Shimmer Tune", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "shimmerColor", "X Shimmer Color", Kind::continuous, fineStep, 0.58f, 0.0f, nullptr },
    { "shimmerMotion", "X Shimmer Motion", Kind::continuous, fineStep, 0.34f, 0.0f, nullptr },
    { "textureAmount", "X Texture Amount", Kind::continuous, fineStep, 0.03f, 0.0f, nullptr },
    { "textureColor", "X Texture Color", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "textureMotion", "X Texture Motion", Kind::continuous, fineStep, 0.36f, 0.0f, nullptr },
    { "textureStereo", "X Texture Stereo", Kind::continuous, fineStep, 0.46f, 0.0f, nullptr },
    { "auraCharacter", "X Aura Character", Kind::continuous, 1.0f / 3.0f, 0.0f, 0.0f, nullptr },
    { "auraAmount", "X Aura Amount", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "auraMorph", "X Aura Morph", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "auraRate", "X Aura Rate", Kind::logRate, fineStep, 0.045f, 3.0f, nullptr },
    { "harmonicGlowAmount", "X Harmonic Glow", Kind::continuous, fineStep, 0.12f, 0.0f, nullptr },
    { "harmonicTilt", "X Harmonic Tilt", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "airTextureAmount", "X Air Texture", Kind::continuous, fineStep, 0.02f, 0.0f, nullptr },
    { "airTextureColor", "X Air Texture Color", Kind::continuous, fineStep, 0.44f, 0.0f, nullptr },
    { "airEnvAmount", "X Env 2 Amount", Kind::continuous, fineStep, 0.22f, 0.0f, nullptr },
    { "airEnvRate", "X Env 2 Rate", Kind::continuous, fineStep, 0.26f, 0.0f, nullptr },
    { "auraEnvAmount", "X Env 3 Amount", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "auraEnvRate", "X Env 3 Rate", Kind::continuous, fineStep, 0.15f, 0.0f, nullptr },
    { "internalMotion1", "X Internal Motion 1", Kind::continuous, fineStep, 0.14f, 0.0f, nullptr },
    { "internalMotion2", "X Internal Motion 2", Kind::continuous, fineStep, 0.1f, 0.0f, nullptr },
    { "internalMotion3", "X Internal Motion 3", Kind::continuous, fineStep, 0.12f, 0.0f, nullptr },
    { "slowDriftAmount", "X Slow Drift", Kind::continuous, fineStep, 0.1f, 0.0f, nullptr },
    { "chorusDepth", "Chorus Depth", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "chorusMix", "Chorus Mix", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "chorusRate", "Chorus Rate", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "delayFeedback", "Delay Feedback", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "delayMix", "Delay Mix", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "delayTime", "Delay Time", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "delayType", "Delay Type", Kind::continuous, 0.5f, 0.5f, 0.0f, nullptr },
    { "dimensionDepth", "Dimension Depth", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "dimensionMix", "Dimension Mix", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "dimensionRate", "Dimension Rate", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "dimensionSpread", "Dimension Spread", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "dimensionTone", "Dimension Tone", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "ensembleDepth", "Ensemble Depth", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "ensembleMix", "Ensemble Mix", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "ensembleRate", "Ensemble Rate", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "ensembleSpread", "Ensemble Spread", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envAmpCurve", "Env Amp Curve", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envAmpVelocity", "Env Amp Velocity", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envBodyAmount", "Env Body Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envBodyAttack", "Env Body Attack", Kind::continuous, fineStep, 0.3290597f, 0.0f, nullptr },
    { "envBodyDecay", "Env Body Decay", Kind::continuous, fineStep, 0.4567508f, 0.0f, nullptr },
    { "envBodyRelease", "Env Body Release", Kind::continuous, fineStep, 0.5721488f, 0.0f, nullptr },
    { "envBodySustain", "Env Body Sustain", Kind::continuous, fineStep, 0.5408164f, 0.0f, nullptr },
    { "envBodyVelocity", "Env Body Velocity", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envGestureAmount", "Env Gesture Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envGestureAttack", "Env Gesture Attack", Kind::continuous, fineStep, 0.3290597f, 0.0f, nullptr },
    { "envGestureDecay", "Env Gesture Decay", Kind::continuous, fineStep, 0.4567508f, 0.0f, nullptr },
    { "envGestureRelease", "Env Gesture Release", Kind::continuous, fineStep, 0.5721488f, 0.0f, nullptr },
    { "envGestureSustain", "Env Gesture Sustain", Kind::continuous, fineStep, 0.5408164f, 0.0f, nullptr },
    { "envGestureVelocity", "Env Gesture Velocity", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envSpectralAmount", "Env Spectral Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "envSpectralAttack", "Env Spectral Attack", Kind::continuous, fineStep, 0.3290597f, 0.0f, nullptr },
    { "envSpectralDecay", "Env Spectral Decay", Kind::continuous, fineStep, 0.4567508f, 0.0f, nullptr },
    { "envSpectralRelease", "Env Spectral Release", Kind::continuous, fineStep, 0.5721488f, 0.0f, nullptr },
    { "envSpectralSustain", "Env Spectral Sustain", Kind::continuous, fineStep, 0.5408164f, 0.0f, nullptr },
    { "envSpectralVelocity", "Env Spectral Velocity", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filter1Cutoff", "Filter1Cutoff", Kind::continuous, fineStep, 0.6810951f, 0.0f, nullptr },
    { "filter1Drive", "Filter1Drive", Kind::continuous, fineStep, 0.048f, 0.0f, nullptr },
    { "filter1EnvAmount", "Filter1Env Amount", Kind::continuous, fineStep, 0.34f, 0.0f, nullptr },
    { "filter1KeyTrack", "Filter1Key Track", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filter1Resonance", "Filter1Resonance", Kind::continuous, fineStep, 0.06410256f, 0.0f, nullptr },
    { "filter1Velocity", "Filter1Velocity", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filter2Cutoff", "Filter2Cutoff", Kind::continuous, fineStep, 0.6810951f, 0.0f, nullptr },
    { "filter2Drive", "Filter2Drive", Kind::continuous, fineStep, 0.048f, 0.0f, nullptr },
    { "filter2EnvAmount", "Filter2Env Amount", Kind::continuous, fineStep, 0.34f, 0.0f, nullptr },
    { "filter2KeyTrack", "Filter2Key Track", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filter2Resonance", "Filter2Resonance", Kind::continuous, fineStep, 0.06410256f, 0.0f, nullptr },
    { "filterAirDamping", "Filter Air Damping", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterBalance", "Filter Balance", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterEnvAttack", "Filter Env Attack", Kind::continuous, fineStep, 0.3290597f, 0.0f, nullptr },
    { "filterEnvCurve", "Filter Env Curve", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterEnvDecay", "Filter Env Decay", Kind::continuous, fineStep, 0.4567508f, 0.0f, nullptr },
    { "filterEnvRelease", "Filter Env Release", Kind::continuous, fineStep, 0.5721488f, 0.0f, nullptr },
    { "filterEnvSustain", "Filter Env Sustain", Kind::continuous, fineStep, 0.5408164f, 0.0f, nullptr },
    { "filterEnvVelocity", "Filter Env Velocity", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterFormantShift", "Filter Formant Shift", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterHarmonicTracking", "Filter Harmonic Tracking", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterLowFocus", "Filter Low Focus", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filterMotion", "Filter Motion", Kind::continuous, fineStep, 0.0f, 0.0f, nullptr },
    { "filterStereo", "Filter Stereo", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "glowBloom", "Glow Bloom", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "glowMix", "Glow Mix", Kind::continuous, fineStep, 0.16f, 0.0f, nullptr },
    { "glowWarmth", "Glow Warmth", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo1Bend", "Lfo1Bend", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo1Bias", "Lfo1Bias", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo1Depth", "Lfo1Depth", Kind::continuous, fineStep, 0.1176471f, 0.0f, nullptr },
    { "lfo1Phase", "Lfo1Phase", Kind::continuous, fineStep, 0.0f, 0.0f, nullptr },
    { "lfo1Rate", "Lfo1Rate", Kind::logRate, fineStep, 0.08f, 12.0f, nullptr },
    { "lfo1Smooth", "Lfo1Smooth", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "lfo2Bend", "Lfo2Bend", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo2Bias", "Lfo2Bias", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo2Depth", "Lfo2Depth", Kind::continuous, fineStep, 0.03529412f, 0.0f, nullptr },
    { "lfo2Phase", "Lfo2Phase", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "lfo2Rate", "Lfo2Rate", Kind::logRate, fineStep, 0.1f, 12.0f, nullptr },
    { "lfo2Smooth", "Lfo2Smooth", Kind::continuous, fineStep, 0.22f, 0.0f, nullptr },
    { "lfo3Bend", "Lfo3Bend", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo3Bias", "Lfo3Bias", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo3Depth", "Lfo3Depth", Kind::continuous, fineStep, 0.07058823f, 0.0f, nullptr },
    { "lfo3Phase", "Lfo3Phase", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "lfo3Rate", "Lfo3Rate", Kind::logRate, fineStep, 0.035f, 12.0f, nullptr },
    { "lfo3Smooth", "Lfo3Smooth", Kind::continuous, fineStep, 0.3f, 0.0f, nullptr },
    { "modEnv1Attack", "Mod Env 1 Attack", Kind::continuous, fineStep, 0.3803643f, 0.0f, nullptr },
    { "modEnv1Decay", "Mod Env 1 Decay", Kind::continuous, fineStep, 0.4975905f, 0.0f, nullptr },
    { "modEnv1Sustain", "Mod Env 1 Sustain", Kind::continuous, fineStep, 0.6428571f, 0.0f, nullptr },
    { "modEnv1Release", "Mod Env 1 Release", Kind::continuous, fineStep, 0.5914184f, 0.0f, nullptr },
    { "modEnv1Curve", "Mod Env 1 Curve", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "modEnv1Velocity", "Mod Env 1 Velocity", Kind::continuous, fineStep, 0.2f, 0.0f, nullptr },
    { "modEnv2Attack", "Mod Env 2 Attack", Kind::continuous, fineStep, 0.4663373f, 0.0f, nullptr },
    { "modEnv2Decay", "Mod Env 2 Decay", Kind::continuous, fineStep, 0.6697278f, 0.0f, nullptr },
    { "modEnv2Sustain", "Mod Env 2 Sustain", Kind::continuous, fineStep, 0.5714285f, 0.0f, nullptr },
    { "modEnv2Release", "Mod Env 2 Release", Kind::continuous, fineStep, 0.7274256f, 0.0f, nullptr },
    { "modEnv2Curve", "Mod Env 2 Curve", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "modEnv2Velocity", "Mod Env 2 Velocity", Kind::continuous, fineStep, 0.18f, 0.0f, nullptr },
    { "modEnv3Attack", "Mod Env 3 Attack", Kind::continuous, fineStep, 0.6320238f, 0.0f, nullptr },
    { "modEnv3Decay", "Mod Env 3 Decay", Kind::continuous, fineStep, 0.8103716f, 0.0f, nullptr },
    { "modEnv3Sustain", "Mod Env 3 Sustain", Kind::continuous, fineStep, 0.4693877f, 0.0f, nullptr },
    { "modEnv3Release", "Mod Env 3 Release", Kind::continuous, fineStep, 0.8283107f, 0.0f, nullptr },
    { "modEnv3Curve", "Mod Env 3 Curve", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "modEnv3Velocity", "Mod Env 3 Velocity", Kind::continuous, fineStep, 0.15f, 0.0f, nullptr },
    { "modEnv4Attack", "Mod Env 4 Attack", Kind::continuous, fineStep, 0.7625206f, 0.0f, nullptr },
    { "modEnv4Decay", "Mod Env 4 Decay", Kind::continuous, fineStep, 0.909399f, 0.0f, nullptr },
    { "modEnv4Sustain", "Mod Env 4 Sustain", Kind::continuous, fineStep, 0.4081632f, 0.0f, nullptr },
    { "modEnv4Release", "Mod Env 4 Release", Kind::continuous, fineStep, 0.9120519f, 0.0f, nullptr },
    { "modEnv4Curve", "Mod Env 4 Curve", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "modEnv4Velocity", "Mod Env 4 Velocity", Kind::continuous, fineStep, 0.12f, 0.0f, nullptr },
    { "matrix10Amount", "Matrix10Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix11Amount", "Matrix11Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix12Amount", "Matrix12Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix1Amount", "Matrix1Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix2Amount", "Matrix2Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix3Amount", "Matrix3Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix4Amount", "Matrix4Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix5Amount", "Matrix5Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix6Amount", "Matrix6Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix7Amount", "Matrix7Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix8Amount", "Matrix8Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "matrix9Amount", "Matrix9Amount", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "reverbDamp", "Reverb Damp", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "reverbMix", "Reverb Mix", Kind::continuous, fineStep, 0.25f, 0.0f, nullptr },
    { "reverbSize", "Reverb Size", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "reverbType", "Reverb Type", Kind::continuous, 0.5f, 0.5f, 0.0f, nullptr },
    { "rnd1Bias", "Rnd1Bias", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "rnd1Depth", "Rnd1Depth", Kind::continuous, fineStep, 0.05882353f, 0.0f, nullptr },
    { "rnd1Rate", "Rnd1Rate", Kind::logRate, fineStep, 0.12f, 12.0f, nullptr },
    { "rnd1Smooth", "Rnd1Smooth", Kind::continuous, fineStep, 0.35f, 0.0f, nullptr },
    { "rnd2Bias", "Rnd2Bias", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "rnd2Depth", "Rnd2Depth", Kind::continuous, fineStep, 0.04705882f, 0.0f, nullptr },
    { "rnd2Rate", "Rnd2Rate", Kind::logRate, fineStep, 0.08f, 12.0f, nullptr },
    { "rnd2Smooth", "Rnd2Smooth", Kind::continuous, fineStep, 0.42f, 0.0f, nullptr },
    { "sparkleColor", "Sparkle Color", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "sparkleMix", "Sparkle Mix", Kind::continuous, fineStep, 0.12f, 0.0f, nullptr },
    { "sparkleMotion", "Sparkle Motion", Kind::continuous, fineStep, 0.5f, 0.0f, nullptr },
    { "filter1Mode", "Filter1Mode", Kind::choice, 0.0f, 0.0f, 0.0f, filterModeItems },
    { "filter1Model", "Filter1Model", Kind::choice, 0.0f, 0.0f, 0.0f, filterModelItems },
    { "filter1Slope", "Filter1Slope", Kind::choice, 0.0f, 0.0f, 0.0f, filterSlopeItems },
    { "filter2Mode", "Filter2Mode", Kind::choice, 0.0f, 0.0f, 0.0f, filterModeItems },
    { "filter2Model", "Filter2Model", Kind::choice, 0.0f, 0.0f, 0.0f, filterModelItems },
    { "filter2Slope", "Filter2Slope", Kind::choice, 0.0f, 0.0f, 0.0f, filterSlopeItems },
    { "filterRouting", "Filter Routing", Kind::choice, 0.0f, 0.0f, 0.0f, filterRoutingItems },
    { "lfo1Shape", "Lfo1Shape", Kind::choice, 0.0f, 0.0f, 0.0f, lfoShapeItems },
    { "lfo2Shape", "Lfo2Shape", Kind::choice, 0.0f, 0.0f, 0.0f, lfoShapeItems },
    { "lfo3Shape", "Lfo3Shape", Kind::choice, 0.0f, 0.0f, 0.0f, lfoShapeItems },
    { "matrix10Source", "Matrix10Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix10Target", "Matrix10Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix11Source", "Matrix11Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix11Target", "Matrix11Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix12Source", "Matrix12Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix12Target", "Matrix12Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix1Source", "Matrix1Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix1Target", "Matrix1Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix2Source", "Matrix2Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix2Target", "Matrix2Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix3Source", "Matrix3Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix3Target", "Matrix3Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix4Source", "Matrix4Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix4Target", "Matrix4Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix5Source", "Matrix5Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix5Target", "Matrix5Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix6Source", "Matrix6Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix6Target", "Matrix6Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix7Source", "Matrix7Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix7Target", "Matrix7Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix8Source", "Matrix8Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix8Target", "Matrix8Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix9Source", "Matrix9Source", Kind::matrixSource, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix9Target", "Matrix9Target", Kind::matrixTarget, 0.0f, 0.0f, 0.0f, nullptr },
    { "delayEnabled", "Delay Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "filter1Enabled", "Filter1Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "filterEnvEnabled", "Filter Env Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "filter2Enabled", "Filter2Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "lfo1Enabled", "Lfo1Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "lfo2Enabled", "Lfo2Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "lfo3Enabled", "Lfo3Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix10Enabled", "Matrix10Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix11Enabled", "Matrix11Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix12Enabled", "Matrix12Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix1Enabled", "Matrix1Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix2Enabled", "Matrix2Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix3Enabled", "Matrix3Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix4Enabled", "Matrix4Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix5Enabled", "Matrix5Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix6Enabled", "Matrix6Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix7Enabled", "Matrix7Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix8Enabled", "Matrix8Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "matrix9Enabled", "Matrix9Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "modEnv1Enabled", "Mod Env1Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "modEnv2Enabled", "Mod Env2Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "modEnv3Enabled", "Mod Env3Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "modEnv4Enabled", "Mod Env4Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "rnd1Enabled", "Rnd1Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "rnd2Enabled", "Rnd2Enabled", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "sparkleGlowEnabled", "Sparkle Glow Enabled", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "cpuSaver", "CPU Saver", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "performanceMode", "Performance Mode", Kind::choice, 0.0f, 1.0f, 0.0f, performanceModeItems },
    { "chorus", "Chorus", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
    { "ensemble", "Ensemble", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "dimension", "Dimension", Kind::toggle, 0.0f, 0.0f, 0.0f, nullptr },
    { "reverb", "Reverb", Kind::toggle, 0.0f, 1.0f, 0.0f, nullptr },
};

// clang-format on
static_assert (std::size (parameterTable) == numParameters);

// Turns one of the constant item lists into the form that the choice parameter takes. Neither the
// list nor its terminator may be missing: the loop reads the first entry before it tests anything
// else, and only a null entry stops it. A list holding just the terminator gives an empty array.
juce::StringArray itemList (const char* const* items)
{
    juce::StringArray list;
    // The pointer moves through the array while *item is the text, so the test looks at the entry
    // and not at the pointer itself.
    for (auto* item = items; *item != nullptr; ++item)
        list.add (*item);
    return list;
}

// A host can send a value that is not a number. That is taken as no value at all: the parameter keeps
// what it held, so neither the sound nor a saved state ever sees it. The framework's setValue is
// private to each parameter type; the hook after it is not, and the public base call puts back the
// held value. The range is the framework's own but for one thing: its snapping passes a value that is
// not a number through (a choice would round it to its first item), so the hook can see it. Runs on
// whichever thread the host sets values from, so it allocates and locks nothing; the value kept is told
// later, by the KeptValueTeller.
template <typename Base, typename Changed>
class HoldsFiniteValue final : public Base, public KeepsFiniteValue
{
public:
    // Passes the arguments to the framework type unchanged, then builds range and held. The range
    // is read with the qualified Base:: call because the plain call would reach the override
    // below, which returns the member that is just being built. By the time held asks for the
    // current value, range must be complete, as float and choice parameters convert through it.
    template <typename... Args>
    explicit HoldsFiniteValue (Args&&... args)
        : Base (std::forward<Args> (args)...), range (passingNotANumber (Base::getNormalisableRange())), held (normalisedValue())
    {}

    // The framework's conversions fetch the range through this virtual call, so overriding it is
    // enough to make the base setValue use the version that lets a non-number through. The
    // returned reference stays valid as long as the parameter lives.
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    // Wraps a range so that conversions and snapping still give the framework's results for finite
    // values. Each lambda captures its own copy of the range, so nothing depends on the argument
    // after the call. The start and end that the lambdas receive are ignored, because the captured
    // range already holds them.
    static juce::NormalisableRange<float> passingNotANumber (const juce::NormalisableRange<float>& own)
    {
        // The three functions convert from 0..1, convert to 0..1 and snap, in the order the
        // constructor expects. Only the snap tests for finite values; for a choice this matters
        // most, since rounding to an index would turn a non-number into an ordinary item and the
        // hook could no longer tell.
        juce::NormalisableRange<float> result { own.start, own.end, [own] (float, float, float v) { return own.convertFrom0to1 (v); },
                                                [own] (float, float, float v) { return own.convertTo0to1 (v); },
                                                [own] (float, float, float v)
                                                { return std::isfinite (v) ? own.snapToLegalValue (v) : v; } };
        // A range built from functions has no interval of its own, so it is copied over for code
        // that asks for the step size. Snapping does not depend on it: that goes through the
        // captured range, which has its own interval.
        result.interval = own.interval;
        return result;
    }

    // The parameter types keep getValue private while the common base declares it public, hence
    // the cast. The call is virtual, so it still runs the concrete type's version and returns the
    // value on the 0..1 scale whatever Base is.
    float normalisedValue() const { return static_cast<const juce::AudioProcessorParameter&> (*this).getValue(); }

    // Called by the base setValue after it has stored the new value, so the bad value is already
    // in place and has to be replaced, not merely refused. The argument is left unnamed because it
    // can hide the problem: a bool or an int is always an ordinary value, even when it was made
    // from a non-number. The stored normalised value is read back instead.
    void valueChanged (Changed) override
    {
        // Read once, so that the test and the store below work on the same number even if another
        // thread sets the parameter in between.
        const auto now = normalisedValue();

        if (std::isfinite (now))
        {
            // From here on this is the value to fall back to. Storing it on each good change means
            // that a rejected value costs only itself: after 0.3, 0.7 and a non-number, the
            // parameter returns to 0.7.
            held.store (now, std::memory_order_relaxed);
        }
        else
        {
            // This setValue calls valueChanged again. As held is finite, the inner call takes the
            // first branch and the recursion ends after one level. That relies on held never being
            // non-finite, which is why makeParameter must supply a finite default. setValue by
            // itself does not inform the host.
            static_cast<juce::AudioProcessorParameter&> (*this).setValue (held.load (std::memory_order_relaxed));
            // Comes after the value has been restored, so whoever picks up the note finds the good
            // value in the parameter.
            noteKeptValue();
        }
    }

    // Must stay declared before held: members are built in declaration order, and held's initial
    // value is read through this range.
    const juce::NormalisableRange<float> range;
    // The last finite value on the 0..1 scale, starting with the default. It is atomic because the
    // host may set values from more than one thread. Relaxed order is enough, since the number
    // stands alone and no other data is published with it.
    std::atomic<float> held;
};

using FloatParameter = HoldsFiniteValue<juce::AudioParameterFloat, float>;
using BoolParameter = HoldsFiniteValue<juce::AudioParameterBool, bool>;
using ChoiceParameter = HoldsFiniteValue<juce::AudioParameterChoice, int>;

// Builds one parameter from its row and hands ownership to the caller. The switch deliberately
// covers each Kind without a default label, so a compiler can warn when a new kind lacks its case.
std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterSpec& spec)
{
    // Every parameter gets the same version hint, 0, so the hint does not set any of them apart.
    const juce::ParameterID id { spec.id, 0 };

    switch (spec.kind)
    {
        case Kind::continuous:
        case Kind::logRate:
        {
            // A logRate default goes through the log scale with 0.005 as its lower end: lfo1Rate
            // passes 0.08, 0.005 and 12, auraRate passes 0.045, 0.005 and 3. A continuous default
            // is a position already and is taken as it is.
            auto value = spec.kind == Kind::logRate ? logRangeToNormalised (spec.defaultValue, 0.005f, spec.rateMax) : spec.defaultValue;
            // The finite test has to come first, since jlimit works by comparisons and a
            // non-number would pass through it unchanged. Such a result, or an infinite one,
            // becomes 0. This also gives HoldsFiniteValue the finite starting value that its
            // fallback needs.
            value = std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f;
            // The range is 0..1 for both kinds, so the step applies to positions. A logRate
            // parameter thus moves in even steps along the log scale, finer in Hz at the slow end
            // than at the fast one.
            return std::make_unique<FloatParameter> (id, spec.name, juce::NormalisableRange<float> (0.0f, 1.0f, spec.step), value);
        }

        // The table writes 0 or 1 for switches, and the threshold turns these into false and true.
        case Kind::toggle: return std::make_unique<BoolParameter> (id, spec.name, spec.defaultValue >= 0.5f);

        // The default is an index stored as a float, and the cast cuts off any fraction: 1.0 gives
        // item 1. It must lie within the row's item list.
        case Kind::choice: return std::make_unique<ChoiceParameter> (id, spec.name, itemList (spec.items), (int) spec.defaultValue);

        // Each matrix source row gets its own copy of the full name list. The default index 0 is
        // "Off".
        case Kind::matrixSource: return std::make_unique<ChoiceParameter> (id, spec.name, getMatrixSourceNames(), (int) spec.defaultValue);

        // Works like the source case with the longer target list, again with index 0 as "Off".
        case Kind::matrixTarget: return std::make_unique<ChoiceParameter> (id, spec.name, getMatrixTargetNames(), (int) spec.defaultValue);
    }

    // Reached only if kind matches none of the cases above. Debug builds stop here; otherwise the
    // caller receives an empty pointer, so a new Kind needs its own case before a row can use it.
    jassertfalse;
    return {};
}
} // namespace

// Sets a parameter from a 0..1 position and informs the host, first moving the position onto the
// parameter's grid. KeptValueTeller uses it to report restored values.
void setParameterNotifyingHost (juce::RangedAudioParameter& parameter, float normalised)
{
    // Converting to the real value and back is what does the snapping. With a step of 0.001,
    // 0.4567 becomes 0.457. For a choice with four items, 0.4 becomes 1.2, rounds to index 1 and
    // goes out as 1/3. Without the round trip the host could be told a position that the parameter
    // does not hold.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (parameter.convertFrom0to1 (normalised)));
}

// Collects the processor's parameters that can restore a value and points them all at one shared
// flag. The parameters are read just once, so they must have been added before this object is
// built; later ones would not be watched. The list keeps plain pointers, so the parameters must
// also outlive this object, whose destructor still calls them.
KeptValueTeller::KeptValueTeller (juce::AudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        // KeepsFiniteValue is not related to the framework's parameter class, so only a
        // dynamic_cast can cross from one to the other. A parameter without it gives null and is
        // skipped.
        if (auto* keeper = dynamic_cast<KeepsFiniteValue*> (parameter))
        {
            // One flag serves all parameters, so a timer tick with nothing to report tests a
            // single atomic and does not walk the list.
            keeper->noteKeptValuesIn (&anyKept);
            // Both views of the same object are stored, to save casting on each tick. The first is
            // null for a parameter that is not a ranged one, which timerCallback checks before
            // using it.
            guarded.push_back ({ dynamic_cast<juce::RangedAudioParameter*> (parameter), keeper });
        }
    }

    // Started last, so the list is complete before the first callback. At 100 ms a restored value
    // reaches the host about a tenth of a second later, and several rejections of one parameter
    // within that time can be reported together.
    startTimer (100);
}

// Undoes the constructor in reverse order: first the timer, then the links from the parameters to
// this object.
KeptValueTeller::~KeptValueTeller()
{
    // No new callback starts after this, so none begins while the keepers are being detached.
    stopTimer();

    // The keepers hold the address of anyKept, which disappears with this object while the
    // parameters live on. Each one is therefore told to drop it.
    for (auto& g : guarded)
        g.keeper->noteKeptValuesIn (nullptr);
}

// Reports restored values from the timer, because the setter may run on the audio thread, where
// notifying the host is out of place.
void KeptValueTeller::timerCallback()
{
    // The flag is cleared before the list is walked, not after. A note left during the walk then
    // raises it again and is found on the next tick, whereas clearing afterwards could wipe it
    // out. The acquire half keeps the reads of the individual notes from moving ahead of this
    // test.
    if (! anyKept.exchange (false, std::memory_order_acq_rel))
        return;

    // The note is taken first in the condition, so this happens even for an entry without a ranged
    // parameter. The value sent is the one the parameter holds now, not one saved at the time of
    // the rejection, so a newer good value set in the meantime is not overwritten by an older one.
    for (auto& g : guarded)
        if (g.keeper->takeKeptValueNote() && g.parameter != nullptr)
            setParameterNotifyingHost (*g.parameter, g.parameter->getValue());
}

// Creates all parameters in table order and hands them over as the layout for the value tree
// state. Each call builds a fresh, independent set.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> list;
    // The final size is known, so the vector never has to grow while it is being filled.
    list.reserve (std::size (parameterTable));

    for (const auto& spec : parameterTable)
        list.push_back (makeParameter (spec));

    // The layout moves the pointers out of the range it is given, so it becomes the owner and the
    // vector is left with empty ones.
    return { list.begin(), list.end() };
}

// Builds a new array with its own strings on each call, in table order, so a position in the
// result equals the index held by a matrix source parameter. It allocates, so keep it away from
// the audio thread.
juce::StringArray getMatrixSourceNames() { return juce::StringArray (matrixSourceNameTable, numModulationSources); }

// The target counterpart, with the same link between position and parameter index and the same
// cost: the full list is built on each call.
juce::StringArray getMatrixTargetNames() { return juce::StringArray (matrixTargetNameTable, numModulationTargets); }

// Accepts any index and returns the nearest valid name: -3 gives "Off", and 99 gives "Depth", the
// last of the twelve names.
juce::String getMatrixSourceName (int index)
{
    const auto names = getMatrixSourceNames();
    // The array would answer an index outside its bounds with an empty string, so clamping is what
    // guarantees an entry from the table. The result is returned by value, so it is copied before
    // the local array is destroyed.
    return names[juce::jlimit (0, names.size() - 1, index)];
}

// Clamps like the source version: a negative index gives "Off" and one past the end gives the last
// target name. The whole list is built to fetch one entry, so a caller that needs many names does
// better to fetch the list once.
juce::String getMatrixTargetName (int index)
{
    const auto names = getMatrixTargetNames();
    return names[juce::jlimit (0, names.size() - 1, index)];
}
} // namespace halvane
