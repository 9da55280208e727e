#include "processor/PluginProcessor.h"
#include "processor/preset/PresetDocument.h"

// The host's state blob: the parameter tree with the current-preset bookkeeping and a preset document of
// the current sound, and its restore, with the migration of older layouts' values.

namespace
{
using namespace halvane;

const juce::Identifier documentType { presetDocumentTypeName };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
const juce::Identifier presetIndexProperty { "factoryPresetIndex" };
const juce::Identifier presetIsFactoryProperty { "currentPresetIsFactory" };
const juce::Identifier stateVersionProperty { "presetStateVersion" };

constexpr int currentStateVersion = 4;

// ln (600): the aura rate's position spans 0.005 to 3 Hz on a logarithmic scale.
constexpr float auraRateLogSpan = 6.3969297f;

// The first parameter child whose id is `id`, compared as text with exact case.
juce::ValueTree findParameterChild (const juce::ValueTree& state, const char* id)
{
    for (const auto& child : state)
        if (child.getProperty (idProperty).toString() == id)
            return child;

    return {};
}

// Rewrites the raw value of one parameter child from an older layout's meaning. `absentValue` stands
// in for a missing value; a non-finite value counts as 0.
template <typename Rule>
void migrateValue (juce::ValueTree& state, const char* id, float absentValue, Rule&& rule)
{
    auto child = findParameterChild (state, id);

    if (! child.isValid())
        return;

    const auto& stored = child.getProperty (valueProperty);
    const auto v = juce::jlimit (0.0f, 1.0f, stored.isVoid() ? absentValue : readFloatValue (stored, 0.0f));
    const auto migrated = rule (v);
    child.setProperty (valueProperty, std::isfinite (migrated) ? juce::jlimit (0.0f, 1.0f, migrated) : 0.0f, nullptr);
}

void migrateParameterValues (juce::ValueTree& state, int version)
{
    if (version < 3)
        migrateValue (state, "engineGain", 0.53f, [] (float v) { return (v + 0.25f) * 0.5f; });

    if (version <= 3)
    {
        migrateValue (state, "glideTime", 0.0f, [] (float v) { return v * 0.4f * 0.5f; });

        for (const auto* id : { "lfo1Rate", "lfo2Rate", "lfo3Rate", "rnd1Rate", "rnd2Rate" })
            migrateValue (state, id, 0.0f, [] (float v) { return logRangeToNormalised (v * 0.495f + 0.005f, 0.005f, 12.0f); });

        migrateValue (state, "auraRate", 0.0f, [] (float v) { return std::log ((v * 0.445f + 0.005f) / 0.005f) / auraRateLogSpan; });
    }
}

// Whether a stored value is a number. Text is read by the framework as far as it looks like one, so "abc"
// would read as 0: it has to be a number and nothing else, and "nan" or "inf" are none.
bool readsAsANumber (const juce::var& stored)
{
    if (! stored.isString())
        return std::isfinite ((double) stored);

    const auto text = stored.toString().trim();
    return text.containsOnly ("0123456789+-.eE") && text.containsAnyOf ("0123456789") && std::isfinite (text.getDoubleValue());
}

// A stored value that is not a number becomes the parameter's default; everything else is written as the
// parameter clamps and snaps it.
void replaceParameterValuesByTheirUsedValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        if (! child.hasProperty (valueProperty))
            continue;

        if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
        {
            const auto stored = child.getProperty (valueProperty);
            const auto number = (double) stored;
            const auto text = stored.toString();
            const auto isPlainNumber = text.isNotEmpty() && text.containsOnly ("0123456789+-.eE");

            // What the parameter will hold: the tree keeps a stored value the parameter already holds, so
            // one outside the range would otherwise be saved again as it came.
            const auto used = readsAsANumber (stored) ? parameter->convertFrom0to1 (parameter->convertTo0to1 ((float) number))
                                                      : parameter->convertFrom0to1 (parameter->getDefaultValue());

            if (used != (float) number || ! isPlainNumber)
                child.setProperty (valueProperty, used, nullptr);
        }
    }
}
} // namespace

