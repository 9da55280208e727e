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
    // One voice of the engine: plain per-note data that the note handler, the renderer, the engine sync and
    // the telemetry read and write directly. Never allocated or freed while the plug-in runs.
    struct PadVoice
    {
        int note = -1;
        float velocity = 0.0f;
        bool active = false;
        bool released = false;
        bool gate = false;
        bool keyHeld = false;
        float ampLevel = 0.0f;
        double age = 0.0;
        double releaseAge = 0.0;
        double currentFrequency = 440.0;
        double targetFrequency = 440.0;
        double auraPhaseA = 0.0;
        double glowPhase = 0.0;
        double shimmerPhase = 0.0;
        double subPhase = 0.0;
        double auraPhaseB = 0.0;
        double auraMotionPhase = 0.0;
        double osc1Phases[16] {};
        double osc1PhaseDeltas[16] {};
        double osc2Phases[16] {};
        double osc2PhaseDeltas[16] {};
        std::uint32_t noiseState = 1;
        double windPhase = 0.0;
        float windNoise = 0.0f;
        float textureNoise = 0.0f;
        float airFilterState[2] {};
        float phaseOffset = 0.0f;
        float osc1PulseWidth = 0.5f;
        float osc2PulseWidth = 0.5f;
        float filter1Cutoff = 2000.0f;
        float filter1Resonance = 0.7f;
        float filter2Cutoff = 6200.0f;
        float filter2Resonance = 0.1f;
        float filter1Mix = 1.0f;
        float filter2Mix = 0.0f;
        float filter1LastCutoff = -1.0f;
        float filter1LastResonance = -1.0f;
        float filter2LastCutoff = -1.0f;
        float filter2LastResonance = -1.0f;
        float filterEnvMix = 1.0f;
        float filterEnvLevel = 0.0f;
        float driftCurrent = 0.0f;
        float driftTarget = 0.0f;
        float detuneCents = 0.0f;
        float pitchDrift = 0.0f;
        float cutoffOffset = 0.0f;
        float attackScale = 1.0f;
        float releaseScale = 1.0f;
        float auraOffset = 0.0f;
        float motionRateOffset = 0.0f;
        float airEnvelope = 0.0f;
        float auraEnvelope = 0.0f;
        float fadeGain = 0.0f;
        float fadeTarget = 0.0f;
        float smoothedGain = 0.0f;
        bool pendingStart = false;
        int pendingNote = -1;
        float pendingVelocity = 0.0f;
        double pendingFrequency = 440.0;
        bool fastRelease = false;
        int fadeSamplesRemaining = 0;
        int fadeSamplesTotal = 0;
        float dcInput = 0.0f;
        float dcOutput = 0.0f;
        float lastSourceSample = 0.0f;
        float lastFilteredSample = 0.0f;
        bool hasLastSourceSample = false;
        bool hasLastFilteredSample = false;
        float ladder1Stages[4] {};
        float ladder1Coefficient = 0.1f;
        float ladder1Feedback = 0.0f;
        float ladder2Stages[4] {};
        float ladder2Coefficient = 0.1f;
        float ladder2Feedback = 0.0f;
        juce::ADSR ampEnvelope;
        juce::ADSR::Parameters ampEnvelopeSettings;
        juce::ADSR filterEnvelope;
        juce::ADSR::Parameters filterEnvelopeSettings;
        bool filterEnvActive = false;
        juce::ADSR gestureEnvelope;
        juce::ADSR bodyEnvelope;
        juce::ADSR spectralEnvelope;
        bool gestureActive = false;
        bool bodyActive = false;
        bool spectralActive = false;
        juce::ADSR::Parameters gestureEnvelopeSettings;
        juce::ADSR::Parameters bodyEnvelopeSettings;
        juce::ADSR::Parameters spectralEnvelopeSettings;
        float gestureLevel = 0.0f;
        float bodyLevel = 0.0f;
        float spectralLevel = 0.0f;
        juce::ADSR motionEnvelopes[4];
        juce::ADSR::Parameters motionEnvelopeSettings[4];
        float motionLevels[4] {};
        juce::dsp::StateVariableTPTFilter<float> filter1StageA;
        juce::dsp::StateVariableTPTFilter<float> filter1StageB;
        juce::dsp::StateVariableTPTFilter<float> filter2StageA;
        juce::dsp::StateVariableTPTFilter<float> filter2StageB;

        // Back to the free state: every field above to its initial value, envelopes idle, filters cleared.
        // The settings records are kept.
        void reset() noexcept;
        // Reset, then the envelopes' sample rate and the filters' buffers (message thread only).
        void prepare (double newSampleRate, const juce::dsp::ProcessSpec& monoSpec);
        void start (int newNote, float newVelocity, double voiceSampleRate, juce::Random& random, const PresetData& preset) noexcept;
        // A starting note's filter types, pulse widths, cutoffs, resonances and filter mixes.
        void takeFilterSettings (const PresetData& preset) noexcept;
        void release() noexcept;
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
    static constexpr int numPresetDocumentKeys = 282;

    // Where the per-block read finds each raw parameter value: one entry per preset document key
    // (null where no parameter feeds that key), resolved once so the audio thread never looks ids up.
    struct LiveParameterSources
    {
        std::array<const std::atomic<float>*, numPresetDocumentKeys> fields {};
        const std::atomic<float>* performanceMode = nullptr;
        const std::atomic<float>* cpuSaver = nullptr;
    };

    juce::ValueTree presetDataToValueTree (const PresetData& preset) const;
    PresetData valueTreeToPresetData (const juce::ValueTree& tree) const;

    void applyPresetData (const PresetData& data);
    PresetData captureCurrentPresetData() const;
    PresetData captureEffectivePresetDataForDisplay() const;

    //==============================================================================
    // Voice engine: voices, notes, renderer, layers, envelopes, engine sync, telemetry.

    // Stage numbers of the telemetry: 0 not running, 1 attack, 2 decay, 3 sustain, 4 release.
    // Envelope index of `stage` and `progress`: 0 amplitude, 1 gesture, 2 body, 3 spectral, 4 filter.
    struct VoiceEnvelopeTelemetry
    {
        bool active = false;
        bool gate = false;
        bool released = false;
        int note = -1;
        float age = 0.0f;
        float releaseAge = 0.0f;
        float ampLevel = 0.0f;
        float gestureLevel = 0.0f;
        float bodyLevel = 0.0f;
        float spectralLevel = 0.0f;
        float filterEnvLevel = 0.0f;
        float filter1Cutoff = 0.0f;
        float filter1Resonance = 0.0f;
        float filter2Cutoff = 0.0f;
        float filter2Resonance = 0.0f;
        int stage[5] {};
        float progress[5] {};
        float velocity = 0.0f;
        float driftCurrent = 0.0f;
    };

    // The sounding voices packed into the first entries, in voice order; unused entries are empty.
    struct EnvelopeTelemetrySnapshot
    {
        VoiceEnvelopeTelemetry voices[numVoices];
    };

    // LFO 1-3 then Random 1-2 where an array has five entries.
    struct LfoPhaseSnapshot
    {
        float phase[3] {};
        float lfoValue[3] {};
        float randomValue[2] {};
        float effectiveDepth[5] {};
        bool active[5] {};
    };

    struct MotionEnvelopeSnapshot
    {
        float level[4] {};
        int stage[4] {};
        float progress[4] {};
    };

    // Silences every voice and resets the engine state that follows them. Takes no lock: callers on the
    // message thread hold the callback lock (or use triggerPanic).
    void panicPadVoices() noexcept;
    // The editor's panic: panicPadVoices under the callback lock.
    void triggerPanic();
    // Pushes the edited preset into the engine objects (chorus, reverb, noise filter, voice envelopes and
    // filters). Takes no lock; callers hold it or run before processing starts.
    void syncHalvaneEngineFromPad();

    // Copies taken under the callback lock for the editor.
    EnvelopeTelemetrySnapshot getEnvelopeTelemetrySnapshot() const;
    LfoPhaseSnapshot getLfoPhaseSnapshot() const;
    MotionEnvelopeSnapshot getMotionEnvelopeSnapshot() const;

    //==============================================================================
    // Modulation sources and matrix, read-outs, audio-side smoothing, effects.

    // How far the matrix moves the parameter's target this segment, -1..1; 0 for an id that names no target.
    // Lock-free: the editor polls it from its timers.
    float getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept;

    //==============================================================================
    // Preset library and generators. One index space: factory presets first, user presets after
    // them, -1 for none. Message thread only; the audio thread never touches the library.
    void ensureFactoryPresetsBuilt() const;
    int getNumFactoryPresets() const;          // factory and user presets together
    int getBuiltInFactoryPresetCount() const;  // factory presets only
    int getCurrentFactoryPresetIndex() const;
    juce::String getCurrentPresetName() const;
    juce::String getCurrentPresetCategory() const;
    bool isCurrentPresetFactory() const;
    // A copy of the stored preset, or the live state for an index that names none.
    PresetData getPresetData (int index) const;
    void loadFactoryPreset (int index);        // factory or user index; others are ignored
    void loadNextFactoryPreset (int step);

    juce::StringArray getFactoryCategories() const;
    juce::StringArray getFactoryPresetNames (const juce::String& category) const;
    int findFactoryPresetIndex (const juce::String& category, const juce::String& name) const;

    juce::File getUserPresetDirectory() const;
    void reloadUserPresetsFromDisk();
    // Both return false and change nothing when the file cannot be written or read.
    bool saveCurrentPresetToFile (const juce::File& file, const juce::String& name, const juce::String& category);
    bool loadUserPresetFromFile (const juce::File& file);

    juce::String makePresetFavouriteId (const juce::String& name, bool isFactory) const;
    bool isPresetFavourite (const juce::String& name, bool isFactory) const;
    bool isCurrentPresetFavourite() const;
    juce::File getPresetFavouritesFile() const;
    void loadPresetFavouritesFromDisk();
    bool savePresetFavouritesToDisk() const;   // false when the file could not be replaced
    // True when the current preset is a favourite afterwards. When the file cannot be written the
    // list is left as it was, so the result then equals the mark before the call.
    bool toggleCurrentPresetFavourite();

    //==============================================================================
    // Generators. Each returns a new record and applies nothing (pass it to applyPresetData); each takes
    // the number in its name from generatedPresetCounter and moves it on. Message thread only.

    // A small random step from the current sound, kept inside the span of its category's factory presets.
    PresetData evolveCurrentPadPreset();
    // A variation of one factory preset of the category ("All Presets", "User" or any other text that
    // names no factory category picks one at random).
    PresetData createInspiredPresetForCategory (const juce::String& category);
    // A pad drawn from scratch.
    PresetData createRandomPadPreset();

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
    static LiveParameterSources resolveLiveParameterSources (juce::AudioProcessorValueTreeState& tree);
    void applyLiveParameterOverrides (PresetData& pad) const;
    void restoreFromStateTree (juce::ValueTree tree);

    //==============================================================================
    // Private: voice engine.
    struct RenderSegment;        // values derived once per rendered segment (VoiceRendering.h)
    struct RenderSample;         // processor-wide values of one sample
    struct VoiceControlOutputs;  // one voice's envelope outputs and control values for its signal path
    struct VoiceSources;         // one voice's drive output, tremolo and first layers, for the rest of its path

    void startPadVoice (int note, float velocity) noexcept;
    void releasePadVoice (int note) noexcept;
    void enforcePerformanceVoiceBudget() noexcept;
    void updateVoicePhaseDelta (PadVoice& voice, const PresetData* preset) noexcept;
    float renderHalvaneOscillator (PadVoice& voice, const PresetData& preset, bool secondOscillator, float lfo1Value,
                                   float lfo2Value, float tone, float body, float edge) noexcept;

    void computeRenderSegment (RenderSegment& segment, int numSamples) const noexcept;
    // Deferred start or fade completion, glide, wander, followers, envelopes and control ticks.
    // Returns false when the voice was reset and renders nothing this sample.
    bool renderVoiceControl (PadVoice& voice, const RenderSegment& segment, const RenderSample& sample,
                             VoiceControlOutputs& control) noexcept;
    // Both oscillators of the given voices (after their control step), into osc1[k] and osc2[k].
    void renderVoiceOscillators (PadVoice* const* voices, const VoiceControlOutputs* controls, int count,
                                 const RenderSegment& segment, const RenderSample& sample, float* osc1,
                                 float* osc2) noexcept;
    // Mix of the oscillators' outputs, wind, noise, drive, gain chain and layer phases, the sub, shimmer and
    // texture layers.
    void renderVoiceSources (PadVoice& voice, const RenderSegment& segment, const RenderSample& sample,
                             const VoiceControlOutputs& control, float osc1, float osc2, VoiceSources& sources,
                             bool& anyAudible) noexcept;
    // The aura, glow and air-texture layers of the given voices, as their scalar routines would give them.
    void renderBatchedLayers (PadVoice* const* voices, int count, const RenderSegment& segment,
                              const RenderSample& sample, float* aura, float* glow, float* airTexture) noexcept;
    // Source sample to DC blocker; adds the voice to mixSum, then the end conditions and ages.
    void finishVoiceSignal (PadVoice& voice, const RenderSegment& segment, const VoiceControlOutputs& control,
                            const VoiceSources& sources, float aura, float glow, float airTexture, float& mixSum) noexcept;
    float renderGlintSample (const RenderSegment& segment, const RenderSample& sample, bool anyAudible) noexcept;

    float renderHiddenWavetableAura (PadVoice& voice, const PresetData& preset, float halvane, float drift, float tone,
                                     float air, float glow, float motion, float driftMotion, float amount) noexcept;
    float renderHiddenHarmonicGlow (PadVoice& voice, const PresetData& preset, float halvane, float drift, float tone,
                                    float air, float glow, float motion, float driftMotion, float amount) noexcept;
    float renderAirTextureLayer (PadVoice& voice, const PresetData& preset, float halvane, float tone, float air,
                                 float glow, float motion, float airSquared, float driftMotion, float amount) noexcept;
    float processHalvaneLadderSample (PadVoice& voice, float input, bool secondFilter, int slope) noexcept;
    float getNextWhiteNoiseSample() noexcept;
    float getNextPinkNoiseSample() noexcept;
    float getNextHalvaneNoiseSample (const PresetData& preset) noexcept;
    void updateHalvaneNoiseFilter() noexcept;

    //==============================================================================
    // Private: modulation and effects.

    //==============================================================================
    // Private: preset library.
    bool readUserPresetFile (const juce::File& file, PresetData& result) const;
    int storeUserPreset (const PresetData& preset);
    void makeUserPresetCurrent (const PresetData& preset, int userIndex);

    // Generators, with the random source (and the seed stored in the result) given by the caller.
    PresetData evolvePadPresetWith (juce::Random& random);
    PresetData createInspiredPresetWith (const juce::String& category, juce::Random& generator, juce::int64 seed);
    PresetData createRandomPadPresetWith (juce::Random& generator, juce::int64 seed);

    //==============================================================================
    juce::AudioProcessorValueTreeState parameters;

    int generatedPresetCounter = 1;
    int currentFactoryPresetIndex = -1;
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
    LiveParameterSources liveParameterSources = resolveLiveParameterSources (parameters);

    //==============================================================================
    // Further members: voice engine.
    // Non-finite samples the voice guards have replaced since construction (a health figure for tests).
    std::uint32_t voiceGuardSubstitutions = 0;

    //==============================================================================
    // Further members: modulation and effects.

    //==============================================================================
    // Further members: preset library.

    friend struct HalvaneProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStrellAudioProcessor)
};
