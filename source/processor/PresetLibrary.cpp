#include "PluginProcessor.h"

// Temporary stand-in: the factory bank is empty and no user folder is read yet.
void HalvaneStrellAudioProcessor::loadPresetFavouritesFromDisk()
{
    presetFavourites.clear();
}

void HalvaneStrellAudioProcessor::reloadUserPresetsFromDisk()
{
    userPresets.clear();
}

void HalvaneStrellAudioProcessor::ensureFactoryPresetsBuilt() const
{
}

void HalvaneStrellAudioProcessor::loadFactoryPreset (int index)
{
    ensureFactoryPresetsBuilt();

    const auto factoryCount = (int) factoryPresets.size();
    const auto total = factoryCount + (int) userPresets.size();

    if (index < 0 || index >= total)
        return;

    const juce::ScopedLock lock (getCallbackLock());

    applyPresetData (index < factoryCount ? factoryPresets[(size_t) index]
                                          : userPresets[(size_t) (index - factoryCount)]);
    currentPresetIndex = index;
    currentPresetIsFactory = index < factoryCount;
    currentPresetName = currentPad.name;
    currentPresetCategory = currentPad.category;
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::getPresetData (int index) const
{
    ensureFactoryPresetsBuilt();

    const auto factoryCount = (int) factoryPresets.size();

    if (index >= 0 && index < factoryCount)
        return factoryPresets[(size_t) index];

    if (index >= factoryCount && index < factoryCount + (int) userPresets.size())
        return userPresets[(size_t) (index - factoryCount)];

    return currentPad;
}
