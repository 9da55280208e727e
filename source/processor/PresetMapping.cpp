#include "PluginProcessor.h"
#include "PresetMapping.h"
#include "EngineInternals.h"

// Temporary: the record mapping lands with the preset document work.
void HalvaneStrellAudioProcessor::syncCurrentPadFromLiveParameters()
{
}

void HalvaneStrellAudioProcessor::applyPresetData (const PresetData& data)
{
    const juce::ScopedLock lock (getCallbackLock());

    panicPadVoices();
    currentPad = data;
    audioPad = data;
    audioPadInitialised = false;
    syncHalvaneEngineFromPad();
}

// Temporary: name, category and seed only, until the preset document lands.
HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::captureCurrentPresetData() const
{
    const juce::ScopedLock lock (getCallbackLock());
    auto data = currentPad;
    data.name = currentPresetName.isNotEmpty() ? currentPresetName : currentPad.name;
    data.category = currentPresetCategory.isNotEmpty() ? currentPresetCategory : currentPad.category;
    return data;
}

juce::ValueTree HalvaneStrellAudioProcessor::presetDataToValueTree (const PresetData& data) const
{
    juce::ValueTree tree ("HALVANE_STRELL_PRESET");
    tree.setProperty ("name", data.name, nullptr);
    tree.setProperty ("category", data.category, nullptr);
    tree.setProperty ("seed", juce::String (data.seed), nullptr);
    return tree;
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::valueTreeToPresetData (const juce::ValueTree& tree) const
{
    PresetData data;
    data.name = tree.getProperty ("name", data.name).toString();
    data.category = tree.getProperty ("category", "User").toString();
    data.seed = tree.getProperty ("seed", juce::String (data.seed)).toString().getLargeIntValue();
    return data;
}

namespace halvane
{
// Temporary: the record's own values until the live mapping lands.
juce::ADSR::Parameters getMappedAdsrParameters (const PresetData& pad, const HalvaneStrellAudioProcessor&)
{
    return { pad.attack, pad.decay, pad.sustain, pad.release };
}
} // namespace halvane
