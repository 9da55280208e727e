#pragma once

#include "processor/PluginProcessor.h"
#include "processor/engine/VoiceLayers.h"
#include "processor/engine/VoiceRendering.h"

#include <vector>

// Reaches the processor's private state for tests. The processor befriends this one type;
// each area adds what its tests need.
struct HalvaneProcessorTestAccess
{
    using P = HalvaneStrellAudioProcessor;

    static halvane::SynthEngine& engine (P& p) { return p.engine; }
    static halvane::VoiceEngine& voiceEngine (P& p) { return p.engine.voices(); }
    static halvane::ModulationMatrix& matrix (P& p) { return p.engine.matrix(); }
    static halvane::EffectsChain& effects (P& p) { return p.engine.effects(); }
    static halvane::PresetLibrary& library (P& p) { return p.library; }

    //==========================================================================
    // Shell
    static double sampleRate (const P& p) { return p.sampleRate; }
    static const juce::AudioBuffer<float>& effectScratch (const P& p) { return p.engine.effects().getScratchBuffer(); }
    static float outputGainInUse (const P& p) { return p.outputStage.getGainInUse(); }
    static void applyOutputStage (P& p, juce::AudioBuffer<float>& buffer) { p.outputStage.process (buffer, p.outputParameterValue, p.sampleRate); }
    static void setGuiOutputActivity (P& p, float value) { p.outputStage.setActivity (value); }

    //==========================================================================
    // Preset records and mapping
    static P::PresetData& currentPad (P& p) { return p.currentPad; }
    static P::PresetData& audioPad (P& p) { return p.engine.voices().audioSidePreset(); }
    struct InitialisedFlag
    {
        halvane::VoiceEngine& v;
        InitialisedFlag& operator= (bool b) { v.setAudioSidePresetInitialised (b); return *this; }
        operator bool() const { return v.isAudioSidePresetInitialised(); }
    };
    static InitialisedFlag audioPadInitialised (P& p) { return { p.engine.voices() }; }
    static float& engineGainInUse (P& p) { return p.engine.voices().renderer().engineGainInUse; }
    static juce::Random& voiceRandom (P& p) { return p.engine.voices().getVoiceRandom(); }
    static const P::LiveParameterSources& liveParameterSources (const P& p) { return p.liveParameterSources; }
    static void applyLiveParameterOverrides (const P& p, P::PresetData& pad) { halvane::applyLiveParameterValues (pad, p.liveParameterSources); }
    static void syncCurrentPadFromLiveParameters (P& p) { p.syncCurrentPadFromLiveParameters(); }

    static void setVoiceBusy (P& p, int index, bool active, bool pendingStart)
    {
        p.engine.voices().voice (index).active = active;
        p.engine.voices().voice (index).pendingStart = pendingStart;
    }

    // Preset bookkeeping and lists, to set up the index cases of a restore.
    static int& currentFactoryPresetIndex (P& p) { return p.library.current().index; }
    static bool& currentPresetIsFactory (P& p) { return p.library.current().isFactory; }
    static juce::String& currentPresetName (P& p) { return p.library.current().name; }
    static juce::String& currentPresetCategory (P& p) { return p.library.current().category; }
    static std::vector<P::PresetData>& factoryPresets (P& p) { p.library.ensureFactoryPresetsBuilt(); return p.library.factoryPresetList(); }
    static std::vector<P::PresetData>& userPresets (P& p) { return p.library.userPresetList(); }

    //==========================================================================
    // Voice engine
    using Voice = P::PadVoice;
    static Voice& voice (P& p, int index) { return p.engine.voices().voice (index); }
    static Voice* voices (P& p) { return &p.engine.voices().voice (0); }
    static void setSampleRate (P& p, double rate) { p.sampleRate = rate; p.engine.setSampleRate (rate); }

    static void handleMidi (P& p, const juce::MidiMessage& m) { p.engine.handleMidiMessage (m, p.currentPad); }
    static void startNote (P& p, int note, float velocity) { p.engine.voices().startPadVoice (note, velocity, p.currentPad, p.engine.matrix().getVoiceSums()); }
    static void releaseNote (P& p, int note) { p.engine.voices().releasePadVoice (note); }
    static void enforceBudget (P& p) { p.engine.voices().enforcePerformanceVoiceBudget (p.currentPad.performanceMode); }
    static void updatePhaseDelta (P& p, Voice& v, const P::PresetData* pad) { p.engine.voices().updateVoicePhaseDelta (v, pad != nullptr ? *pad : p.currentPad); }
    static void renderSegment (P& p, juce::AudioBuffer<float>& b) { p.engine.voices().renderPadVoices (b, p.currentPad, p.engine.matrix()); }
    static float renderOscillator (P&, Voice& v, const P::PresetData& pad, bool second, float tone, float body, float edge)
    {
        return halvane::renderHalvaneOscillator (v, pad, second, 0.0f, 0.0f, tone, body, edge);
    }

