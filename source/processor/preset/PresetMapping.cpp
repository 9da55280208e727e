/*
 * Turns raw parameter values into the engine values of a preset record, and maps engine values
 * back to positions. Sources are resolved once into pointers, and later passes read them by table
 * index, so an entry in the sources and the field at the same index in the table belong together.
 * For a field fed by a position, a finite raw value is clamped and mapped forward; otherwise the
 * record's own value is mapped back to a position and forward again, which also brings it into
 * range. Choices, switches and matrix slots read their raw values directly instead. The two
 * envelope getters use the same sources but leave the record untouched.
 */
#include "processor/preset/PresetMapping.h"
#include "processor/engine/kernels/Maths.h"

#include <limits>

namespace halvane
{
namespace
{
using kernels::clamp;
// A NaN passes through, so callers can tell an unusable value from an end of the range.
using kernels::clamp01;

constexpr float decayExponent = 1.85f;
// The reciprocal of decayExponent, 1 / 1.85, written out; the two must change together or a decay
// time no longer survives the trip to a position and back.
constexpr float decayInverseExponent = 0.5405405f;

// The raw value of a source when it exists and is finite.
inline bool readRaw (const std::atomic<float>* source, float& raw) noexcept
{
    if (source == nullptr)
        return false;

    // Relaxed order is enough because each value is used on its own. The output is written even
    // when the value is not finite, so callers must test the result before using it.
    raw = source->load (std::memory_order_relaxed);
    return std::isfinite (raw);
}

// A choice read from its raw item index; `fallback` when the parameter is missing or not finite.
inline int choiceValue (const std::atomic<float>* source, int fallback) noexcept
{
    float raw = 0.0f;
    // Limiting the value to a million either way keeps the rounding well inside int. The fallback
    // is returned as it stands, so callers still clamp the result to the field's range.
    return readRaw (source, raw) ? roundHalfEven ((double) clamp (raw, -1.0e6f, 1.0e6f)) : fallback;
}

// The position rule: the raw value when usable, else the inverse of the field's current value.
inline float livePosition (const PresetField& field, const std::atomic<float>* source, float current) noexcept
{
    float raw = 0.0f;

    if (readRaw (source, raw))
        return clamp01 (raw);

    // The clamp also covers kinds whose inverse returns the value unchanged, such as unit. An
    // attack of 10 s gives 9.995 / 5.495, clamped to position 1, and so comes back as 5.5 s.
    const auto fallback = clamp01 (positionForEngineValue (field, current));
    return std::isfinite (fallback) ? fallback : 0.0f;
}

// An integer field into its table range (the bounds are stored as floats).
inline int clampInt (int v, float low, float high) noexcept { return clamp (v, (int) low, (int) high); }
} // namespace

// Ties go to the even side: 2.5 gives 2, 3.5 gives 4. Values beyond int saturate at its ends,
// since casting them would be undefined behaviour.
int roundHalfEven (double value) noexcept
{
    // The default floating-point rounding mode sends halfway cases to the even neighbour.
    const auto r = std::nearbyint (value);

    // The negated comparison is also true for NaN, which therefore returns the smallest int
    // instead of reaching the cast.
    if (! (r > (double) std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (! (r < (double) std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();

    return (int) r;
}

// Expects a position already in 0..1, as only a few kinds limit their result here. Kinds without a
// position curve fall out of the switch and return the input unchanged.
float engineValueForPosition (const PresetField& field, float u) noexcept
{
    switch (field.kind)
    {
        case FieldKind::unit: return u;
        case FieldKind::linear:
        case FieldKind::matrixAmount: return field.low + u * (field.high - field.low);
        case FieldKind::gatedDepth: return 0.85f * u;
        case FieldKind::stepped:
        {
            const auto x = field.low + u * (field.high - field.low);
            // With a range of 1 to 8, position 0.5 gives 4.5, which rounds to the even 4.
            return clamp ((float) roundHalfEven ((double) x), field.low, field.high);
        }
        case FieldKind::attackTime: return 0.005f + 5.495f * u * u;
        // Position 0.5 gives 0.035 + 4.965 * 0.277, about 1.41 s, so the lower half of the travel
        // covers the short times finely.
        case FieldKind::decayTime: return 0.035f + 4.965f * std::pow (u, decayExponent);
        case FieldKind::sustainLevel: return juce::jmin (1.0f, 0.02f + 0.98f * u);
        case FieldKind::releaseTime: return 0.08f + 8.92f * u * u;
        // Position 0.5 gives 80 * 15 = 1200 Hz, and position 1 gives 18000 Hz.
        case FieldKind::filterCutoff: return 80.0f * std::pow (225.0f, u);
        case FieldKind::noiseCutoff: return 300.0f * std::pow (60.0f, u);
        case FieldKind::auraRate: return 0.005f * std::pow (600.0f, u);
        case FieldKind::modulationRate: return 0.005f * std::pow (2400.0f, u);

        case FieldKind::text:
        case FieldKind::seed:
        case FieldKind::choice:
        case FieldKind::toggle:
        case FieldKind::matrixEnabled:
        case FieldKind::matrixSource:
        case FieldKind::matrixTarget: break;
    }

    return u;
}

// Each curve here undoes the one for the same kind in engineValueForPosition, so their constants
// must change in pairs.
float positionForEngineValue (const PresetField& field, float x) noexcept
{
    switch (field.kind)
    {
        case FieldKind::unit: return x;
        case FieldKind::linear:
        case FieldKind::stepped:
        // For a stepped range of 1 to 8, value 4 gives 3 / 7, and the forward mapping returns 4
        // again.
        case FieldKind::matrixAmount: return clamp01 ((x - field.low) / (field.high - field.low));
        case FieldKind::gatedDepth: return clamp01 (x / 0.85f);
        case FieldKind::attackTime: return std::sqrt (clamp01 ((x - 0.005f) / 5.495f));
        case FieldKind::decayTime: return std::pow (clamp01 ((x - 0.035f) / 4.965f), decayInverseExponent);
        case FieldKind::sustainLevel: return clamp01 ((x - 0.02f) / 0.98f);
        case FieldKind::releaseTime: return std::sqrt (clamp01 ((x - 0.08f) / 8.92f));
        // The value is limited before the logarithm, which keeps zero and negative input out of
        // it. 1200 Hz gives log 15 / log 225 = 0.5.
        case FieldKind::filterCutoff: return clamp01 (std::log (clamp (x, 80.0f, 18000.0f) / 80.0f) / std::log (225.0f));
        case FieldKind::noiseCutoff: return clamp01 (std::log (clamp (x, 300.0f, 18000.0f) / 300.0f) / std::log (60.0f));
        // The upper ends are the forward curves at position 1: 0.005 * 600 = 3 and 0.005 * 2400 =
        // 12. Unlike the other curves, this helper turns any non-finite rate into position 0.
        case FieldKind::auraRate: return logRangeToNormalised (x, 0.005f, 3.0f);
        case FieldKind::modulationRate: return logRangeToNormalised (x, 0.005f, 12.0f);

        case FieldKind::text:
        case FieldKind::seed:
        case FieldKind::choice:
        case FieldKind::toggle:
        case FieldKind::matrixEnabled:
        case FieldKind::matrixSource:
        case FieldKind::matrixTarget: break;
    }

    return x;
}

namespace
{
// The performance mode parameter, else the older CPU saver switch, else the default mode.
void applyLivePerformanceMode (PresetData& pad, const LiveParameterSources& sources) noexcept
{
    float raw = 0.0f;

    // A finite mode parameter wins even when the switch is on. The record's own mode is no
    // fallback here: with neither source usable it becomes 1.
    if (readRaw (sources.performanceMode, raw))
        pad.performanceMode = juce::jlimit (0, 3, roundHalfEven ((double) clamp (raw, -1.0e6f, 1.0e6f)));
    else if (readRaw (sources.cpuSaver, raw) && raw >= 0.5f)
        pad.performanceMode = 2;
    else
        pad.performanceMode = 1;
}

// A matrix slot's four fields follow one another: Enabled, Source, Target, Amount. They are taken
// together because whether a slot is active depends on all four.
void applyLiveMatrixSlot (PresetData& pad, const LiveParameterSources& sources, size_t i) noexcept
{
    // The index must be that of a slot's Enabled field. The next three entries are used without a
    // check, so the table has to keep the four together and in this order.
    const auto& fields = presetFieldTable();
    const auto& field = fields[i];
    const auto* source = sources.fields[i];

    const auto& sourceField = fields[i + 1];
    const auto& targetField = fields[i + 2];
    const auto& amountField = fields[i + 3];

    // These refer to the record itself, so the old values must be read as fallbacks below before
    // anything is written.
    auto& enabled = *field.boolRef (pad);
    auto& modSource = *sourceField.intRef (pad);
    auto& modTarget = *targetField.intRef (pad);
    auto& amount = *amountField.floatRef (pad);

    float raw = 0.0f;
    // The switch is on from 0.5 upwards; without a usable raw value the stored switch decides.
    const auto flag = readRaw (source, raw) ? raw >= 0.5f : enabled;
    const auto s = choiceValue (sources.fields[i + 1], modSource);
    const auto t = choiceValue (sources.fields[i + 2], modTarget);
    const auto a = engineValueForPosition (amountField, livePosition (amountField, sources.fields[i + 3], amount));

    // An inactive slot is stored switched off and silent, whatever its switch says.
    if (s >= 1 && t >= 1 && flag && std::abs (a) > 0.0005f)
    {
        // Source and target are tested by their indexes before clamping, and index 0 or below
        // counts as unassigned. An amount within 0.0005 of zero also leaves the slot inactive.
        enabled = true;
        amount = a;
    }
    else
    {
        enabled = false;
        amount = 0.0f;
    }

    // Source and target are kept even for an inactive slot; only its switch and amount are
    // cleared.
    modSource = clampInt (s, sourceField.low, sourceField.high);
    modTarget = clampInt (t, targetField.low, targetField.high);
}

void applyLiveInteger (PresetData& pad, const PresetField& field, const std::atomic<float>* source) noexcept
{
    // A matrix slot's source and target are taken with its switch.
    auto& value = *field.intRef (pad);

    // A choice's raw value is the item index itself, while a stepped field's is a position: raw
    // 3.0 selects item 3, but raw 0.5 on a stepped range of 1 to 8 gives 4.
    if (field.kind == FieldKind::choice)
        value = clampInt (choiceValue (source, value), field.low, field.high);
    else if (field.kind == FieldKind::stepped)
        value = (int) engineValueForPosition (field, livePosition (field, source, (float) value));
}

void applyLiveNumber (PresetData& pad, const PresetField& field, const std::atomic<float>* source) noexcept
{
    // A matrix slot's amount is taken with its switch.
    auto& value = *field.floatRef (pad);

    // The gate is read from the record, so its toggle must come earlier in the table for a change
    // to reach the depth in the same pass.
    if (field.kind == FieldKind::gatedDepth)
    {
        // A source switched off contributes no depth; its parameter keeps the value for later.
        value = *field.gateRef (pad) ? engineValueForPosition (field, livePosition (field, source, value)) : 0.0f;
    }
    else if (field.kind != FieldKind::matrixAmount)
    {
        value = engineValueForPosition (field, livePosition (field, source, value));
    }
}
} // namespace

void applyLiveParameterValues (PresetData& pad, const LiveParameterSources& sources) noexcept
{
    // The mode has its own two sources outside the field table, so the loop below does not reach
    // it.
    applyLivePerformanceMode (pad, sources);

    const auto& fields = presetFieldTable();

    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& field = fields[i];
        const auto* source = sources.fields[i];

        switch (fieldValueOf (field.kind))
        {
            // No parameter feeds these, so they keep the record's values.
            case FieldValue::text:
            case FieldValue::seed: break;

            case FieldValue::flag:
                if (field.kind == FieldKind::matrixEnabled)
                {
                    applyLiveMatrixSlot (pad, sources, i);
                    // Together with the loop's own increment this moves on by four: a slot
                    // starting at index 100 is followed by index 104. Without it the slot's other
                    // fields would be visited again.
                    i += 3;
                }
                else
                {
                    float raw = 0.0f;
                    if (readRaw (source, raw))
                        *field.boolRef (pad) = raw >= 0.5f;
                }
                break;

            case FieldValue::integer: applyLiveInteger (pad, field, source); break;

            case FieldValue::number: applyLiveNumber (pad, field, source); break;
        }
    }
}

//==============================================================================
LiveParameterSources resolveLiveParameterSources (const juce::AudioProcessorValueTreeState& tree)
{
    LiveParameterSources sources;
    const auto& fields = presetFieldTable();

    // Fields without a parameter keep the null pointer they were initialised with. The pointers
    // refer to values owned by the tree, which must outlive the returned struct.
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].parameterId != nullptr)
            sources.fields[i] = tree.getRawParameterValue (fields[i].parameterId);

    sources.performanceMode = tree.getRawParameterValue ("performanceMode");
    sources.cpuSaver = tree.getRawParameterValue ("cpuSaver");
    return sources;
}

void syncPresetFromLiveParameters (PresetData& pad, const LiveParameterSources& sources, bool holdStructure) noexcept
{
    struct HeldFields
    {
        int osc1Wave, osc2Wave, filter1Mode, filter1Model, filter1Slope, filterRouting;
        int filter2Mode, filter2Model, filter2Slope, unisonVoices;
        bool unisonRandomPhaseEnabled;
    };

    // The values fill the struct by position, and ten of them are ints, so a swapped pair would
    // compile and restore the wrong fields. The copy has to be taken before the live values
    // overwrite the record.
    const HeldFields held { pad.osc1Wave,
                            pad.osc2Wave,
                            pad.filter1Mode,
                            pad.filter1Model,
                            pad.filter1Slope,
                            pad.filterRouting,
                            pad.filter2Mode,
                            pad.filter2Model,
                            pad.filter2Slope,
                            pad.unisonVoices,
                            pad.unisonRandomPhaseEnabled };

    // This runs in full even while the structure is held, so all other fields still follow their
    // parameters.
    applyLiveParameterValues (pad, sources);

    // Only the record is put back, not the parameters, so the first call without the hold picks up
    // whatever they say by then.
    if (holdStructure)
    {
        pad.osc1Wave = held.osc1Wave;
        pad.osc2Wave = held.osc2Wave;
        pad.filter1Mode = held.filter1Mode;
        pad.filter1Model = held.filter1Model;
        pad.filter1Slope = held.filter1Slope;
        pad.filterRouting = held.filterRouting;
        pad.filter2Mode = held.filter2Mode;
        pad.filter2Model = held.filter2Model;
        pad.filter2Slope = held.filter2Slope;
        pad.unisonVoices = held.unisonVoices;
        pad.unisonRandomPhaseEnabled = held.unisonRandomPhaseEnabled;
    }
}

//==============================================================================
kernels::EnvelopeSettings getMappedAdsrParameters (const PresetData& pad, const LiveParameterSources& sources) noexcept
{
    // The ids are looked up on the first call only. Their order must match the array of current
    // values and the result, and all four must exist in the table because the indexes are used
    // unchecked.
    static const int fieldIndexes[] = { findPresetFieldByParameter ("attack"), findPresetFieldByParameter ("decay"),
                                        findPresetFieldByParameter ("sustain"), findPresetFieldByParameter ("release") };
    const float current[] = { pad.attack, pad.decay, pad.sustain, pad.release };
    float mapped[4] {};

    for (size_t i = 0; i < 4; ++i)
    {
        const auto index = (size_t) fieldIndexes[i];
        const auto& field = presetFieldTable()[index];
        // An attack position of 0.5 gives 0.005 + 5.495 * 0.25, about 1.38 s.
        mapped[i] = engineValueForPosition (field, livePosition (field, sources.fields[index], current[i]));
    }

    return { mapped[0], mapped[1], mapped[2], mapped[3] };
}

namespace
{
// A live filter-envelope position (`index` names its field); a missing or non-finite position falls back to
// the record's value.
float envelopePosition (const LiveParameterSources& sources, int index, float fallback) noexcept
{
    float raw = 0.0f;

    // An index of -1, meaning the id is not in the table, takes the fallback too.
    if (index >= 0 && readRaw (sources.fields[(size_t) index], raw))
        return clamp01 (raw);

    return clamp01 (fallback);
}

// The fallback positions turn anything not finite into 0.
float safeRatio (float value, float offset, float span) noexcept
{
    const auto r = (value - offset) / span;
    return std::isfinite (r) ? clamp01 (r) : 0.0f;
}
} // namespace

kernels::EnvelopeSettings getMappedFilterEnvelopeParameters (const PresetData& pad, const LiveParameterSources& sources) noexcept
{
    static const int fieldIndexes[] = { findPresetFieldByParameter ("filterEnvAttack"), findPresetFieldByParameter ("filterEnvDecay"),
                                        findPresetFieldByParameter ("filterEnvSustain"), findPresetFieldByParameter ("filterEnvRelease") };

    // The fallbacks undo the curves in the return statement, so the constants must agree there and
    // with the matching kinds in engineValueForPosition. A stored attack of 1.37875 s gives a
    // ratio of 0.25 and a position of 0.5.
    const auto attack = envelopePosition (sources, fieldIndexes[0], std::sqrt (safeRatio (pad.filterEnvAttack, 0.005f, 5.495f)));
    const auto decay =
        envelopePosition (sources, fieldIndexes[1], std::pow (safeRatio (pad.filterEnvDecay, 0.035f, 4.965f), 1.0f / decayExponent));
    const auto sustain = envelopePosition (sources, fieldIndexes[2], safeRatio (pad.filterEnvSustain, 0.02f, 0.98f));
    const auto release = envelopePosition (sources, fieldIndexes[3], std::sqrt (safeRatio (pad.filterEnvRelease, 0.08f, 8.92f)));

    // The minimum keeps rounding at position 1 from lifting sustain above full level. A release
    // position of 0.5 gives 0.08 + 2.23 = 2.31 s.
    return { 0.005f + 5.495f * attack * attack, 0.035f + 4.965f * std::pow (decay, decayExponent), std::min (1.0f, 0.02f + 0.98f * sustain),
             0.08f + 8.92f * release * release };
}
} // namespace halvane
