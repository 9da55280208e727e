#pragma once

#include "processor/PluginProcessor.h"

#include <vector>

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
    using Sums = std::array<float, P::numModulationTargets>;

    static void updateModulationTelemetry (P& p, int numSamples) { p.updateModulationTelemetry (numSamples); }
    static void processPadEffects (P& p, juce::AudioBuffer<float>& buffer) { p.processPadEffects (buffer); }
    static void changeSampleRate (P& p, double rate) { p.sampleRate = rate; }
    static int preparedBlockSize (const P& p) { return p.preparedBlockSize; }

    static void setVoiceActive (P& p, int index, bool active) { p.voices[index].active = active; }
    static void setVoicePendingStart (P& p, int index, bool pending) { p.voices[index].pendingStart = pending; }
    static void setModWheel (P& p, float value) { p.modWheel = value; }
    static void setAftertouch (P& p, float value) { p.aftertouch = value; }

    static Sums& rawSums (P& p) { return p.modulationRawSums; }
    static Sums& sumsForVoices (P& p) { return p.modulationSums; }
    static Sums& sumsPerSample (P& p) { return p.modulationSampleSums; }
    static Sums& sumsForEffects (P& p) { return p.effectModulationSums; }
    static std::vector<int> activeModulationTargets (const P& p)
    {
        return { p.activeModulationTargets, p.activeModulationTargets + p.activeModulationTargetCount };
    }
    static float ledAmount (const P& p, int target) { return p.modulationLedAmounts[target].load(); }
    static void setLedAmount (P& p, int target, float value) { p.modulationLedAmounts[target].store (value); }

    static double& lfoPhase (P& p, int n) { return p.lfoPhase[n]; }
    static float& lfoValue (P& p, int n) { return p.lfoValue[n]; }
    static double& randomPhase (P& p, int n) { return p.randomPhase[n]; }
    static P::RandomSourceState& randomSource (P& p, int n) { return p.randomSources[n]; }
    static std::uint32_t& modulationRandomState (P& p) { return p.modulationRandomState; }

    struct EffectState
    {
        float chorusAmount, ensembleAmount, dimensionAmount, reverbAmount;
        float chorusRate, chorusDepth, chorusCentreDelay, chorusFeedback;
        float modulationWet, delayMix, delayTime, delayFeedback;
        float reverbWet, reverbSize, reverbDamping, reverbWidth;
    };

    static EffectState effectState (const P& p)
    {
        return { p.chorusAmountSmoothed, p.ensembleAmountSmoothed, p.dimensionAmountSmoothed, p.reverbAmountSmoothed,
                 p.chorusRateSmoothed, p.chorusDepthSmoothed, p.chorusCentreDelaySmoothed, p.chorusFeedbackSmoothed,
                 p.modulationWetSmoothed, p.delayMixSmoothed, p.delayTimeSmoothed, p.delayFeedbackSmoothed,
                 p.reverbWetSmoothed, p.reverbSizeSmoothed, p.reverbDampingSmoothed, p.reverbWidthSmoothed };
    }

    static float leftDelay (const P& p) { return p.delayLineLeft.getDelay(); }
    static float rightDelay (const P& p) { return p.delayLineRight.getDelay(); }

    //==========================================================================
    // Preset library
};
