/*
 * Builds, at compile time, a table with one entry per stored preset field: its document key,
 * parameter id, kind, range, older key and a small function that finds the field inside a given
 * record. Layers of builder functions fill the entries, each one fixing what its group of fields
 * has in common. A separate list of parameter ids is then resolved to positions in that table,
 * which gives the order for writing parameters. A static assertion ties the two together, so a new
 * parameter needs a table entry, a place in the id list and matching counts. Nothing here changes
 * at run time.
 */
#include "processor/preset/PresetFields.h"

namespace halvane
{
namespace
{
using P = PresetData;

// The member is a template argument, so each field gets its own plain function with nothing to
// capture. The return type follows the member's type, so a float field yields a float pointer and
// a bool field a bool pointer. The pointer refers into the record passed in and lasts no longer
// than that record.
template <auto member>
auto* fieldAt (P& p) noexcept
{
    // The parentheses are needed: the address operator binds tighter than the member access, so
    // without them it would apply to the record instead of the field.
    return &(p.*member);
}

// The same for one element of an array member. The index is fixed at compile time and is not
// checked here, so it must lie within the array; the table uses 0 to 3 for motion envelopes and 0
// to 11 for matrix slots.
template <auto member, std::size_t index>
auto* elementAt (P& p) noexcept
{
    // The subscript applies to the array once the member has been selected, hence the parentheses,
    // and the address is then taken of that single element.
    return &(p.*member)[index];
}

// F<&P::x> refers to a scalar field, E<&P::x, i> to element i of an array field.
template <auto member>
constexpr auto F = &fieldAt<member>;

// Naming E with a member and an index instantiates the accessor and gives its address as a
// constant, so it can be stored in a constexpr table.
template <auto member, std::size_t index>
constexpr auto E = &elementAt<member, index>;

// The common base of all the builders. It sets only what the kinds share; the caller then adds the
// accessor that suits its kind. A null parameter id means that no parameter feeds the field, and a
// null legacy key means that there is no older name to look for.
constexpr PresetField make (const char* key, const char* parameterId, FieldKind kind, float low, float high, const char* legacyKey)
{
    // Value initialisation matters here: accessors, gate, slot and flags that a builder does not
    // set keep their defaults instead of holding indeterminate values, which a constant expression
    // would not accept.
    PresetField f {};
    f.key = key;
    f.parameterId = parameterId;
    f.kind = kind;
    f.low = low;
    f.high = high;
    f.legacyKey = legacyKey;
    return f;
}

// Text lives only in the document. The null parameter id keeps such a field out of the write order
// and out of the count of stored parameters, and its range of 0 to 0 carries no meaning.
constexpr PresetField text (const char* key, TextRef ref)
{
    auto f = make (key, nullptr, FieldKind::text, 0.0f, 0.0f, nullptr);
    f.textRef = ref;
    return f;
}

// The key is fixed because a record has one seed. Like text it has no parameter, so applying the
// write order never touches it.
constexpr PresetField seedField (SeedRef ref)
{
    auto f = make ("seed", nullptr, FieldKind::seed, 0.0f, 0.0f, nullptr);
    f.seedRef = ref;
    return f;
}

// Key and parameter id are separate arguments because they differ for motion envelopes: the key
// "motionEnv1Attack" goes with the parameter "modEnv1Attack". The simpler builders below pass one
// id for both.
constexpr PresetField number (FieldKind kind, const char* key, const char* parameterId, float low, float high, FloatRef ref,
                              const char* legacyKey = nullptr)
{
    auto f = make (key, parameterId, kind, low, high, legacyKey);
    f.floatRef = ref;
    return f;
}

// For values that already run from 0 to 1. The one id serves as document key and as parameter id,
// so renaming it would affect both saved documents and the parameter lookup.
constexpr PresetField unit (const char* id, FloatRef ref, const char* legacyKey = nullptr)
{
    return number (FieldKind::unit, id, id, 0.0f, 1.0f, ref, legacyKey);
}

// For values kept in a range of their own instead of 0 to 1; "osc1Fine", for example, is recorded
// with -100 to 100 and "glideTime" with 0 to 2.
constexpr PresetField linear (const char* id, float low, float high, FloatRef ref, const char* legacyKey = nullptr)
{
    return number (FieldKind::linear, id, id, low, high, ref, legacyKey);
}

// For kinds such as attackTime or filterCutoff. Each of them gets the range 0 to 1, so the range
// does not tell them apart: the kind passed in does, and choosing the wrong one would still
// compile.
constexpr PresetField mapped (FieldKind kind, const char* id, FloatRef ref, const char* legacyKey = nullptr)
{
    return number (kind, id, id, 0.0f, 1.0f, ref, legacyKey);
}

// A depth that is tied to an on/off field of the same record. The gate must be the switch of the
// same modulator, as "lfo1Depth" is paired with lfo1Enabled; both are bare accessors, so a
// mismatched pair would go unnoticed by the compiler.
constexpr PresetField gated (const char* id, FloatRef ref, BoolRef gate)
{
    // The upper bound is 0.85 instead of 1, which is why these depths cannot use the unit builder.
    auto f = number (FieldKind::gatedDepth, id, id, 0.0f, 0.85f, ref);
    f.gateRef = gate;
    return f;
}

// Shared by stepped and choice fields, which store an int in the same way and differ only in kind
// and in how the lower bound is given. Both bounds are values the field may take.
constexpr PresetField integer (FieldKind kind, const char* id, int low, int high, IntRef ref, const char* legacyKey = nullptr,
                               bool clampOnRead = false)
{
    // The table keeps all ranges as floats. The bounds used here are small whole numbers, such as
    // -24 and 24, so the conversion is exact.
    auto f = make (id, id, kind, (float) low, (float) high, legacyKey);
    f.intRef = ref;
    // Off unless an entry asks for it. In the table only "delayType", "reverbType" and the three
    // LFO shapes do, so an index with the flag off is not marked for clamping even though it has a
    // range.
    f.clampOnRead = clampOnRead;
    return f;
}

// For whole numbers whose range need not start at zero, such as "unisonVoices" from 1 to 16 or
// "osc1Coarse" from -24 to 24.
constexpr PresetField stepped (const char* id, int low, int high, IntRef ref, const char* legacyKey = nullptr, bool clampOnRead = false)
{
    return integer (FieldKind::stepped, id, low, high, ref, legacyKey, clampOnRead);
}

// Takes the highest index and not the number of choices: "filter1Mode" passes 3 and so covers the
// four values 0, 1, 2 and 3. When adding a choice, raise this number by one.
constexpr PresetField choice (const char* id, int maxIndex, IntRef ref, const char* legacyKey = nullptr, bool clampOnRead = false)
{
    return integer (FieldKind::choice, id, 0, maxIndex, ref, legacyKey, clampOnRead);
}

// This longer form exists for switches whose key and parameter id differ, as in the motion
// envelopes. A switch has the range 0 to 1 so that it can be described in floats like the other
// fields.
constexpr PresetField toggle (const char* key, const char* parameterId, BoolRef ref, const char* legacyKey = nullptr)
{
    auto f = make (key, parameterId, FieldKind::toggle, 0.0f, 1.0f, legacyKey);
    f.boolRef = ref;
    return f;
}

// The second argument decides between the two overloads: an accessor selects this one, a string
// the one above. A third string is therefore an older key here, as "atmosphereEnabled" is for
// "sparkleGlowEnabled".
constexpr PresetField toggle (const char* id, BoolRef ref, const char* legacyKey = nullptr) { return toggle (id, id, ref, legacyKey); }

// Motion envelopes: stored under "motionEnv" keys, fed by "modEnv" parameters.
constexpr PresetField motionNumber (FieldKind kind, const char* key, const char* parameterId, FloatRef ref)
{
    return number (kind, key, parameterId, 0.0f, 1.0f, ref);
}

// Base of the three matrix builders. The slot counts from zero while the ids count from one, so
// "matrix1Source" carries slot 0 and "matrix12Source" slot 11. Matrix fields have no older keys.
constexpr PresetField matrixPart (FieldKind kind, int slot, const char* id, float low, float high)
{
    auto f = make (id, id, kind, low, high, nullptr);
    f.slot = slot;
    return f;
}

// The switch has its own kind instead of the ordinary toggle, so code that goes by kind can tell a
// matrix switch from other switches and find its slot.
constexpr PresetField matrixEnabled (int slot, const char* id, BoolRef ref)
{
    auto f = matrixPart (FieldKind::matrixEnabled, slot, id, 0.0f, 1.0f);
    f.boolRef = ref;
    return f;
}

// Serves both source and target, which is why the kind is passed in. The highest index is
// included: 11 gives twelve sources and 187 gives 188 targets, counting index 0.
constexpr PresetField matrixIndex (FieldKind kind, int slot, const char* id, int maxIndex, IntRef ref)
{
    auto f = matrixPart (kind, slot, id, 0.0f, (float) maxIndex);
    f.intRef = ref;
    return f;
}

// The amount is signed, with zero in the middle of its range, unlike the unit fields.
constexpr PresetField matrixAmount (int slot, const char* id, FloatRef ref)
{
    auto f = matrixPart (FieldKind::matrixAmount, slot, id, -1.0f, 1.0f);
    f.floatRef = ref;
    return f;
}

using K = FieldKind;

// clang-format off
#define HALVANE_MOTION_ENVELOPE(n, i)                                                                               \
    toggle ("motionEnv" #n "Enabled", "modEnv" #n "Enabled", E<&P::motionEnvEnabled, i>),                           \
    motionNumber (K::attackTime, "motionEnv" #n "Attack", "modEnv" #n "Attack", E<&P::motionEnvAttack, i>),         \
    motionNumber (K::decayTime, "motionEnv" #n "Decay", "modEnv" #n "Decay", E<&P::motionEnvDecay, i>),             \
    motionNumber (K::sustainLevel, "motionEnv" #n "Sustain", "modEnv" #n "Sustain", E<&P::motionEnvSustain, i>),    \
    motionNumber (K::releaseTime, "motionEnv" #n "Release", "modEnv" #n "Release", E<&P::motionEnvRelease, i>),     \
    motionNumber (K::unit, "motionEnv" #n "Curve", "modEnv" #n "Curve", E<&P::motionEnvCurve, i>),                  \
    motionNumber (K::unit, "motionEnv" #n "Velocity", "modEnv" #n "Velocity", E<&P::motionEnvVelocity, i>)

// The number n becomes text and joins the neighbouring literals, while i is the zero-based index
// of the array element. The pair (3, 2) therefore yields "matrix3Source" stored in element 2, so i
// must always be n minus 1. The four entries come out in document order, and the last has no comma
// because the table adds it after each use.
#define HALVANE_MATRIX_SLOT(n, i)                                                                                   \
    matrixEnabled (i, "matrix" #n "Enabled", E<&P::matrixEnabled, i>),                                              \
    matrixIndex (K::matrixSource, i, "matrix" #n "Source", 11, E<&P::matrixSource, i>),                             \
    matrixIndex (K::matrixTarget, i, "matrix" #n "Target", 187, E<&P::matrixTarget, i>),                            \
    matrixAmount (i, "matrix" #n "Amount", E<&P::matrixAmount, i>)

// Document order: the order of the preset document's properties, never to be changed.
constexpr std::array<PresetField, numPresetFields> fieldTable { {
    text ("name", F<&P::name>),
    text ("category", F<&P::category>),
    unit ("halvane", F<&P::halvane>),
    unit ("drift", F<&P::drift>),
    unit ("tone", F<&P::tone>),
    unit ("motion", F<&P::motion>),
    unit ("depth", F<&P::depth>),
    unit ("width", F<&P::width>),
    unit ("space", F<&P::space>),
    unit ("air", F<&P::air>),
    unit ("warmth", F<&P::warmth>),
    toggle ("chorus", F<&P::chorus>),
    toggle ("ensemble", F<&P::ensemble>),
    toggle ("dimension", F<&P::dimension>),
    toggle ("reverb", F<&P::reverb>),
    toggle ("sparkleGlowEnabled", F<&P::sparkleGlowEnabled>, "atmosphereEnabled"),
    unit ("chorusAmount", F<&P::chorusAmount>),
    unit ("ensembleAmount", F<&P::ensembleAmount>),
    unit ("dimensionAmount", F<&P::dimensionAmount>),
    unit ("reverbAmount", F<&P::reverbAmount>),
    unit ("sparkleAmount", F<&P::sparkleAmount>),
    unit ("glowAmount", F<&P::glowAmount>),
    seedField (F<&P::seed>),
    stepped ("osc1Wave", 0, 4, F<&P::osc1Wave>, "waveType"),
    stepped ("osc1Coarse", -24, 24, F<&P::osc1Coarse>),
    stepped ("osc2Wave", 0, 4, F<&P::osc2Wave>, "osc2WaveType"),
    stepped ("osc2Coarse", -24, 24, F<&P::osc2Coarse>),
    linear ("osc1Fine", -100.0f, 100.0f, F<&P::osc1Fine>),
    linear ("osc2Fine", -100.0f, 100.0f, F<&P::osc2Fine>),
    unit ("oscMix", F<&P::oscMix>),
    unit ("osc1Level", F<&P::osc1Level>),
    unit ("osc2Level", F<&P::osc2Level>),
    unit ("osc1Shape", F<&P::osc1Shape>),
    unit ("osc2Shape", F<&P::osc2Shape>),
    unit ("osc1Drift", F<&P::osc1Drift>),
    unit ("osc2Drift", F<&P::osc2Drift>),
    linear ("osc1PulseWidth", 0.05f, 0.95f, F<&P::osc1PulseWidth>),
    linear ("osc2PulseWidth", 0.05f, 0.95f, F<&P::osc2PulseWidth>),
    unit ("osc1PwmDepth", F<&P::osc1PwmDepth>),
    unit ("osc2PwmDepth", F<&P::osc2PwmDepth>),
    toggle ("osc1PwmEnabled", F<&P::osc1PwmEnabled>),
    toggle ("osc2PwmEnabled", F<&P::osc2PwmEnabled>),
    linear ("engineGain", 0.0f, 2.0f, F<&P::engineGain>, "gain"),
    toggle ("softClipEnabled", F<&P::softClipEnabled>),
    mapped (K::attackTime, "attack", F<&P::attack>),
    mapped (K::decayTime, "decay", F<&P::decay>),
    mapped (K::sustainLevel, "sustain", F<&P::sustain>),
    mapped (K::releaseTime, "release", F<&P::release>),
    unit ("envAmpCurve", F<&P::envAmpCurve>),
    unit ("envAmpVelocity", F<&P::envAmpVelocity>),
    unit ("filter1Velocity", F<&P::filter1Velocity>, "velocityToFilter"),
    mapped (K::attackTime, "envGestureAttack", F<&P::envGestureAttack>),
    mapped (K::decayTime, "envGestureDecay", F<&P::envGestureDecay>),
    mapped (K::sustainLevel, "envGestureSustain", F<&P::envGestureSustain>),
    mapped (K::releaseTime, "envGestureRelease", F<&P::envGestureRelease>),
    linear ("envGestureAmount", -1.0f, 1.0f, F<&P::envGestureAmount>),
    unit ("envGestureVelocity", F<&P::envGestureVelocity>),
    mapped (K::attackTime, "envBodyAttack", F<&P::envBodyAttack>),
    mapped (K::decayTime, "envBodyDecay", F<&P::envBodyDecay>),
    mapped (K::sustainLevel, "envBodySustain", F<&P::envBodySustain>),
    mapped (K::releaseTime, "envBodyRelease", F<&P::envBodyRelease>),
    linear ("envBodyAmount", -1.0f, 1.0f, F<&P::envBodyAmount>),
    unit ("envBodyVelocity", F<&P::envBodyVelocity>),
    mapped (K::attackTime, "envSpectralAttack", F<&P::envSpectralAttack>),
    mapped (K::decayTime, "envSpectralDecay", F<&P::envSpectralDecay>),
    mapped (K::sustainLevel, "envSpectralSustain", F<&P::envSpectralSustain>),
    mapped (K::releaseTime, "envSpectralRelease", F<&P::envSpectralRelease>),
    linear ("envSpectralAmount", -1.0f, 1.0f, F<&P::envSpectralAmount>),
    unit ("envSpectralVelocity", F<&P::envSpectralVelocity>),
    mapped (K::filterCutoff, "filter1Cutoff", F<&P::filter1Cutoff>, "cutoff"),
    linear ("filter1Resonance", 0.01f, 2.35f, F<&P::filter1Resonance>, "resonance"),
    linear ("filter1EnvAmount", -0.85f, 1.65f, F<&P::filter1EnvAmount>, "filterEnvAmount"),
    linear ("filter1Drive", 0.0f, 5.0f, F<&P::filter1Drive>, "filterDrive"),
    unit ("filter1KeyTrack", F<&P::filter1KeyTrack>, "filterKeyTrack"),
    toggle ("filter1Enabled", F<&P::filter1Enabled>),   // the older inverted "filterBypass" is read by the document reader
    toggle ("filterEnvEnabled", F<&P::filterEnvEnabled>),
    choice ("filter1Mode", 3, F<&P::filter1Mode>, "filterMode"),
    choice ("filter1Model", 2, F<&P::filter1Model>, "filterModel"),
    choice ("filter1Slope", 1, F<&P::filter1Slope>, "filterSlope"),
    mapped (K::attackTime, "filterEnvAttack", F<&P::filterEnvAttack>, "filterAttack"),
    mapped (K::decayTime, "filterEnvDecay", F<&P::filterEnvDecay>, "filterDecay"),
    mapped (K::sustainLevel, "filterEnvSustain", F<&P::filterEnvSustain>, "filterSustain"),
    mapped (K::releaseTime, "filterEnvRelease", F<&P::filterEnvRelease>, "filterRelease"),
    unit ("filterEnvCurve", F<&P::filterEnvCurve>, "filterCurve"),
    unit ("filterEnvVelocity", F<&P::filterEnvVelocity>, "filterVelocity"),
    toggle ("filter2Enabled", F<&P::filter2Enabled>),
    mapped (K::filterCutoff, "filter2Cutoff", F<&P::filter2Cutoff>),
    linear ("filter2Resonance", 0.01f, 2.35f, F<&P::filter2Resonance>),
    linear ("filter2Drive", 0.0f, 5.0f, F<&P::filter2Drive>),
    unit ("filter2KeyTrack", F<&P::filter2KeyTrack>),
    linear ("filter2EnvAmount", -0.85f, 1.65f, F<&P::filter2EnvAmount>),
    unit ("filterBalance", F<&P::filterBalance>),
    choice ("filterRouting", 2, F<&P::filterRouting>),
    choice ("filter2Mode", 3, F<&P::filter2Mode>),
    choice ("filter2Model", 2, F<&P::filter2Model>),
    choice ("filter2Slope", 1, F<&P::filter2Slope>),
    unit ("filterFormantShift", F<&P::filterFormantShift>),
    unit ("filterStereo", F<&P::filterStereo>),
    toggle ("glideEnabled", F<&P::glideEnabled>),
    linear ("glideTime", 0.0f, 2.0f, F<&P::glideTime>),
    linear ("whiteNoiseMix", 0.0f, 0.4f, F<&P::whiteNoiseMix>),
    linear ("pinkNoiseMix", 0.0f, 0.4f, F<&P::pinkNoiseMix>),
    unit ("noiseColor", F<&P::noiseColor>),
    mapped (K::noiseCutoff, "noiseFilterCutoff", F<&P::noiseFilterCutoff>),
    unit ("windAmount", F<&P::windAmount>),
    unit ("windColor", F<&P::windColor>),
    unit ("windMotion", F<&P::windMotion>),
    unit ("windWidth", F<&P::windWidth>),
    unit ("subAmount", F<&P::subAmount>),
    unit ("subShape", F<&P::subShape>),
    unit ("subFocus", F<&P::subFocus>),
    unit ("subFollow", F<&P::subFollow>),
    unit ("shimmerAmount", F<&P::shimmerAmount>),
    unit ("shimmerTune", F<&P::shimmerTune>),
    unit ("shimmerColor", F<&P::shimmerColor>),
    unit ("shimmerMotion", F<&P::shimmerMotion>),
    unit ("textureAmount", F<&P::textureAmount>),
    unit ("textureColor", F<&P::textureColor>),
    unit ("textureMotion", F<&P::textureMotion>),
    unit ("textureStereo", F<&P::textureStereo>),
    stepped ("unisonVoices", 1, 16, F<&P::unisonVoices>),
    linear ("unisonSpread", 0.0f, 48.0f, F<&P::unisonSpread>),
    unit ("unisonPhase", F<&P::unisonPhase>, "unisonPhaseWidth"),
    toggle ("unisonRandomPhaseEnabled", F<&P::unisonRandomPhaseEnabled>),
    linear ("chorusRate", 0.03f, 0.95f, F<&P::chorusRate>),
    linear ("chorusDepth", 0.05f, 0.95f, F<&P::chorusDepth>),
    linear ("chorusMix", 0.0f, 0.88f, F<&P::chorusMix>),
    linear ("ensembleRate", 0.03f, 0.95f, F<&P::ensembleRate>),
    unit ("ensembleDepth", F<&P::ensembleDepth>),
    unit ("ensembleSpread", F<&P::ensembleSpread>),
    unit ("ensembleMix", F<&P::ensembleMix>),
    linear ("dimensionRate", 0.03f, 0.95f, F<&P::dimensionRate>),
    unit ("dimensionDepth", F<&P::dimensionDepth>),
    unit ("dimensionSpread", F<&P::dimensionSpread>),
    unit ("dimensionTone", F<&P::dimensionTone>),
    unit ("dimensionMix", F<&P::dimensionMix>),
    toggle ("delayEnabled", F<&P::delayEnabled>),
    stepped ("delayType", 0, 2, F<&P::delayType>, nullptr, true),
    linear ("delayTime", 0.05f, 1.2f, F<&P::delayTime>),
    linear ("delayFeedback", 0.02f, 0.78f, F<&P::delayFeedback>),
    linear ("delayMix", 0.0f, 0.55f, F<&P::delayMix>),
    stepped ("reverbType", 0, 2, F<&P::reverbType>, nullptr, true),
    linear ("reverbSize", 0.18f, 0.98f, F<&P::reverbSize>),
    linear ("reverbDamp", 0.12f, 0.88f, F<&P::reverbDamp>),
    linear ("reverbMix", 0.0f, 0.82f, F<&P::reverbMix>),
    toggle ("lfo1Enabled", F<&P::lfo1Enabled>),
    mapped (K::modulationRate, "lfo1Rate", F<&P::lfo1Rate>),
    gated ("lfo1Depth", F<&P::lfo1Depth>, F<&P::lfo1Enabled>),
    choice ("lfo1Shape", 3, F<&P::lfo1Shape>, nullptr, true),
    unit ("lfo1Phase", F<&P::lfo1Phase>),
    unit ("lfo1Smooth", F<&P::lfo1Smooth>),
    unit ("lfo1Bend", F<&P::lfo1Bend>),
    unit ("lfo1Bias", F<&P::lfo1Bias>),
    toggle ("lfo2Enabled", F<&P::lfo2Enabled>),
    mapped (K::modulationRate, "lfo2Rate", F<&P::lfo2Rate>),
    gated ("lfo2Depth", F<&P::lfo2Depth>, F<&P::lfo2Enabled>),
    choice ("lfo2Shape", 3, F<&P::lfo2Shape>, nullptr, true),
    unit ("lfo2Phase", F<&P::lfo2Phase>),
    unit ("lfo2Smooth", F<&P::lfo2Smooth>),
    unit ("lfo2Bend", F<&P::lfo2Bend>),
    unit ("lfo2Bias", F<&P::lfo2Bias>),
    toggle ("lfo3Enabled", F<&P::lfo3Enabled>),
    mapped (K::modulationRate, "lfo3Rate", F<&P::lfo3Rate>),
    gated ("lfo3Depth", F<&P::lfo3Depth>, F<&P::lfo3Enabled>),
    choice ("lfo3Shape", 3, F<&P::lfo3Shape>, nullptr, true),
    unit ("lfo3Phase", F<&P::lfo3Phase>),
    unit ("lfo3Smooth", F<&P::lfo3Smooth>),
    unit ("lfo3Bend", F<&P::lfo3Bend>),
    unit ("lfo3Bias", F<&P::lfo3Bias>),
    toggle ("rnd1Enabled", F<&P::rnd1Enabled>),
    mapped (K::modulationRate, "rnd1Rate", F<&P::rnd1Rate>),
    gated ("rnd1Depth", F<&P::rnd1Depth>, F<&P::rnd1Enabled>),
    unit ("rnd1Smooth", F<&P::rnd1Smooth>),
    unit ("rnd1Bias", F<&P::rnd1Bias>),
    toggle ("rnd2Enabled", F<&P::rnd2Enabled>),
    mapped (K::modulationRate, "rnd2Rate", F<&P::rnd2Rate>),
    gated ("rnd2Depth", F<&P::rnd2Depth>, F<&P::rnd2Enabled>),
    unit ("rnd2Smooth", F<&P::rnd2Smooth>),
    unit ("rnd2Bias", F<&P::rnd2Bias>),
    stepped ("auraCharacter", 0, 3, F<&P::auraCharacter>),
    unit ("auraAmount", F<&P::auraAmount>),
    unit ("auraMorph", F<&P::auraMorph>),
    mapped (K::auraRate, "auraRate", F<&P::auraRate>),
    unit ("harmonicGlowAmount", F<&P::harmonicGlowAmount>),
    unit ("harmonicTilt", F<&P::harmonicTilt>),
    unit ("glowWarmth", F<&P::glowWarmth>),
    unit ("glowBloom", F<&P::glowBloom>),
    unit ("glowMix", F<&P::glowMix>),
    unit ("sparkleColor", F<&P::sparkleColor>),
    unit ("sparkleMotion", F<&P::sparkleMotion>),
    unit ("sparkleMix", F<&P::sparkleMix>),
    unit ("filterHarmonicTracking", F<&P::filterHarmonicTracking>, "harmonicTracking"),
    unit ("filterAirDamping", F<&P::filterAirDamping>, "airDamping"),
    unit ("filterLowFocus", F<&P::filterLowFocus>, "lowFocus"),
    unit ("filterMotion", F<&P::filterMotion>),
    unit ("airTextureAmount", F<&P::airTextureAmount>),
    unit ("airTextureColor", F<&P::airTextureColor>),
    unit ("airEnvAmount", F<&P::airEnvAmount>, "env2Amount"),
    unit ("airEnvRate", F<&P::airEnvRate>, "env2Rate"),
    unit ("auraEnvAmount", F<&P::auraEnvAmount>, "env3Amount"),
    unit ("auraEnvRate", F<&P::auraEnvRate>, "env3Rate"),
    HALVANE_MOTION_ENVELOPE (1, 0),
    HALVANE_MOTION_ENVELOPE (2, 1),
    HALVANE_MOTION_ENVELOPE (3, 2),
    HALVANE_MOTION_ENVELOPE (4, 3),
    HALVANE_MATRIX_SLOT (1, 0),
    HALVANE_MATRIX_SLOT (2, 1),
    HALVANE_MATRIX_SLOT (3, 2),
    HALVANE_MATRIX_SLOT (4, 3),
    HALVANE_MATRIX_SLOT (5, 4),
    HALVANE_MATRIX_SLOT (6, 5),
    HALVANE_MATRIX_SLOT (7, 6),
    HALVANE_MATRIX_SLOT (8, 7),
    HALVANE_MATRIX_SLOT (9, 8),
    HALVANE_MATRIX_SLOT (10, 9),
    HALVANE_MATRIX_SLOT (11, 10),
    HALVANE_MATRIX_SLOT (12, 11),
    unit ("internalMotion1", F<&P::internalMotion1>),
    unit ("internalMotion2", F<&P::internalMotion2>),
    unit ("internalMotion3", F<&P::internalMotion3>),
    unit ("slowDriftAmount", F<&P::slowDriftAmount>),
    unit ("voiceVariation", F<&P::voiceVariation>),
} };

#undef HALVANE_MOTION_ENVELOPE
#undef HALVANE_MATRIX_SLOT

// The order in which applying a record writes the parameters; the host sees its notifications so.
constexpr const char* writeOrderIds[numStoredParameters] = {
    "halvane", "drift", "tone", "motion", "depth", "width", "space", "air", "warmth",
    "attack", "decay", "sustain", "release",
    "chorusAmount", "ensembleAmount", "dimensionAmount", "reverbAmount", "sparkleAmount", "glowAmount",
    "osc1Wave", "osc1Coarse", "osc1Fine", "osc1Level", "osc1Shape", "osc1Drift",
    "osc2Wave", "osc2Coarse", "osc2Fine", "osc2Level", "osc2Shape", "osc2Drift", "oscMix",
    "osc1PulseWidth", "osc1PwmDepth", "osc1PwmEnabled", "osc2PulseWidth", "osc2PwmDepth", "osc2PwmEnabled",
    "engineGain", "glideEnabled", "glideTime", "unisonVoices", "unisonSpread", "unisonPhase",
    "unisonRandomPhaseEnabled", "voiceVariation", "envAmpCurve", "envAmpVelocity",
    "envGestureAttack", "envGestureDecay", "envGestureSustain", "envGestureRelease", "envGestureAmount", "envGestureVelocity",
    "envBodyAttack", "envBodyDecay", "envBodySustain", "envBodyRelease", "envBodyAmount", "envBodyVelocity",
    "envSpectralAttack", "envSpectralDecay", "envSpectralSustain", "envSpectralRelease", "envSpectralAmount", "envSpectralVelocity",
    "softClipEnabled",
    "filter1Enabled", "filterEnvEnabled", "filter1Cutoff", "filter1Resonance", "filter1Drive", "filter1KeyTrack",
    "filter1EnvAmount", "filter1Velocity", "filter1Mode", "filter1Model", "filter1Slope",
    "filter2Enabled", "filter2Cutoff", "filter2Resonance", "filter2Drive", "filter2KeyTrack", "filter2EnvAmount",
    "filterBalance", "filter2Mode", "filter2Model", "filter2Slope", "filterRouting",
    "filterEnvAttack", "filterEnvDecay", "filterEnvSustain", "filterEnvRelease", "filterEnvCurve", "filterEnvVelocity",
    "filterFormantShift", "filterAirDamping", "filterLowFocus", "filterHarmonicTracking", "filterStereo", "filterMotion",
    "whiteNoiseMix", "pinkNoiseMix", "noiseColor", "noiseFilterCutoff",
    "windAmount", "windColor", "windMotion", "windWidth",
    "subAmount", "subShape", "subFocus", "subFollow",
    "shimmerAmount", "shimmerTune", "shimmerColor", "shimmerMotion",
    "textureAmount", "textureColor", "textureMotion", "textureStereo",
    "auraCharacter", "auraAmount", "auraMorph", "auraRate",
    "harmonicGlowAmount", "harmonicTilt", "glowWarmth", "glowBloom", "glowMix", "sparkleColor", "sparkleMotion", "sparkleMix",
    "airTextureAmount", "airTextureColor", "airEnvAmount", "airEnvRate", "auraEnvAmount", "auraEnvRate",
    "modEnv1Enabled", "modEnv1Attack", "modEnv1Decay", "modEnv1Sustain", "modEnv1Release", "modEnv1Curve", "modEnv1Velocity",
    "modEnv2Enabled", "modEnv2Attack", "modEnv2Decay", "modEnv2Sustain", "modEnv2Release", "modEnv2Curve", "modEnv2Velocity",
    "modEnv3Enabled", "modEnv3Attack", "modEnv3Decay", "modEnv3Sustain", "modEnv3Release", "modEnv3Curve", "modEnv3Velocity",
    "modEnv4Enabled", "modEnv4Attack", "modEnv4Decay", "modEnv4Sustain", "modEnv4Release", "modEnv4Curve", "modEnv4Velocity",
    "matrix1Enabled", "matrix1Source", "matrix1Target", "matrix1Amount",
    "matrix2Enabled", "matrix2Source", "matrix2Target", "matrix2Amount",
    "matrix3Enabled", "matrix3Source", "matrix3Target", "matrix3Amount",
    "matrix4Enabled", "matrix4Source", "matrix4Target", "matrix4Amount",
    "matrix5Enabled", "matrix5Source", "matrix5Target", "matrix5Amount",
    "matrix6Enabled", "matrix6Source", "matrix6Target", "matrix6Amount",
    "matrix7Enabled", "matrix7Source", "matrix7Target", "matrix7Amount",
    "matrix8Enabled", "matrix8Source", "matrix8Target", "matrix8Amount",
    "matrix9Enabled", "matrix9Source", "matrix9Target", "matrix9Amount",
    "matrix10Enabled", "matrix10Source", "matrix10Target", "matrix10Amount",
    "matrix11Enabled", "matrix11Source", "matrix11Target", "matrix11Amount",
    "matrix12Enabled", "matrix12Source", "matrix12Target", "matrix12Amount",
    "internalMotion1", "internalMotion2", "internalMotion3", "slowDriftAmount",
    "lfo1Enabled", "lfo1Rate", "lfo1Depth", "lfo1Shape", "lfo1Phase", "lfo1Smooth", "lfo1Bend", "lfo1Bias",
    "lfo2Enabled", "lfo2Rate", "lfo2Depth", "lfo2Shape", "lfo2Phase", "lfo2Smooth", "lfo2Bend", "lfo2Bias",
    "lfo3Enabled", "lfo3Rate", "lfo3Depth", "lfo3Shape", "lfo3Phase", "lfo3Smooth", "lfo3Bend", "lfo3Bias",
    "rnd1Enabled", "rnd1Rate", "rnd1Depth", "rnd1Smooth", "rnd1Bias",
    "rnd2Enabled", "rnd2Rate", "rnd2Depth", "rnd2Smooth", "rnd2Bias",
    "delayEnabled",
    "chorusRate", "chorusDepth", "chorusMix", "ensembleRate", "ensembleDepth", "ensembleSpread", "ensembleMix",
    "dimensionRate", "dimensionDepth", "dimensionSpread", "dimensionTone", "dimensionMix",
    "delayType", "delayTime", "delayFeedback", "delayMix", "reverbType", "reverbSize", "reverbDamp", "reverbMix",
    "chorus", "ensemble", "dimension", "reverb", "sparkleGlowEnabled",
};
// clang-format on

constexpr bool sameText (const char* a, const char* b)
{
    // Two nulls count as different. Without this, a null id would match the first field that has
    // no parameter, namely "name", and a gap in the id list would look like a valid entry.
    if (a == nullptr || b == nullptr)
        return false;

    // Written by hand because the standard C string comparison cannot be used in a constant
    // expression here. Testing only the first string for its end is enough: if the second ends
    // earlier, the characters differ and the loop stops there too.
    while (*a != 0 && *a == *b)
    {
        ++a;
        ++b;
    }

    // The strings are equal only if both stopped at their terminator. For "osc1Drift" against
    // "osc1Drive" the loop stops at 'f' and 'v', which gives false; for a prefix it compares a
    // letter with the terminator, again false.
    return *a == *b;
}

// Gives a position in document order. Since "name" and "category" come first, "halvane" gives 2.
// Should two fields share a parameter id, only the first could ever be found, a case the coverage
// check below rejects.
constexpr int indexOfParameter (const char* id)
{
    for (int i = 0; i < numPresetFields; ++i)
        if (sameText (fieldTable[(size_t) i].parameterId, id))
            return i;

    // Not an error in itself: the value is carried into the write order, where the coverage check
    // turns it into a failed build.
    return -1;
}

// Translates ids to table positions once, during compilation, so that writing parameters needs no
// string search. The result jumps about in the table: "release" at place 12 gives 47, and
// "chorusAmount" right after it gives 16.
constexpr std::array<int, numStoredParameters> makeWriteOrder()
{
    std::array<int, numStoredParameters> order {};

    for (int i = 0; i < numStoredParameters; ++i)
        order[(size_t) i] = indexOfParameter (writeOrderIds[i]);

    return order;
}

// Being constexpr, this is computed before the program runs and is also readable by the check that
// follows.
constexpr auto writeOrder = makeWriteOrder();

// Proves that the write order is a complete list without repeats. Three facts suffice together: as
// many fields have a parameter as there are places, each place names a real field, and no field is
// named twice. None of them would do alone.
constexpr bool writeOrderCoversEveryStoredField()
{
    // Counts the fields that have a parameter id, which leaves out "name", "category" and "seed".
    int fed = 0;
    for (const auto& f : fieldTable)
        fed += f.parameterId != nullptr ? 1 : 0;

    if (fed != numStoredParameters)
        return false;

    for (int i = 0; i < numStoredParameters; ++i)
    {
        // A negative position comes from a misspelt id, or from an id list that is too short,
        // since its remaining places are null and null matches nothing.
        if (writeOrder[(size_t) i] < 0)
            return false;

        // Compares each place with the ones before it, so each pair is looked at once. A repeated
        // id would write one parameter twice and, with the count fixed, leave another unwritten.
        for (int j = 0; j < i; ++j)
            if (writeOrder[(size_t) j] == writeOrder[(size_t) i])
                return false;
    }

    return true;
}

// Forgetting to update one of the two lists stops the build here, instead of leaving a parameter
// that silently keeps its old value when a preset is applied.
static_assert (writeOrderCoversEveryStoredField(), "every stored parameter is written exactly once");
} // namespace

// The reference stays valid for the whole run. The table is constant-initialised, so it can even
// be read while other static objects are being constructed.
const std::array<PresetField, numPresetFields>& presetFieldTable() noexcept { return fieldTable; }
// The values are indexes into presetFieldTable, not parameter numbers of the host. The assertion
// above guarantees that none is negative, so callers can use them without a check.
const std::array<int, numStoredParameters>& presetParameterWriteOrder() noexcept { return writeOrder; }

// Searches by parameter id and not by document key: "modEnv1Attack" is found, while
// "motionEnv1Attack" gives -1. The comparison is exact, including case, and walks the table from
// the start, so repeated callers may want to keep the index.
int findPresetFieldByParameter (juce::StringRef parameterId) noexcept
{
    // The null test has to come first, because a StringRef must be built from a real string and
    // the very first entries have no parameter id.
    for (int i = 0; i < numPresetFields; ++i)
        if (fieldTable[(size_t) i].parameterId != nullptr && parameterId == juce::StringRef (fieldTable[(size_t) i].parameterId))
            return i;

    // Callers must test for this before indexing the table. It is also the answer for "name",
    // "category" and "seed", which exist as fields but have no parameter.
    return -1;
}
} // namespace halvane
