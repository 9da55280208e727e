#include "PluginProcessor.h"
#include "PresetMapping.h"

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