    static float aura (P& p, Voice& v, const P::PresetData& pad, float amount)
    {
        return halvane::renderHiddenWavetableAura (v, pad, p.engine.voices().getSampleRate(), 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.0f, amount);
    }
    static float glow (P& p, Voice& v, const P::PresetData& pad, float amount, float glowAmount)
    {
        return halvane::renderHiddenHarmonicGlow (v, pad, p.engine.voices().getSampleRate(), 0.5f, 0.5f, 0.5f, 0.5f, glowAmount, 0.5f, 0.0f, amount);
    }
    static float airTexture (P&, Voice& v, const P::PresetData& pad, float amount)
    {
        return halvane::renderAirTextureLayer (v, pad, 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.25f, 0.0f, amount);
    }
    // The renderer's per-segment values.
    template <typename Segment = halvane::RenderSegment>
    static Segment segmentValues (P& p, int)
    {
        Segment g;
        auto& m = p.engine.matrix();
        halvane::computeRenderSegment (g, p.engine.voices().audioSidePreset(), m.getVoiceSums(), m.getSampleSums(), m.getRawSums(),
                                       p.engine.voices().getSampleRate());
        return g;
    }

    // The three layer routines with every argument, to hold the batched layers against them.
    static float auraLayer (P& p, Voice& v, const P::PresetData& pad, float halvane, float drift, float tone, float air,
                            float glow, float motion, float driftMotion, float amount)
    {
        return halvane::renderHiddenWavetableAura (v, pad, p.engine.voices().getSampleRate(), halvane, drift, tone, air, glow, motion, driftMotion, amount);
    }
    static float glowLayer (P& p, Voice& v, const P::PresetData& pad, float halvane, float drift, float tone, float air,
                            float glow, float motion, float driftMotion, float amount)
    {
        return halvane::renderHiddenHarmonicGlow (v, pad, p.engine.voices().getSampleRate(), halvane, drift, tone, air, glow, motion, driftMotion, amount);
    }
    static float airLayer (P&, Voice& v, const P::PresetData& pad, float halvane, float tone, float air, float glow,
                           float motion, float airSquared, float driftMotion, float amount)
    {
        return halvane::renderAirTextureLayer (v, pad, halvane, tone, air, glow, motion, airSquared, driftMotion, amount);
    }

    static float ladder (P&, Voice& v, float x, bool second, int slope) { return halvane::processHalvaneLadderSample (v, x, second, slope); }
    static float halvaneNoise (P& p, const P::PresetData& pad) { return p.engine.voices().noise().getNextHalvaneNoiseSample (pad); }
    static void updateNoiseFilter (P& p) { p.engine.voices().noise().updateHalvaneNoiseFilter (p.currentPad, p.engine.voices().getSampleRate()); }

    static float& pitchBend (P& p) { return p.engine.voices().controllers().pitchBendSemitones; }
    static float& modWheel (P& p) { return p.engine.voices().controllers().modWheel; }
    static float& aftertouch (P& p) { return p.engine.voices().controllers().aftertouch; }
    static bool& sustainPedal (P& p) { return p.engine.voices().controllers().sustainPedalDown; }
    static bool& hasLastNote (P& p) { return p.engine.voices().controllers().hasLastNote; }
    static double& lastNoteFrequency (P& p) { return p.engine.voices().controllers().lastNoteFrequency; }
    static std::uint32_t& whiteNoiseState (P& p) { return p.engine.voices().noise().whiteNoiseState; }
    static std::uint32_t& auxNoiseState (P& p) { return p.engine.voices().renderer().auxNoiseState; }
    static float* pinkNoiseState (P& p) { return p.engine.voices().noise().pinkNoiseState; }
    static float& noiseFilterCutoff (P& p) { return p.engine.voices().noise().noiseFilterCutoff; }
    static juce::dsp::StateVariableTPTFilter<float>& noiseFilter (P& p) { return p.engine.voices().noise().noiseFilter; }
    static float& normalisationGain (P& p) { return p.engine.voices().renderer().normalisationGain; }
    static float& softClipMix (P& p) { return p.engine.voices().renderer().softClipMix; }
    static float& glintLevel (P& p) { return p.engine.voices().renderer().glintLevel; }
    static float& glintTarget (P& p) { return p.engine.voices().renderer().glintTarget; }
    static double* renderLfoPhase (P& p) { return p.engine.voices().renderer().renderLfoPhase; }
    static std::uint32_t guardSubstitutions (P& p) { return p.engine.voices().renderer().voiceGuardSubstitutions; }
    static juce::Reverb::Parameters reverbParameters (P& p) { return p.engine.effects().getReverbParameters(); }

