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
    using Voice = P::PadVoice;
    static Voice& voice (P& p, int index) { return p.voices[index]; }
    static Voice* voices (P& p) { return p.voices; }
    static void setSampleRate (P& p, double rate) { p.sampleRate = rate; }

    static void handleMidi (P& p, const juce::MidiMessage& m) { p.handleMidiMessage (m); }
    static void startNote (P& p, int note, float velocity) { p.startPadVoice (note, velocity); }
    static void releaseNote (P& p, int note) { p.releasePadVoice (note); }
    static void enforceBudget (P& p) { p.enforcePerformanceVoiceBudget(); }
    static void updatePhaseDelta (P& p, Voice& v, const P::PresetData* pad) { p.updateVoicePhaseDelta (v, pad); }
    static void renderSegment (P& p, juce::AudioBuffer<float>& b) { p.renderPadVoices (b); }
    static float renderOscillator (P& p, Voice& v, const P::PresetData& pad, bool second, float tone, float body, float edge)
    {
        return p.renderHalvaneOscillator (v, pad, second, 0.0f, 0.0f, tone, body, edge);
    }

    static float aura (P& p, Voice& v, const P::PresetData& pad, float amount)
    {
        return p.renderHiddenWavetableAura (v, pad, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, amount);
    }
    static float glow (P& p, Voice& v, const P::PresetData& pad, float amount, float glowAmount)
    {
        return p.renderHiddenHarmonicGlow (v, pad, 0.5f, 0.5f, 0.5f, 0.5f, glowAmount, 0.5f, 0.0f, amount);
    }
    static float airTexture (P& p, Voice& v, const P::PresetData& pad, float amount)
    {
        return p.renderAirTextureLayer (v, pad, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.25f, 0.0f, amount);
    }
    // The renderer's per-segment values; the caller includes "processor/VoiceRendering.h".
    template <typename Segment = P::RenderSegment>
    static Segment segmentValues (const P& p, int numSamples)
    {
        Segment g;
        p.computeRenderSegment (g, numSamples);
        return g;
    }

    // The three layer routines with every argument, to hold the batched layers against them.
    static float auraLayer (P& p, Voice& v, const P::PresetData& pad, float halvane, float drift, float tone, float air,
                            float glow, float motion, float driftMotion, float amount)
    {
        return p.renderHiddenWavetableAura (v, pad, halvane, drift, tone, air, glow, motion, driftMotion, amount);
    }
    static float glowLayer (P& p, Voice& v, const P::PresetData& pad, float halvane, float drift, float tone, float air,
                            float glow, float motion, float driftMotion, float amount)
    {
        return p.renderHiddenHarmonicGlow (v, pad, halvane, drift, tone, air, glow, motion, driftMotion, amount);
    }
    static float airLayer (P& p, Voice& v, const P::PresetData& pad, float halvane, float tone, float air, float glow,
                           float motion, float airSquared, float driftMotion, float amount)
    {
        return p.renderAirTextureLayer (v, pad, halvane, tone, air, glow, motion, airSquared, driftMotion, amount);
    }

    static float ladder (P& p, Voice& v, float x, bool second, int slope) { return p.processHalvaneLadderSample (v, x, second, slope); }
    static float halvaneNoise (P& p, const P::PresetData& pad) { return p.getNextHalvaneNoiseSample (pad); }
    static void updateNoiseFilter (P& p) { p.updateHalvaneNoiseFilter(); }

    static float& pitchBend (P& p) { return p.pitchBendSemitones; }
    static float& modWheel (P& p) { return p.modWheel; }
    static float& aftertouch (P& p) { return p.aftertouch; }
    static bool& sustainPedal (P& p) { return p.sustainPedalDown; }
    static bool& hasLastNote (P& p) { return p.hasLastNote; }
    static double& lastNoteFrequency (P& p) { return p.lastNoteFrequency; }
    static std::uint32_t& whiteNoiseState (P& p) { return p.whiteNoiseState; }
    static std::uint32_t& auxNoiseState (P& p) { return p.auxNoiseState; }
    static float* pinkNoiseState (P& p) { return p.pinkNoiseState; }
    static float& noiseFilterCutoff (P& p) { return p.noiseFilterCutoff; }
    static juce::dsp::StateVariableTPTFilter<float>& noiseFilter (P& p) { return p.noiseFilter; }
    static float& normalisationGain (P& p) { return p.normalisationGain; }
    static float& softClipMix (P& p) { return p.softClipMix; }
    static float& glintLevel (P& p) { return p.glintLevel; }
    static float& glintTarget (P& p) { return p.glintTarget; }
    static double* renderLfoPhase (P& p) { return p.renderLfoPhase; }
    static std::uint32_t guardSubstitutions (const P& p) { return p.voiceGuardSubstitutions; }
    static juce::Reverb::Parameters reverbParameters (const P& p) { return p.reverbParameters; }

    // The matrix state the renderer reads (owned by the modulation code).
    static std::array<float, P::numModulationTargets>& modulationSums (P& p) { return p.modulationSums; }
    static std::array<float, P::numModulationTargets>& modulationSampleSums (P& p) { return p.modulationSampleSums; }
    static double* lfoPhase (P& p) { return p.lfoPhase; }
    static float* lfoValue (P& p) { return p.lfoValue; }
    static P::RandomSourceState* randomSources (P& p) { return p.randomSources; }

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
    static juce::StringArray& presetFavourites (P& p) { return p.presetFavourites; }

    // Generators with the random source and seed given, as the shipped ones use them after drawing them.
    static int& generatedPresetCounter (P& p) { return p.generatedPresetCounter; }
    static P::PresetData evolveWith (P& p, juce::Random& random) { return p.evolvePadPresetWith (random); }
    static P::PresetData inspiredWith (P& p, const juce::String& category, juce::Random& generator, juce::int64 seed)
    {
        return p.createInspiredPresetWith (category, generator, seed);
    }
    static P::PresetData randomPadWith (P& p, juce::Random& generator, juce::int64 seed)
    {
        return p.createRandomPadPresetWith (generator, seed);
    }
};
