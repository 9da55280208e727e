#pragma once

// The plug-in: a thin JUCE adapter around the sound engine, the preset record and the preset library. It
// owns the parameters and the edited preset, runs the host's life cycle and state, and forwards every
// editor call to the helper that does the work, under the callback lock where the call needs it.

#include "processor/engine/PadVoice.h"
#include "processor/engine/SynthEngine.h"
#include "processor/engine/Telemetry.h"
#include "processor/library/PresetLibrary.h"
#include "processor/plugin/MessageThreadHold.h"
#include "processor/plugin/OutputStage.h"
#include "processor/plugin/ParameterLayout.h"
#include "processor/preset/PresetData.h"
#include "processor/preset/PresetMapping.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_dsp/juce_dsp.h>

class HalvaneStrellAudioProcessor final : public juce::AudioProcessor
{
public:
    static constexpr int numVoices = halvane::numVoices;
    static constexpr int numMatrixSlots = halvane::numMatrixSlots;
    static constexpr int numMotionEnvelopes = halvane::numMotionEnvelopes;
    static constexpr int numModulationSources = halvane::numModulationSources;
    static constexpr int numModulationTargets = halvane::numModulationTargets;
    static constexpr int numParameters = halvane::numParameters;
    static constexpr int numPresetDocumentKeys = halvane::numPresetFields;

    //==============================================================================
    // The records and helpers the processor is made of.
    using PresetData = halvane::PresetData; // the preset record
    using PadVoice = halvane::PadVoice;     // one voice
    using RandomSourceState = halvane::RandomSourceState;
    using LiveParameterSources = halvane::LiveParameterSources;
    using VoiceEnvelopeTelemetry = halvane::VoiceEnvelopeTelemetry;
    using EnvelopeTelemetrySnapshot = halvane::EnvelopeTelemetrySnapshot;
    using LfoPhaseSnapshot = halvane::LfoPhaseSnapshot;
    using MotionEnvelopeSnapshot = halvane::MotionEnvelopeSnapshot;
    using SynthEngine = halvane::SynthEngine; // voices, matrix and effects
    using VoiceEngine = halvane::VoiceEngine;
    using ModulationMatrix = halvane::ModulationMatrix;
    using EffectsChain = halvane::EffectsChain;
    using PresetLibrary = halvane::PresetLibrary; // factory bank, user files, favourites, generators
    using OutputStage = halvane::OutputStage;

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

    // Defined with the editor: the processor's library has none.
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
    // Lock-free: the editor polls it from its timers.
    float getGuiOutputActivity() const noexcept { return outputStage.getActivity(); }

    //==============================================================================
    // Preset record mapping (preset document, apply, capture).
    juce::ValueTree presetDataToValueTree (const PresetData& preset) const;
    PresetData valueTreeToPresetData (const juce::ValueTree& tree) const;

    void applyPresetData (const PresetData& data);
    PresetData captureCurrentPresetData() const;
    PresetData captureEffectivePresetDataForDisplay() const;

    //==============================================================================
    // Voice engine.

    // Silences every voice and resets the engine state that follows them. Takes no lock: callers on the
    // message thread hold the callback lock (or use triggerPanic).
    void panicPadVoices() noexcept;
    // The editor's panic: panicPadVoices under the callback lock.
    void triggerPanic();
    // Pushes the edited preset into the engine objects (chorus, reverb, noise filter, voice envelopes and
    // filters). Takes no lock; callers hold it or run before processing starts.
    void syncHalvaneEngineFromPad();

    // Snapshots for the editor: the lock is held only while the values they are made from are copied.
    EnvelopeTelemetrySnapshot getEnvelopeTelemetrySnapshot() const;
    LfoPhaseSnapshot getLfoPhaseSnapshot() const;
    MotionEnvelopeSnapshot getMotionEnvelopeSnapshot() const;

    // How far the matrix moves the parameter's target this segment, -1..1; 0 for an id that names no target.
    // Lock-free: the editor polls it from its timers.
    float getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept;