    // The matrix state the renderer reads (owned by the modulation code).
    static std::array<float, P::numModulationTargets>& modulationSums (P& p) { return p.engine.matrix().state().voices; }
    static std::array<float, P::numModulationTargets>& modulationSampleSums (P& p) { return p.engine.matrix().state().samples; }
    static double* lfoPhase (P& p) { return p.engine.matrix().sources().lfoPhase; }
    static float* lfoValue (P& p) { return p.engine.matrix().sources().lfoValue; }
    static P::RandomSourceState* randomSources (P& p) { return p.engine.matrix().sources().randomSources; }

    //==========================================================================
    // Modulation and effects
    using Sums = std::array<float, P::numModulationTargets>;

    static void updateModulationTelemetry (P& p, int numSamples)
    {
        const auto& c = p.engine.voices().controllers();
        p.engine.matrix().updateModulationTelemetry (p.currentPad, c.modWheel, c.aftertouch, p.engine.voices().anyVoiceBusy(), numSamples, p.engine.getSampleRate());
    }
    static void processPadEffects (P& p, juce::AudioBuffer<float>& buffer) { p.engine.effects().processPadEffects (buffer, p.currentPad, p.engine.matrix().getEffectSums()); }
    static void changeSampleRate (P& p, double rate) { setSampleRate (p, rate); }
    static int preparedBlockSize (const P& p) { return p.engine.effects().getPreparedBlockSize(); }

    static void setVoiceActive (P& p, int index, bool active) { p.engine.voices().voice (index).active = active; }
    static void setVoicePendingStart (P& p, int index, bool pending) { p.engine.voices().voice (index).pendingStart = pending; }
    static void setModWheel (P& p, float value) { p.engine.voices().controllers().modWheel = value; }
    static void setAftertouch (P& p, float value) { p.engine.voices().controllers().aftertouch = value; }

    static Sums& rawSums (P& p) { return p.engine.matrix().state().raw; }
    static Sums& sumsForVoices (P& p) { return p.engine.matrix().state().voices; }
    static Sums& sumsPerSample (P& p) { return p.engine.matrix().state().samples; }
    static Sums& sumsForEffects (P& p) { return p.engine.matrix().state().effects; }
    static std::vector<int> activeModulationTargets (P& p)
    {
        const auto& s = p.engine.matrix().state();
        return { s.activeTargets, s.activeTargets + s.numActiveTargets };
    }
    static float ledAmount (P& p, int target) { return p.engine.matrix().state().ledAmounts[target].load(); }
    static void setLedAmount (P& p, int target, float value) { p.engine.matrix().state().ledAmounts[target].store (value); }

    static double& lfoPhase (P& p, int n) { return p.engine.matrix().sources().lfoPhase[n]; }
    static float& lfoValue (P& p, int n) { return p.engine.matrix().sources().lfoValue[n]; }
    static double& randomPhase (P& p, int n) { return p.engine.matrix().sources().randomPhase[n]; }
    static P::RandomSourceState& randomSource (P& p, int n) { return p.engine.matrix().sources().randomSources[n]; }
    static std::uint32_t& modulationRandomState (P& p) { return p.engine.matrix().sources().modulationRandomState; }

    struct EffectState
    {
        float chorusAmount, ensembleAmount, dimensionAmount, reverbAmount;
        float chorusRate, chorusDepth, chorusCentreDelay, chorusFeedback;
        float modulationWet, delayMix, delayTime, delayFeedback;
        float reverbWet, reverbSize, reverbDamping, reverbWidth;
    };

    static EffectState effectState (P& p)
    {
        const auto& s = p.engine.effects().getSmoothedState();
        return { s.chorusAmountSmoothed, s.ensembleAmountSmoothed, s.dimensionAmountSmoothed, s.reverbAmountSmoothed,
                 s.chorusRateSmoothed, s.chorusDepthSmoothed, s.chorusCentreDelaySmoothed, s.chorusFeedbackSmoothed,
                 s.modulationWetSmoothed, s.delayMixSmoothed, s.delayTimeSmoothed, s.delayFeedbackSmoothed,
                 s.reverbWetSmoothed, s.reverbSizeSmoothed, s.reverbDampingSmoothed, s.reverbWidthSmoothed };
    }

    static float leftDelay (P& p) { return p.engine.effects().getLeftDelay(); }
    static float rightDelay (P& p) { return p.engine.effects().getRightDelay(); }

    //==========================================================================
    // Preset library
    static juce::StringArray& presetFavourites (P& p) { return p.library.favouriteList(); }

    // Generators with the random source and seed given, as the shipped ones use them after drawing them.
    static int& generatedPresetCounter (P& p) { return p.library.generatedPresetCounter(); }
    static P::PresetData evolveWith (P& p, juce::Random& random) { return p.library.evolvePreset (p.captureCurrentPresetData(), random); }
    static P::PresetData inspiredWith (P& p, const juce::String& category, juce::Random& generator, juce::int64 seed)
    {
        return p.library.createInspiredPresetWith (category, generator, seed);
    }
    static P::PresetData randomPadWith (P& p, juce::Random& generator, juce::int64 seed)
    {
        return p.library.createRandomPadPresetWith (generator, seed);
    }
};