//==============================================================================
void HalvaneStrellAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Only the copies need the callback lock, taken together so the tree and the document describe one
    // sound; the XML is written after releasing it, so a host's save does not hold up the audio.
    juce::ValueTree state;
    PresetData document;

    {
        const juce::ScopedLock lock (getCallbackLock());
        state = parameters.copyState();
        state.setProperty (presetIndexProperty, library.current().index, nullptr);
        state.setProperty (presetIsFactoryProperty, library.current().isFactory, nullptr);
        document = captureCurrentPresetData();
    }

    state.setProperty (stateVersionProperty, currentStateVersion, nullptr);
    state.appendChild (halvane::presetDataToValueTree (document), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void HalvaneStrellAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The blob is parsed before taking the callback lock: only the restore itself holds up the audio.
    const auto xml = readStateXml (data, sizeInBytes);

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    const juce::ScopedLock lock (getCallbackLock());

    // Exact case: the framework's hasTagName would also take "parameters".
    if (tree.isValid() && xml->getTagName() == parameters.state.getType().toString())
        restoreFromStateTree (std::move (tree));
}

void HalvaneStrellAudioProcessor::restoreFromStateTree (juce::ValueTree tree)
{
    // States written before the performance mode existed carry only the older CPU saver switch.
    const auto legacyModeCase = ! findParameterChild (tree, "performanceMode").isValid() && findParameterChild (tree, "cpuSaver").isValid();
    const auto legacyMode = readFloatValue (findParameterChild (tree, "cpuSaver").getProperty (valueProperty), 0.0f) >= 0.5f ? 2 : 1;

    migrateParameterValues (tree, readIntValue (tree.getProperty (stateVersionProperty), 0));
    replaceParameterValuesByTheirUsedValues (tree, parameters);

    const auto storedIndex = readIntValue (tree.getProperty (presetIndexProperty), -1);
    const auto document = tree.getChildWithName (documentType);

    auto applyLegacyMode = [&]
    {
        if (legacyModeCase)
            if (auto* mode = parameters.getParameter ("performanceMode"))
                halvane::setParameterNotifyingHost (*mode, mode->convertTo0to1 ((float) legacyMode));
    };

    panicPadVoices();
    library.ensureFactoryPresetsBuilt();

    const auto& userPresets = library.userPresetList();
    const auto factoryCount = library.getNumFactoryPresets();
    const auto inLists = storedIndex >= 0 && storedIndex < factoryCount + (int) userPresets.size();
    auto& current = library.current();

    if (document.isValid())
    {
        const auto storedIsFactory = readBoolValue (tree.getProperty (presetIsFactoryProperty), false);
        currentPad = halvane::valueTreeToPresetData (document);

        // Only the first document is read; a stale second one must not come back on a later restore.
        for (auto child = tree.getChildWithName (documentType); child.isValid(); child = tree.getChildWithName (documentType))
            tree.removeChild (child, nullptr);

        parameters.replaceState (tree);
        applyLegacyMode();
        applyLiveParameterValues (currentPad, liveParameterSources);

        // The user folder's order can differ between machines: a user preset index only stands when
        // the preset there carries the restored name.
        const auto indexStands =
            inLists && (storedIndex < factoryCount || userPresets[(size_t) (storedIndex - factoryCount)].name == currentPad.name);

        current.index = indexStands ? storedIndex : -1;
        current.isFactory = indexStands && storedIsFactory && storedIndex < factoryCount;
    }
    else
    {
        // Older states without a document: start from the stored preset, or from the defaults.
        currentPad = inLists ? getPresetData (storedIndex) : PresetData();

        if (! inLists)
        {
            currentPad.name = "Restored Session";
            currentPad.category = "User";
        }

        parameters.replaceState (tree);
        applyLegacyMode();
        applyLiveParameterValues (currentPad, liveParameterSources);

        current.index = inLists ? storedIndex : -1;
        current.isFactory = tree.hasProperty (presetIsFactoryProperty) ? readBoolValue (tree.getProperty (presetIsFactoryProperty), false)
                                                                             && current.index >= 0 && current.index < factoryCount
                                                                       : inLists && storedIndex < factoryCount;
    }

    makeCurrentPadLive();
}