    // The same in two steps, for controls polled on every tick: the parameter's target, found once (0 for
    // none), then its amount.
    static int getModulationTargetForParameter (const juce::String& parameterId) noexcept;
    float getModulationLedAmountForTarget (int target) const noexcept;

    //==============================================================================
    // Preset library and generators. One index space: factory presets first, user presets after
    // them, -1 for none. Message thread only; the audio thread never touches the library.
    void ensureFactoryPresetsBuilt() const;
    int getNumFactoryPresets() const;         // factory and user presets together
    int getBuiltInFactoryPresetCount() const; // factory presets only
    int getCurrentFactoryPresetIndex() const;
    juce::String getCurrentPresetName() const;
    juce::String getCurrentPresetCategory() const;
    bool isCurrentPresetFactory() const;
    // A copy of the stored preset, or the live state for an index that names none.
    PresetData getPresetData (int index) const;
    void loadFactoryPreset (int index); // factory or user index; others are ignored
    void loadNextFactoryPreset (int step);

    juce::StringArray getFactoryCategories() const;
    juce::StringArray getFactoryPresetNames (const juce::String& category) const;
    int findFactoryPresetIndex (const juce::String& category, const juce::String& name) const;

    juce::File getUserPresetDirectory() const;
    void reloadUserPresetsFromDisk();
    // Both return false and change nothing when the file cannot be written or read.
    bool saveCurrentPresetToFile (const juce::File& file, const juce::String& name, const juce::String& category);
    // False when the current preset, so named, is too large to save as a file that is read back.
    bool currentPresetFitsInAFile (const juce::String& name, const juce::String& category) const;
    bool loadUserPresetFromFile (const juce::File& file);

    juce::String makePresetFavouriteId (const juce::String& name, bool isFactory) const;
    bool isPresetFavourite (const juce::String& name, bool isFactory) const;
    bool isCurrentPresetFavourite() const;
    juce::File getPresetFavouritesFile() const;
    void loadPresetFavouritesFromDisk();
    bool savePresetFavouritesToDisk() const; // false when the file could not be replaced
    // True when the current preset is a favourite afterwards. When the file cannot be written the
    // list is left as it was, so the result then equals the mark before the call.
    bool toggleCurrentPresetFavourite();

    //==============================================================================
    // Generators. Each returns a new record and applies nothing (pass it to applyPresetData); each takes
    // the number in its name from the library's counter and moves it on. Message thread only.

    // A small random step from the current sound, kept inside the span of its category's factory presets.
    PresetData evolveCurrentPadPreset();
    // A variation of one factory preset of the category ("All Presets", "User" or any other text that
    // names no factory category picks one at random).
    PresetData createInspiredPresetForCategory (const juce::String& category);
    // A pad drawn from scratch.
    PresetData createRandomPadPreset();

private:
    //==============================================================================
    // Reads every parameter once into the edited preset and enforces the performance mode's voice budget.
    void syncCurrentPadFromLiveParameters();
    // The edited preset has been replaced: the engine and the bookkeeping take it.
    void makeCurrentPadLive();
    void restoreFromStateTree (juce::ValueTree tree);
    void makeUserPresetCurrent (const PresetData& preset, int userIndex);

    //==============================================================================
    // Declared before the tree, released once it is built.
    halvane::MessageThreadHold treeConstructionHold;
    juce::AudioProcessorValueTreeState parameters;
    halvane::KeptValueTeller keptValueTeller { *this };
    PresetLibrary library;
    double sampleRate = 44100.0;

    PresetData currentPad; // the edited preset: what the parameters say, synced every block
    SynthEngine engine;
    OutputStage outputStage;

    // Resolved once: where the per-block read finds each parameter, and the output gain's.
    LiveParameterSources liveParameterSources;
    std::atomic<float>* outputParameterValue = nullptr;

    friend struct HalvaneProcessorTestAccess;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStrellAudioProcessor)
};
