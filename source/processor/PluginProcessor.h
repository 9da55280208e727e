#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

class HalvaneStrellAudioProcessor final : public juce::AudioProcessor
{
public:
    static constexpr int numVoices = 32;
    static constexpr int numMatrixSlots = 12;
    static constexpr int numMotionEnvelopes = 4;
    static constexpr int numModulationSources = 12;
    static constexpr int numModulationTargets = 188;
    static constexpr int numParameters = 282;

    //==============================================================================
    // The preset record: one sound in engine units, copied by value everywhere.
    struct PresetData
    {
        juce::String name { "Ethereal Horizons" };
        juce::String category { "All Presets" };
        float halvane = 0.35f;
        float drift = 0.25f;
        float tone = 0.5f;
        float motion = 0.5f;
        float depth = 0.5f;
        float width = 0.5f;
        float space = 0.5f;
        float air = 0.5f;
        float warmth = 0.5f;
        bool chorus = true;
        bool ensemble = false;
        bool dimension = false;
        bool reverb = true;
        bool sparkleGlowEnabled = true;
        int performanceMode = 1;
        float chorusAmount = 0.36f;
        float ensembleAmount = 0.3f;
        float dimensionAmount = 0.26f;
        float reverbAmount = 0.46f;
        float sparkleAmount = 0.14f;
        float glowAmount = 0.2f;
        juce::int64 seed = 1;
        int osc1Wave = 0;
        int osc1Coarse = 0;
        int osc2Wave = 2;
        int osc2Coarse = 0;
        float osc1Fine = 0.0f;
        float osc2Fine = 0.0f;
        float oscMix = 0.52f;
        float osc1Level = 1.0f;
        float osc2Level = 1.0f;
        float osc1Shape = 0.5f;
        float osc2Shape = 0.5f;
        float osc1Drift = 0.35f;
        float osc2Drift = 0.35f;
        float osc1PulseWidth = 0.5f;
        float osc2PulseWidth = 0.5f;
        float osc1PwmDepth = 0.25f;
        float osc2PwmDepth = 0.25f;
        bool osc1PwmEnabled = false;
        bool osc2PwmEnabled = false;
        float engineGain = 0.78f;
        bool softClipEnabled = false;
        float attack = 1.35f;
        float decay = 1.2f;
        float sustain = 0.86f;
        float release = 3.2f;
        float filter1Velocity = 0.0f;
        float envAmpCurve = 0.5f;
        float envAmpVelocity = 0.5f;
        float envGestureAttack = 0.6f;
        float envGestureDecay = 1.2f;
        float envGestureSustain = 0.55f;
        float envGestureRelease = 3.0f;
        float envGestureAmount = 0.0f;
        float envGestureVelocity = 0.5f;
        float envBodyAttack = 0.6f;
        float envBodyDecay = 1.2f;
        float envBodySustain = 0.55f;
        float envBodyRelease = 3.0f;
        float envBodyAmount = 0.0f;
        float envBodyVelocity = 0.5f;
        float envSpectralAttack = 0.6f;
        float envSpectralDecay = 1.2f;
        float envSpectralSustain = 0.55f;
        float envSpectralRelease = 3.0f;
        float envSpectralAmount = 0.0f;
        float envSpectralVelocity = 0.5f;
        float filter1Cutoff = 3200.0f;
        float filter1Resonance = 0.16f;
        float filter1EnvAmount = 0.0f;
        float filter1Drive = 0.24f;
        float filter1KeyTrack = 0.25f;
        bool filter1Enabled = true;
        bool filterEnvEnabled = true;
        int filter1Mode = 0;
        int filter1Model = 0;
        int filter1Slope = 1;
        float filterEnvAttack = 0.6f;
        float filterEnvDecay = 1.2f;
        float filterEnvSustain = 0.55f;
        float filterEnvRelease = 3.0f;
        float filterEnvCurve = 0.5f;
        float filterEnvVelocity = 0.5f;
        bool filter2Enabled = false;
        float filter2Cutoff = 6200.0f;
        float filter2Resonance = 0.1f;
        float filter2Drive = 0.12f;
        float filter2KeyTrack = 0.15f;
        float filter2EnvAmount = 0.0f;
        float filterBalance = 0.5f;
        int filterRouting = 0;
        int filter2Mode = 0;
        int filter2Model = 0;
        int filter2Slope = 0;
        float filterFormantShift = 0.5f;
        float filterStereo = 0.5f;
        bool glideEnabled = true;
        float glideTime = 0.0f;
        float whiteNoiseMix = 0.006f;
        float pinkNoiseMix = 0.014f;
        float noiseColor = 0.5f;
        float noiseFilterCutoff = 9000.0f;
        float windAmount = 0.1f;
        float windColor = 0.5f;
        float windMotion = 0.32f;
        float windWidth = 0.42f;
        float subAmount = 0.24f;
        float subShape = 0.5f;
        float subFocus = 0.46f;
        float subFollow = 0.58f;
        float shimmerAmount = 0.28f;
        float shimmerTune = 0.5f;
        float shimmerColor = 0.58f;
        float shimmerMotion = 0.34f;
        float textureAmount = 0.08f;
        float textureColor = 0.5f;
        float textureMotion = 0.36f;
        float textureStereo = 0.46f;
        int unisonVoices = 4;
        float unisonSpread = 14.0f;
        float unisonPhase = 0.42f;
        bool unisonRandomPhaseEnabled = true;
        float chorusRate = 0.16f;
        float chorusDepth = 0.44f;
        float chorusMix = 0.26f;
        float ensembleRate = 0.11f;
        float ensembleDepth = 0.38f;
        float ensembleSpread = 0.52f;
        float ensembleMix = 0.22f;
        float dimensionRate = 0.07f;
        float dimensionDepth = 0.32f;
        float dimensionSpread = 0.6f;
        float dimensionTone = 0.54f;
        float dimensionMix = 0.2f;
        bool delayEnabled = false;
        int delayType = 0;
        float delayTime = 0.46f;
        float delayFeedback = 0.28f;
        float delayMix = 0.12f;
        int reverbType = 0;
        float reverbSize = 0.78f;
        float reverbDamp = 0.48f;
        float reverbMix = 0.32f;
        bool lfo1Enabled = true;
        float lfo1Rate = 0.08f;
        float lfo1Depth = 0.1f;
        int lfo1Shape = 0;
        float lfo1Phase = 0.0f;
        float lfo1Smooth = 0.18f;
        float lfo1Bend = 0.5f;
        float lfo1Bias = 0.5f;
        bool lfo2Enabled = false;
        float lfo2Rate = 0.1f;
        float lfo2Depth = 0.03f;
        int lfo2Shape = 0;
        float lfo2Phase = 0.25f;
        float lfo2Smooth = 0.22f;
        float lfo2Bend = 0.5f;
        float lfo2Bias = 0.5f;
        bool lfo3Enabled = false;
        float lfo3Rate = 0.035f;
        float lfo3Depth = 0.06f;
        int lfo3Shape = 0;
        float lfo3Phase = 0.5f;
        float lfo3Smooth = 0.3f;
        float lfo3Bend = 0.5f;
        float lfo3Bias = 0.5f;
        bool rnd1Enabled = false;
        float rnd1Rate = 0.12f;
        float rnd1Depth = 0.05f;
        float rnd1Smooth = 0.35f;
        float rnd1Bias = 0.5f;
        bool rnd2Enabled = false;
        float rnd2Rate = 0.08f;
        float rnd2Depth = 0.04f;
        float rnd2Smooth = 0.42f;
        float rnd2Bias = 0.5f;
        int auraCharacter = 0;
        float auraAmount = 0.18f;
        float auraMorph = 0.18f;
        float auraRate = 0.045f;
        float harmonicGlowAmount = 0.12f;
        float harmonicTilt = 0.5f;
        float glowWarmth = 0.56f;
        float glowBloom = 0.32f;
        float glowMix = 0.16f;
        float sparkleColor = 0.62f;
        float sparkleMotion = 0.28f;
        float sparkleMix = 0.12f;
        float filterHarmonicTracking = 0.25f;
        float filterAirDamping = 0.35f;
        float filterLowFocus = 0.42f;
        float filterMotion = 0.0f;
        float airTextureAmount = 0.06f;
        float airTextureColor = 0.44f;
        float airEnvAmount = 0.22f;
        float airEnvRate = 0.26f;
        float auraEnvAmount = 0.18f;
        float auraEnvRate = 0.15f;
        std::array<bool, 4> motionEnvEnabled { { true, true, false, false } };
        std::array<float, 4> motionEnvAttack { { 0.8f, 1.2f, 2.2f, 3.2f } };
        std::array<float, 4> motionEnvDecay { { 1.4f, 2.4f, 3.4f, 4.2f } };
        std::array<float, 4> motionEnvSustain { { 0.65f, 0.58f, 0.48f, 0.42f } };
        std::array<float, 4> motionEnvRelease { { 3.2f, 4.8f, 6.2f, 7.5f } };
        std::array<float, 4> motionEnvCurve { { 0.5f, 0.5f, 0.5f, 0.5f } };
        std::array<float, 4> motionEnvVelocity { { 0.2f, 0.18f, 0.15f, 0.12f } };
        std::array<bool, 12> matrixEnabled { { false, false, false, false, false, false, false, false, false, false, false, false } };
        std::array<int, 12> matrixSource { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
        std::array<int, 12> matrixTarget { { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
        std::array<float, 12> matrixAmount { { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } };
        float internalMotion1 = 0.14f;
        float internalMotion2 = 0.1f;
        float internalMotion3 = 0.12f;
        float slowDriftAmount = 0.1f;
        float voiceVariation = 0.12f;
    };

    //==============================================================================
    // One voice of the engine.
    struct PadVoice
    {
        bool active = false;
        bool pendingStart = false;

        void reset();
        void prepare (double newSampleRate, const juce::dsp::ProcessSpec& monoSpec);
    };

    // Held output of one matrix random source.
    struct RandomSourceState
    {
        float value = 0.0f;
        float step = 0.0f;
    };

    //==============================================================================
    HalvaneStrellAudioProcessor();
    ~HalvaneStrellAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void releaseResources() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Parameter layout, access by id and the matrix name lists.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    void setFloatParameter (const juce::String& id, float value);
    void setBoolParameter (const juce::String& id, bool value);
    void setChoiceParameter (const juce::String& id, int index);
    float getFloatParameter (juce::StringRef id, float fallback) const;
    bool getBoolParameter (juce::StringRef id, bool fallback) const;
    int getChoiceParameter (juce::StringRef id, int fallback) const;

    static juce::StringArray getMatrixSourceNames();
    static juce::StringArray getMatrixTargetNames();
    static juce::String getMatrixSourceName (int index);
    static juce::String getMatrixTargetName (int index);

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    const juce::AudioProcessorValueTreeState& getParameterTree() const noexcept { return parameters; }
    float getGuiOutputActivity() const noexcept { return juce::jlimit (0.0f, 1.0f, guiOutputActivity.load (std::memory_order_relaxed)); }

    //==============================================================================
    // Preset record mapping (preset document, live parameters, apply, capture).
    void applyPresetData (const PresetData& data);

    //==============================================================================
    // Voice engine: voices, notes, renderer, layers, envelopes, engine sync, telemetry.
    void panicPadVoices();
    void syncHalvaneEngineFromPad();

    //==============================================================================
    // Modulation sources and matrix, read-outs, audio-side smoothing, effects.

    // How far the matrix moves the parameter's target this segment, -1..1; 0 for an id that names no target.
    // Lock-free: the editor polls it from its timers.
    float getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept;

    //==============================================================================
    // Preset library and generators.
    void loadPresetFavouritesFromDisk();
    void reloadUserPresetsFromDisk();
    void loadFactoryPreset (int index);
    void ensureFactoryPresetsBuilt() const;
    PresetData getPresetData (int index) const;

    int getCurrentPresetIndex() const noexcept { return currentPresetIndex; }
    bool isCurrentPresetFactory() const noexcept { return currentPresetIsFactory; }
    juce::String getCurrentPresetName() const { return currentPresetName; }
    juce::String getCurrentPresetCategory() const { return currentPresetCategory; }

private:
    //==============================================================================
    // Audio block.
    void syncCurrentPadFromLiveParameters();
    void updateModulationTelemetry (int numSamples);
    void renderPadVoices (juce::AudioBuffer<float>& buffer);
    void handleMidiMessage (const juce::MidiMessage& message);
    void processPadEffects (juce::AudioBuffer<float>& buffer);
    void applyOutputStage (juce::AudioBuffer<float>& buffer);
    void resetGlints() noexcept;
    void resetModulationState() noexcept;

    //==============================================================================
    // Private: preset record mapping.

    //==============================================================================
    // Private: voice engine.

    //==============================================================================
    // Private: modulation and effects.

    //==============================================================================
    // Private: preset library.

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    int generatedPresetCounter = 1;
    int currentPresetIndex = -1;
    bool currentPresetIsFactory = true;
    juce::String currentPresetName { "Ethereal Horizons" };
    juce::String currentPresetCategory { "All Presets" };
    double sampleRate = 44100.0;

    PresetData currentPad;
    PresetData audioPad;
    bool audioPadInitialised = false;

    // The bank is computed lazily by const accessors, hence mutable.
    mutable std::vector<PresetData> factoryPresets;
    std::vector<PresetData> userPresets;
    juce::StringArray presetFavourites;

    PadVoice voices[numVoices];
    juce::Random voiceRandom;

    float engineGainInUse = 0.78f;
    float normalisationGain = 1.0f;
    float outputGainInUse = 1.0f;
    float softClipMix = 1.0f;

    float chorusAmountSmoothed = 0.0f, ensembleAmountSmoothed = 0.0f, dimensionAmountSmoothed = 0.0f, reverbAmountSmoothed = 0.0f;
    float chorusRateSmoothed = 0.11f, chorusDepthSmoothed = 0.22f, chorusCentreDelaySmoothed = 7.0f, chorusFeedbackSmoothed = 0.06f;
    float modulationWetSmoothed = 0.0f, delayMixSmoothed = 0.0f;
    float delayTimeSmoothed = 22050.0f, delayFeedbackSmoothed = 0.2f;
    float reverbWetSmoothed = 0.0f, reverbSizeSmoothed = 0.55f, reverbDampingSmoothed = 0.45f, reverbWidthSmoothed = 0.8f;

    juce::dsp::Chorus<float> chorusEffect;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLineLeft { 384000 };
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLineRight { 384000 };
    juce::dsp::StateVariableTPTFilter<float> noiseFilter;
    float noiseFilterCutoff = 9000.0f;
    juce::Reverb reverbEffect;
    juce::Reverb::Parameters reverbParameters;
    juce::AudioBuffer<float> effectScratch;

    double renderLfoPhase[3] {};
    float renderLfoValue[3] {};
    double driftPhase = 0.0;
    double glintPhase = 0.0, glintIncrement = 0.0;
    float glintLevel = 0.0f, glintTarget = 0.0f, glintNoise = 0.0f;
    int glintCountdown = 0;
    std::uint32_t whiteNoiseState = 0x2468ACE1u;
    std::uint32_t auxNoiseState = 0x13579BDFu;
    std::uint32_t renderRandomState = 0x9E3779B9u;
    float modWheel = 0.0f, aftertouch = 0.0f, pitchBendSemitones = 0.0f;
    bool sustainPedalDown = false;
    double lastNoteFrequency = 440.0;
    bool hasLastNote = false;
    double renderRandomPhase[2] {};
    float renderRandomValue[2] {}, renderRandomStep[2] {};

    std::array<float, numModulationTargets> modulationRawSums {}, modulationSums {}, modulationSampleSums {};
    int activeModulationTargets[numModulationTargets] {};
    int activeModulationTargetCount = 0;
    // Read by the editor without the callback lock.
    std::atomic<float> modulationLedAmounts[numModulationTargets] {};
    std::array<float, numModulationTargets> effectModulationSums {};
    // Read by the editor without the callback lock.
    std::atomic<float> guiOutputActivity { 0.0f };
    double lfoPhase[3] {};
    float lfoValue[3] {};
    double randomPhase[2] {};
    RandomSourceState randomSources[2] {};
    std::uint32_t modulationRandomState = 0x51F15EEDu;
    float pinkNoiseState[3] {};

    // Not part of the record of state above: cached lookups and the size the host announced.
    std::atomic<float>* outputParameterValue = nullptr;
    int preparedBlockSize = 0;

    //==============================================================================
    // Further members: preset record mapping.

    //==============================================================================
    // Further members: voice engine.

    //==============================================================================
    // Further members: modulation and effects.

    //==============================================================================
    // Further members: preset library.

    friend struct HalvaneProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStrellAudioProcessor)
};
