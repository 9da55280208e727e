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

namespace halvane
{
// Temporary: the record's own values until the live mapping lands.
juce::ADSR::Parameters getMappedAdsrParameters (const PresetData& pad, const HalvaneStrellAudioProcessor&)
{
    return { pad.attack, pad.decay, pad.sustain, pad.release };
}
} // namespace halvane
