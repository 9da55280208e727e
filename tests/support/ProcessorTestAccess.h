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

    //==========================================================================
    // Voice engine

    //==========================================================================
    // Modulation and effects

    //==========================================================================
    // Preset library
    static std::vector<P::PresetData>& userPresets (P& p) { return p.userPresets; }
    static juce::StringArray& presetFavourites (P& p) { return p.presetFavourites; }
    static int& currentFactoryPresetIndex (P& p) { return p.currentFactoryPresetIndex; }
};
