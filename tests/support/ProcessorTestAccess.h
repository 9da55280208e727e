#pragma once

#include "processor/PluginProcessor.h"

// Reaches the processor's private state for tests. The processor befriends this one type;
// each area adds what its tests need.
struct HalvaneProcessorTestAccess
{
    using P = HalvaneStrellAudioProcessor;

    //==========================================================================
    // Shell
    static double sampleRate (const P& p) { return p.sampleRate; }
    static const juce::AudioBuffer<float>& effectScratch (const P& p) { return p.effectScratch; }
    static float outputGainInUse (const P& p) { return p.outputGainInUse; }
    static void applyOutputStage (P& p, juce::AudioBuffer<float>& buffer) { p.applyOutputStage (buffer); }
    static void setGuiOutputActivity (P& p, float value) { p.guiOutputActivity.store (value); }

    //==========================================================================
    // Preset records and mapping
    static P::PresetData& currentPad (P& p) { return p.currentPad; }
    static P::PresetData& audioPad (P& p) { return p.audioPad; }
    static bool& audioPadInitialised (P& p) { return p.audioPadInitialised; }
    static float& engineGainInUse (P& p) { return p.engineGainInUse; }
    static juce::Random& voiceRandom (P& p) { return p.voiceRandom; }
    static const P::LiveParameterSources& liveParameterSources (const P& p) { return p.liveParameterSources; }
    static void applyLiveParameterOverrides (const P& p, P::PresetData& pad) { p.applyLiveParameterOverrides (pad); }
    static void syncCurrentPadFromLiveParameters (P& p) { p.syncCurrentPadFromLiveParameters(); }

    static void setVoiceBusy (P& p, int index, bool active, bool pendingStart)
    {
        p.voices[index].active = active;
        p.voices[index].pendingStart = pendingStart;
    }

    // Preset bookkeeping and lists, to set up the index cases of a restore.
    static int& currentFactoryPresetIndex (P& p) { return p.currentFactoryPresetIndex; }
    static bool& currentPresetIsFactory (P& p) { return p.currentPresetIsFactory; }
    static juce::String& currentPresetName (P& p) { return p.currentPresetName; }
    static juce::String& currentPresetCategory (P& p) { return p.currentPresetCategory; }
    static std::vector<P::PresetData>& factoryPresets (P& p) { return p.factoryPresets; }
    static std::vector<P::PresetData>& userPresets (P& p) { return p.userPresets; }

    //==========================================================================
    // Voice engine

    //==========================================================================
    // Modulation and effects

    //==========================================================================
    // Preset library
    static juce::StringArray& presetFavourites (P& p) { return p.presetFavourites; }
};
