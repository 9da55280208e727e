/*
 * Translates between what the plug-in parameters hold (positions from 0 to 1, switches and item
 * indexes) and the engine values in a preset record, with the preset field table choosing the rule
 * for each field. Live values flow from the parameters through applyLiveParameterValues into a
 * PresetData. applyPresetData runs the other way: it writes a record to the parameters, then reads
 * them back into currentPad. Capturing copies currentPad under the callback lock and finishes with
 * the same live pass. The source pointers share the field table's indexing, so
 * resolveLiveParameterSources must have filled them before a live pass can see any parameter.
 */
#include "PresetMapping.h"
#include "EngineInternals.h"

#include <limits>
#include <vector>

namespace halvane
{
namespace
{
// Keeps NaN as NaN, so callers can tell an unusable value from an end of the range.
inline float clampUnit (float v) noexcept { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// NaN fails both comparisons and comes back as NaN, so callers that need a number must rule it out
// first.
inline float clampTo (float v, float low, float high) noexcept { return v < low ? low : (v > high ? high : v); }

// The inverse exponent is 1 / 1.85, so raising to one and then the other gives the position back.
// Change them together, or decay times drift each time a preset is applied and captured.
constexpr float decayExponent = 1.85f;
constexpr float decayInverseExponent = 0.5405405f;

// The raw value of a source when it exists and is finite.
inline bool readRaw (const std::atomic<float>* source, float& raw) noexcept
{
    if (source == nullptr)
        return false;

    // Relaxed order is enough because each value is used by itself; no other data is published
    // through it. `raw` is overwritten even when the result is false, so callers must go by the
    // return value.
    raw = source->load (std::memory_order_relaxed);
    return std::isfinite (raw);
}

// A choice read from its raw item index; `fallback` when the parameter is missing or not finite.
inline int choiceValue (const std::atomic<float>* source, int fallback) noexcept
{
    float raw = 0.0f;
    // The wide clamp only tames absurd values before rounding; narrowing to the field's own range
    // is left to the caller, and `fallback` is returned as it is.
    return readRaw (source, raw) ? roundHalfEven ((double) clampTo (raw, -1.0e6f, 1.0e6f)) : fallback;
}

// The position rule: the raw value when usable, else the inverse of the field's current value.
inline float livePosition (const PresetField& field, const std::atomic<float>* source, float current) noexcept
{
    float raw = 0.0f;

    if (readRaw (source, raw))
        return clampUnit (raw);

    // Inverting the current value lets the caller run one forward mapping for both cases: with no
    // source, a cutoff of 1200 becomes position 0.5 and maps back to about 1200. A current value
    // that is NaN ends at position 0.
    const auto fallback = clampUnit (positionForEngineValue (field, current));
    return std::isfinite (fallback) ? fallback : 0.0f;
}

inline int clampInt (int v, float low, float high) noexcept
{
    return juce::jlimit ((int) low, (int) high, v);
}
} // namespace

// Ties go to the even side: 2.5 gives 2 and 3.5 gives 4. Results that do not fit an int saturate
// at its limits.
int roundHalfEven (double value) noexcept
{
    // The default floating-point rounding mode sends halfway cases to the even neighbour.
    const auto r = std::nearbyint (value);

    // The negated comparison also catches NaN, which returns the lowest int. Converting NaN or an
    // out-of-range double to int would be undefined behaviour.
    if (! (r > (double) std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (! (r < (double) std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();

    return (int) r;
}

// Expects `u` within 0 to 1, as livePosition delivers it; nothing here clamps it.
// positionForEngineValue undoes these curves, so a constant changed here needs its partner changed
// there.
float engineValueForPosition (const PresetField& field, float u) noexcept
{
    switch (field.kind)
    {
        case FieldKind::unit:           return u;
        case FieldKind::linear:
        case FieldKind::matrixAmount:   return field.low + u * (field.high - field.low);
        case FieldKind::gatedDepth:     return 0.85f * u;
        case FieldKind::stepped:
        {
            // Halfway positions follow the even rule: in a range of 1 to 8, position 0.5 gives 4.5
            // and so 4.
            const auto x = field.low + u * (field.high - field.low);
            return clampTo ((float) roundHalfEven ((double) x), field.low, field.high);
        }
        // Squaring gives finer control over short times: half way up is about 1.38, not the
        // midpoint of about 2.75.
        case FieldKind::attackTime:     return 0.005f + 5.495f * u * u;
        case FieldKind::decayTime:      return 0.035f + 4.965f * std::pow (u, decayExponent);
        // The limit stops float rounding of 0.02 + 0.98 from passing full level.
        case FieldKind::sustainLevel:   return juce::jmin (1.0f, 0.02f + 0.98f * u);
        case FieldKind::releaseTime:    return 0.08f + 8.92f * u * u;
        // Exponential, so equal moves multiply by equal factors: position 0 gives 80, 0.5 gives 80
        // * 15 = 1200 and 1 gives 80 * 225 = 18000.
        case FieldKind::filterCutoff:   return 80.0f * std::pow (225.0f, u);
        case FieldKind::noiseCutoff:    return 300.0f * std::pow (60.0f, u);
        // The factor is the ratio of the ends: 0.005 * 600 = 3, and 0.005 * 2400 = 12 in the next
        // case. The inverse names those upper ends directly.
        case FieldKind::auraRate:       return 0.005f * std::pow (600.0f, u);
        case FieldKind::modulationRate: return 0.005f * std::pow (2400.0f, u);

        // These kinds have no curve and pass through unchanged. Listing them instead of using a
        // default label lets the compiler warn when a new kind is left out.
        case FieldKind::text:
        case FieldKind::seed:
        case FieldKind::choice:
        case FieldKind::toggle:
        case FieldKind::matrixEnabled:
        case FieldKind::matrixSource:
        case FieldKind::matrixTarget:
            break;
    }

    return u;
}

// Inverse of engineValueForPosition. Values outside a curve's range land on its nearest end,
// except for `unit`, which is returned unclamped. The result can be NaN for a NaN input, so
// callers test it before use.
float positionForEngineValue (const PresetField& field, float x) noexcept
{
    switch (field.kind)
    {
        case FieldKind::unit:           return x;
        case FieldKind::linear:
        case FieldKind::stepped:
        // Needs `high` above `low`, since their difference is the divisor.
        case FieldKind::matrixAmount:   return clampUnit ((x - field.low) / (field.high - field.low));
        case FieldKind::gatedDepth:     return clampUnit (x / 0.85f);
        // Clamping comes before the root: a time below 0.005 would otherwise give a negative
        // argument and NaN.
        case FieldKind::attackTime:     return std::sqrt (clampUnit ((x - 0.005f) / 5.495f));
        case FieldKind::decayTime:      return std::pow (clampUnit ((x - 0.035f) / 4.965f), decayInverseExponent);
        case FieldKind::sustainLevel:   return clampUnit ((x - 0.02f) / 0.98f);
        case FieldKind::releaseTime:    return std::sqrt (clampUnit ((x - 0.08f) / 8.92f));
        // Limiting the value first keeps zero and negative cutoffs away from the logarithm. For
        // 1200 this is log 15 / log 225 = 0.5.
        case FieldKind::filterCutoff:   return clampUnit (std::log (clampTo (x, 80.0f, 18000.0f) / 80.0f) / std::log (225.0f));
        case FieldKind::noiseCutoff:    return clampUnit (std::log (clampTo (x, 300.0f, 18000.0f) / 300.0f) / std::log (60.0f));
        case FieldKind::auraRate:       return logRangeToNormalised (x, 0.005f, 3.0f);
        case FieldKind::modulationRate: return logRangeToNormalised (x, 0.005f, 12.0f);

        case FieldKind::text:
        case FieldKind::seed:
        case FieldKind::choice:
        case FieldKind::toggle:
        case FieldKind::matrixEnabled:
        case FieldKind::matrixSource:
        case FieldKind::matrixTarget:
            break;
    }

    return x;
}

// Updates `pad` in place. What it already holds is the fallback for fields whose parameter is
// missing or not finite, so the caller's starting record matters.
void applyLiveParameterValues (PresetData& pad, const LiveParameterSources& sources) noexcept
{
    {
        float raw = 0.0f;

        // performanceMode wins whenever it is readable; cpuSaver is consulted only without it.
        // Unlike the other fields, the mode already in `pad` is never kept.
        if (readRaw (sources.performanceMode, raw))
            pad.performanceMode = juce::jlimit (0, 3, roundHalfEven ((double) clampTo (raw, -1.0e6f, 1.0e6f)));
        else if (readRaw (sources.cpuSaver, raw) && raw >= 0.5f)
            pad.performanceMode = 2;
        else
            pad.performanceMode = 1;
    }

    const auto& fields = presetFieldTable();

    for (size_t i = 0; i < fields.size(); ++i)
    {
        const auto& field = fields[i];
        const auto* source = sources.fields[i];

        switch (field.kind)
        {
            case FieldKind::toggle:
            {
                float raw = 0.0f;
                if (readRaw (source, raw))
                    *field.boolRef (pad) = raw >= 0.5f;
                break;
            }

            case FieldKind::choice:
            {
                auto& value = *field.intRef (pad);
                // The clamp covers the fallback too, so an out-of-range index from a record is
                // also brought into the field's range.
                value = clampInt (choiceValue (source, value), field.low, field.high);
                break;
            }

            case FieldKind::stepped:
            {
                auto& value = *field.intRef (pad);
                // The mapping has already rounded to a whole step, so the cast drops nothing.
                value = (int) engineValueForPosition (field, livePosition (field, source, (float) value));
                break;
            }

            case FieldKind::gatedDepth:
            {
                // A source switched off contributes no depth; its parameter keeps the value for later.
                auto& value = *field.floatRef (pad);
                // The gate is read from `pad` as it stands at this step, so a gate that is itself
                // a table field must come earlier in the table to be up to date.
                value = *field.gateRef (pad) ? engineValueForPosition (field, livePosition (field, source, value)) : 0.0f;
                break;
            }

            case FieldKind::unit:
            case FieldKind::linear:
            case FieldKind::attackTime:
            case FieldKind::decayTime:
            case FieldKind::sustainLevel:
            case FieldKind::releaseTime:
            case FieldKind::filterCutoff:
            case FieldKind::noiseCutoff:
            case FieldKind::auraRate:
            case FieldKind::modulationRate:
            {
                auto& value = *field.floatRef (pad);
                value = engineValueForPosition (field, livePosition (field, source, value));
                break;
            }

            case FieldKind::matrixEnabled:
            {
                // A slot's four fields follow one another: Enabled, Source, Target, Amount.
                const auto& sourceField = fields[i + 1];
                const auto& targetField = fields[i + 2];
                const auto& amountField = fields[i + 3];

                auto& enabled = *field.boolRef (pad);
                auto& modSource = *sourceField.intRef (pad);
                auto& modTarget = *targetField.intRef (pad);
                auto& amount = *amountField.floatRef (pad);

                float raw = 0.0f;
                const auto flag = readRaw (source, raw) ? raw >= 0.5f : enabled;
                const auto s = choiceValue (sources.fields[i + 1], modSource);
                const auto t = choiceValue (sources.fields[i + 2], modTarget);
                // The amount is a position like any other: in a range of -1 to 1, position 0.5
                // means no modulation. The 0.0005 threshold below treats tiny leftovers around
                // that centre as zero.
                const auto a = engineValueForPosition (amountField, livePosition (amountField, sources.fields[i + 3], amount));

                // An inactive slot is stored switched off and silent, whatever its switch says.
                if (s >= 1 && t >= 1 && flag && std::abs (a) > 0.0005f)
                {
                    enabled = true;
                    amount = a;
                }
                else
                {
                    enabled = false;
                    amount = 0.0f;
                }

                // Source and target are kept even for an inactive slot, so its routing is not
                // lost. The activity test above used the unclamped indexes, where 0 in either one
                // makes the slot inactive.
                modSource = clampInt (s, sourceField.low, sourceField.high);
                modTarget = clampInt (t, targetField.low, targetField.high);
                // Together with the loop's own increment this steps over the whole slot, whose
                // other three fields were handled here.
                i += 3;
                break;
            }

            // Text and seed are not fed by parameters, and the matrix kinds were consumed with
            // their slot's Enabled field.
            case FieldKind::text:
            case FieldKind::seed:
            case FieldKind::matrixSource:
            case FieldKind::matrixTarget:
            case FieldKind::matrixAmount:
                break;
        }
    }
}

//==============================================================================
juce::ADSR::Parameters getMappedAdsrParameters (const PresetData& pad, const HalvaneStrellAudioProcessor& processor)
{
    // Looked up once, on the first call. The results index the field table unchecked, so all four
    // ids must exist there.
    static const int fieldIndexes[] = { findPresetFieldByParameter ("attack"), findPresetFieldByParameter ("decay"),
                                        findPresetFieldByParameter ("sustain"), findPresetFieldByParameter ("release") };
    const float current[] = { pad.attack, pad.decay, pad.sustain, pad.release };
    float mapped[4] {};

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& field = presetFieldTable()[(size_t) fieldIndexes[i]];
        const auto* source = processor.getParameterTree().getRawParameterValue (field.parameterId);
        mapped[i] = engineValueForPosition (field, livePosition (field, source, current[i]));
    }

    // Must stay in the order attack, decay, sustain, release, which is how juce::ADSR::Parameters
    // takes them.
    return { mapped[0], mapped[1], mapped[2], mapped[3] };
}
} // namespace halvane

using namespace halvane;

//==============================================================================
HalvaneStrellAudioProcessor::LiveParameterSources HalvaneStrellAudioProcessor::resolveLiveParameterSources (juce::AudioProcessorValueTreeState& tree)
{
    // Resolving the pointers once spares the live passes a lookup by string. They point into
    // `tree`, so they must not outlive it. An id the tree does not know gives a null pointer,
    // which readRaw treats as missing.
    LiveParameterSources sources;
    const auto& fields = presetFieldTable();

    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].parameterId != nullptr)
            sources.fields[i] = tree.getRawParameterValue (fields[i].parameterId);

    sources.performanceMode = tree.getRawParameterValue ("performanceMode");
    sources.cpuSaver = tree.getRawParameterValue ("cpuSaver");
    return sources;
}

void HalvaneStrellAudioProcessor::applyLiveParameterOverrides (PresetData& pad) const
{
    applyLiveParameterValues (pad, liveParameterSources);
}

// Brings currentPad up to date with the parameters. Held choices are not lost while a voice is
// busy: the parameters keep the new settings, and a later call with no voice busy picks them up.
void HalvaneStrellAudioProcessor::syncCurrentPadFromLiveParameters()
{
    // The structure of the sound (waveforms, filter types and routing, unison layout) cannot change
    // under a sounding voice without clicks; those choices wait for the first block with no voice busy.
    struct HeldFields
    {
        int osc1Wave, osc2Wave, filter1Mode, filter1Model, filter1Slope, filterRouting;
        int filter2Mode, filter2Model, filter2Slope, unisonVoices;
        bool unisonRandomPhaseEnabled;
    };

    const HeldFields held { currentPad.osc1Wave, currentPad.osc2Wave, currentPad.filter1Mode, currentPad.filter1Model,
                            currentPad.filter1Slope, currentPad.filterRouting, currentPad.filter2Mode,
                            currentPad.filter2Model, currentPad.filter2Slope, currentPad.unisonVoices,
                            currentPad.unisonRandomPhaseEnabled };

    bool anyVoiceBusy = false;

    for (const auto& voice : voices)
    {
        // A voice waiting to start counts as busy too, so the structure does not change between
        // its trigger and its start.
        if (voice.active || voice.pendingStart)
        {
            anyVoiceBusy = true;
            break;
        }
    }

    applyLiveParameterOverrides (currentPad);
    // Runs on the new values, before the held ones are put back.
    enforcePerformanceVoiceBudget();

    if (anyVoiceBusy)
    {
        currentPad.osc1Wave = held.osc1Wave;
        currentPad.osc2Wave = held.osc2Wave;
        currentPad.filter1Mode = held.filter1Mode;
        currentPad.filter1Model = held.filter1Model;
        currentPad.filter1Slope = held.filter1Slope;
        currentPad.filterRouting = held.filterRouting;
        currentPad.filter2Mode = held.filter2Mode;
        currentPad.filter2Model = held.filter2Model;
        currentPad.filter2Slope = held.filter2Slope;
        currentPad.unisonVoices = held.unisonVoices;
        currentPad.unisonRandomPhaseEnabled = held.unisonRandomPhaseEnabled;
    }

    // Each call closes 0.15 percent of the remaining gap, so a gain change glides: about 462 calls
    // cover half the distance.
    engineGainInUse += (currentPad.engineGain - engineGainInUse) * 0.0015f;
}

//==============================================================================
void HalvaneStrellAudioProcessor::applyPresetData (const PresetData& data)
{
    // The lock is re-entrant, so callers such as loadFactoryPreset may already hold it.
    const juce::ScopedLock lock (getCallbackLock());

    // `data` may be one of our own records (the current preset, a bank entry): work from a copy.
    PresetData record (data);

    panicPadVoices();

    const auto& fields = presetFieldTable();

    for (const auto index : presetParameterWriteOrder())
    {
        const auto& field = fields[(size_t) index];
        const juce::String id (field.parameterId);

        switch (field.kind)
        {
            case FieldKind::toggle:
            case FieldKind::matrixEnabled:
                setBoolParameter (id, *field.boolRef (record));
                break;

            case FieldKind::choice:
            case FieldKind::matrixSource:
            case FieldKind::matrixTarget:
                setChoiceParameter (id, *field.intRef (record));
                break;

            case FieldKind::stepped:
            {
                // A step count is stored as an engine value, so it needs the inverse mapping
                // before it can be set as a position.
                const auto position = positionForEngineValue (field, (float) *field.intRef (record));
                setFloatParameter (id, std::isfinite (position) ? position : 0.0f);
                break;
            }

            case FieldKind::unit:
            case FieldKind::attackTime:
            case FieldKind::decayTime:
            case FieldKind::sustainLevel:
            case FieldKind::releaseTime:
                // A non-finite value reaches the parameter, which takes its default position instead.
                setFloatParameter (id, positionForEngineValue (field, *field.floatRef (record)));
                break;

            case FieldKind::linear:
            case FieldKind::gatedDepth:
            case FieldKind::matrixAmount:
            case FieldKind::filterCutoff:
            case FieldKind::noiseCutoff:
            case FieldKind::auraRate:
            case FieldKind::modulationRate:
            {
                // Unlike the kinds above, a non-finite value here goes to position 0, the low end
                // of the range.
                const auto position = positionForEngineValue (field, *field.floatRef (record));
                setFloatParameter (id, std::isfinite (position) ? position : 0.0f);
                break;
            }

            case FieldKind::text:
            case FieldKind::seed:
                break;
        }
    }

    currentPad = std::move (record);
    // Reading the parameters back makes currentPad agree with what they now hold, and applies the
    // gating and matrix rules to the new record: a depth whose gate is off becomes 0, for example.
    applyLiveParameterOverrides (currentPad);

    audioPad = currentPad;
    audioPadInitialised = false;

    // Marks the sound as belonging to no bank entry. Loaders that know the index, such as
    // makeUserPresetCurrent, must therefore set their bookkeeping after this call, not before.
    currentFactoryPresetIndex = -1;
    currentPresetIsFactory = false;
    currentPresetName = currentPad.name;
    currentPresetCategory = currentPad.category;

    // Reseeding restarts the random sequence from the preset's own seed each time the preset is
    // applied.
    voiceRandom.setSeed (currentPad.seed);
    // The gain jumps straight to the new value here instead of gliding as in
    // syncCurrentPadFromLiveParameters.
    engineGainInUse = currentPad.engineGain;

    syncHalvaneEngineFromPad();
}

//==============================================================================
HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::captureCurrentPresetData() const
{
    const juce::ScopedLock lock (getCallbackLock());

    // Start from the edited preset for everything no parameter feeds (the seed above all).
    PresetData defaults;
    PresetData r (currentPad);
    // The bookkeeping names take priority, and the pad's own serve only when those are empty.
    r.name = currentPresetName.isNotEmpty() ? currentPresetName : currentPad.name;
    r.category = currentPresetCategory.isNotEmpty() ? currentPresetCategory : currentPad.category;
    r.performanceMode = defaults.performanceMode;

    // The macros and effect settings fall back to the record's defaults rather than the edited preset.
    static const auto macroAndEffectFields = []
    {
        // Built once, on the first call. Each id must exist in the field table, because the stored
        // indexes are used without a check.
        std::vector<int> indexes;
        for (const auto* id : { "halvane", "drift", "tone", "motion", "depth", "width", "space", "air", "warmth",
                                "chorus", "ensemble", "dimension", "reverb", "sparkleGlowEnabled",
                                "chorusAmount", "ensembleAmount", "dimensionAmount", "reverbAmount", "sparkleAmount", "glowAmount" })
            indexes.push_back (findPresetFieldByParameter (id));
        return indexes;
    }();

    const auto& fields = presetFieldTable();

    for (const auto i : macroAndEffectFields)
    {
        const auto index = (size_t) i;
        const auto& field = fields[index];
        float raw = 0.0f;
        // Raw positions are stored unmapped because the live pass at the end reads usable
        // parameters again and converts them. What counts here is the default left in place of an
        // unusable one, which that pass takes as its fallback.
        const auto usable = readRaw (liveParameterSources.fields[index], raw);

        if (field.kind == FieldKind::toggle)
            *field.boolRef (r) = usable ? raw >= 0.5f : *field.boolRef (defaults);
        else
            *field.floatRef (r) = usable ? raw : *field.floatRef (defaults);
    }

    const auto adsr = getMappedAdsrParameters (currentPad, *this);
    r.attack = adsr.attack;
    r.decay = adsr.decay;
    r.sustain = adsr.sustain;
    r.release = adsr.release;

    // Comes last so that gating, rounding and matrix rules apply to the finished record. It takes
    // structural choices straight from the parameters, so a capture during a note can hold a new
    // waveform while currentPad still has the old one.
    applyLiveParameterOverrides (r);
    return r;
}

// Shows the sound as the performance mode limits it. saveCurrentPresetToFile captures without
// these limits, so a saved preset keeps its full settings whatever the mode.
HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::captureEffectivePresetDataForDisplay() const
{
    auto r = captureCurrentPresetData();
    applyPerformanceCpuPolicyToPad (r);
    // The cap only lowers the count: 7 unison voices under a cap of 4 show as 4, while 2 stay 2.
    r.unisonVoices = juce::jmin (r.unisonVoices, getPerformanceUnisonCap (juce::jlimit (0, 3, r.performanceMode)));
    return r;
}
