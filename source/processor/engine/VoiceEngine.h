#pragma once

// The voices and their renderer: MIDI notes and controllers, voice allocation, stealing, the performance
// mode's voice budget and panic, the audio-side record and the per-sample segment renderer with its own
// LFOs, random sources, shared noise and sparkle glints. Driven by SynthEngine; a test can drive it alone.

#include "processor/engine/MatrixTargets.h"
#include "processor/engine/PadVoice.h"
#include "processor/engine/kernels/VoiceFinishLanes.h"
#include "processor/preset/PresetData.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>

namespace halvane
{
class ModulationMatrix;
struct RenderSegment;
struct RenderSample;
struct VoiceControlOutputs;
struct VoiceStageTerms;

namespace kernels
{
struct FinishSettings;
struct SourceSettings;
struct SourceVoices;
} // namespace kernels

// The controller state from MIDI that the voices and the matrix read.
struct ControllerState
{
    float modWheel = 0.0f, aftertouch = 0.0f, pitchBendSemitones = 0.0f;
    bool sustainPedalDown = false;
    double lastNoteFrequency = 440.0; // the glide source of the next note
    bool hasLastNote = false;
};

// What the renderer carries from sample to sample besides the voices.
struct RendererState
{
    // The renderer's own LFOs, drift oscillator and random sources; they drive only its fixed routes.
    double renderLfoPhase[3] {};
    float renderLfoValue[3] {};
    double driftPhase = 0.0;
    double renderRandomPhase[2] {};
    float renderRandomValue[2] {}, renderRandomStep[2] {};
    std::uint32_t renderRandomState = 0x9E3779B9u;

    // The sparkle glints, with the generator of their decisions.
    double glintPhase = 0.0, glintIncrement = 0.0;
    float glintLevel = 0.0f, glintTarget = 0.0f, glintNoise = 0.0f;
    int glintCountdown = 0;
    std::uint32_t auxNoiseState = 0x13579BDFu;

    // The voice bus's output stage.
    float engineGainInUse = 0.78f;
    float normalisationGain = 1.0f;
    float softClipMix = 1.0f;

    // Non-finite samples the voice guards have replaced since construction (a health figure for tests).
    std::uint32_t voiceGuardSubstitutions = 0;

    void resetGlints() noexcept;
};

// The noise every voice shares: white and pink noise from one generator, coloured by one filter.
struct NoiseSource
{
    std::uint32_t whiteNoiseState = 0x2468ACE1u;
    float pinkNoiseState[3] {};
    juce::dsp::StateVariableTPTFilter<float> noiseFilter;
    float noiseFilterCutoff = 9000.0f; // the cutoff last given to the filter, Hz

    float getNextWhiteNoiseSample() noexcept;
    float getNextPinkNoiseSample() noexcept;
    // The record's white and pink mix through the colour filter, within -1..1.
    float getNextHalvaneNoiseSample (const PresetData& preset) noexcept;
    // A low pass at the record's noise cutoff (20..20000 Hz, below Nyquist).
    void updateHalvaneNoiseFilter (const PresetData& preset, double sampleRate) noexcept;
};

class VoiceEngine
{
public:
    VoiceEngine();

    //==============================================================================
    // Life cycle, on the message thread.

    // Resets every voice and prepares its envelopes and filters, the noise filter and the renderer.
    void prepare (double newSampleRate, int maxBlock, const PresetData& currentPad);
    // Silences the voices; settings and the audio-side record stay.
    void releaseResources() noexcept;
    // A record has become the edited preset: the audio-side copy takes it outright, the voices' generator
    // its seed and the engine gain its level.
    void takePreset (const PresetData& record) noexcept;
    // Pushes the edited preset into the voices' envelopes and filters and the noise filter.
    void syncHalvaneEngineFromPad (const PresetData& currentPad, const kernels::EnvelopeSettings& ampSettings,
                                   const kernels::EnvelopeSettings& filterSettings) noexcept;

    //==============================================================================
    // Audio thread.

    // Notes, pitch wheel, pressure and the controllers the voices act on (panic, controller 120, is the
    // caller's: it reaches beyond the voices).
    void handleMidiMessage (const juce::MidiMessage& message, const PresetData& currentPad, const ModulationSums& voiceSums) noexcept;
    void startPadVoice (int note, float velocity, const PresetData& currentPad, const ModulationSums& voiceSums) noexcept;
    void releasePadVoice (int note) noexcept;
    // Fades the weakest voices out while the mode's budget is exceeded (modes 1 to 3).
    void enforcePerformanceVoiceBudget (int performanceMode) noexcept;
    // Every voice free, the controllers, the renderer's sources and the noise back to their start, the
    // audio-side record set to the edited preset.
    void panicPadVoices (const PresetData& currentPad) noexcept;
    // The per-block step of the engine gain toward the edited preset's.
    void followEngineGain (float target) noexcept;

    // Adds the voices of one segment into the buffer: the same mono sample on every channel.
    void renderPadVoices (juce::AudioBuffer<float>& buffer, const PresetData& currentPad, ModulationMatrix& matrix) noexcept;

    // A voice's unison increments from its frequency, the record's tuning and spread and the pitch bend.
    void updateVoicePhaseDelta (PadVoice& voice, const PresetData& preset) noexcept;

    //==============================================================================
    // State: the audio thread's, read by the telemetry and arranged by tests.
    double getSampleRate() const noexcept { return sampleRate; }
    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    // A voice active or waiting to start a stolen note.
    bool anyVoiceBusy() const noexcept;
    int getNumActiveVoices() const noexcept;

    PadVoice& voice (int index) noexcept { return voices[index]; }
    const PadVoice& voice (int index) const noexcept { return voices[index]; }

    ControllerState& controllers() noexcept { return controllerState; }
    const ControllerState& controllers() const noexcept { return controllerState; }
    RendererState& renderer() noexcept { return rendererState; }
    const RendererState& renderer() const noexcept { return rendererState; }
    NoiseSource& noise() noexcept { return noiseSource; }
    const NoiseSource& noise() const noexcept { return noiseSource; }

    // The record the voices render from, gliding toward the modulated edited preset.
    PresetData& audioSidePreset() noexcept { return audioPad; }
    const PresetData& audioSidePreset() const noexcept { return audioPad; }
    // False until the next segment takes the modulated record outright (after a preset change or panic).
    bool isAudioSidePresetInitialised() const noexcept { return audioPadInitialised; }
    void setAudioSidePresetInitialised (bool initialised) noexcept { audioPadInitialised = initialised; }

    // The generator of the voices' per-note offsets.
    juce::Random& getVoiceRandom() noexcept { return voiceRandom; }

private:
    // Mod wheel, sustain pedal, reset-all-controllers and all-notes-off.
    void handleController (int number, int value) noexcept;
    // Releases the voices whose keys are up but were held by the sustain pedal.
    void releasePedalHeldVoices() noexcept;

    // A note's start: room, a free voice or a stolen one.
    void makeRoom (int fades) noexcept;
    void stealVoice (int note, float velocity, double glideSource, bool belowVoiceCap) noexcept;
    void startOnVoice (PadVoice& voice, int note, float velocity, const PresetData& copy, double glideSource) noexcept;

    // The renderer's voice stages (VoiceRenderer.cpp, VoiceControl.cpp, VoiceSignalPath.cpp).

    // Every listed voice for one sample; returns their mix and tells whether any of them is audible.
    // `terms` holds the stages' shared terms of the segment; each sample fills in its own.
    float renderVoicesSample (PadVoice* const* list, int listed, const RenderSegment& segment, const RenderSample& sample,
                              VoiceStageTerms& terms, bool& anyAudible) noexcept;

    void startPendingNote (PadVoice& voice, const RenderSegment& segment) noexcept;
    void glideVoice (PadVoice& voice, const RenderSegment& segment) noexcept;
    // Deferred start or fade completion, glide, wander, followers and envelopes.
    // Returns false when the voice was reset and renders nothing this sample.
    bool renderVoiceControl (PadVoice& voice, const RenderSegment& segment, VoiceControlOutputs& control) noexcept;
    // A control tick of the given voices (after their control step): pitch drift, unison increments and
    // filter coefficients.
    void tickVoiceControls (PadVoice* const* voices, const VoiceControlOutputs* controls, int count, const RenderSegment& segment,
                            const RenderSample& sample) noexcept;
    // Both oscillators of the given voices (after their control step), into osc1[k] and osc2[k].
    void renderVoiceOscillators (PadVoice* const* voices, const VoiceControlOutputs* controls, int count, const RenderSegment& segment,
                                 const RenderSample& sample, float* osc1, float* osc2) noexcept;
    // The source stage of the given voices (mix of the oscillators' outputs, wind, noise, drive, gain chain
    // and layer phases), as VoiceSourceStage.h gives it for each voice. `lanes` holds the oscillators'
    // outputs in osc1 and osc2 and takes the rest; the driven source and tremolo go into the finish lanes
    // (lanesOf[k]).
    void renderVoiceSources (PadVoice* const* voices, const int* lanesOf, int count, const VoiceControlOutputs* controls,
                             const kernels::SourceSettings& terms, kernels::SourceVoices& lanes, bool& anyAudible) noexcept;
    // The sub, shimmer and texture layers of the given voices (after their sources, whose lanes they read),
    // as VoiceSourceLayers.h gives them, into their finish lanes (lanesOf[k]).
    void renderSourceLayers (PadVoice* const* voices, const int* lanesOf, int count, const RenderSegment& segment,
                             const VoiceControlOutputs* controls, const kernels::SourceVoices& sources) noexcept;
    // The aura, glow and air-texture layers of the given voices, as their scalar routines would give them.
    void renderBatchedLayers (PadVoice* const* voices, int count, const RenderSegment& segment, const RenderSample& sample, float* aura,
                              float* glow, float* airTexture) noexcept;
    // renderVoiceControl for the voice in the given finish lane: a deferred start takes the new note's
    // state into the lane, a reset clears it.
    bool renderVoiceControlInLane (PadVoice& voice, int lane, const RenderSegment& segment, VoiceControlOutputs& control) noexcept;
    // Source sample to DC blocker of the given voices in their finish lanes (lanesOf[k]); adds them to mixSum
    // in order, then their end conditions and ages. `terms` holds the stage's terms of the segment.
    void finishVoices (PadVoice* const* voices, const int* lanesOf, int count, const RenderSegment& segment,
                       const VoiceControlOutputs* controls, const float* aura, const float* glow, const float* airTexture,
                       kernels::FinishSettings& terms, float& mixSum) noexcept;

    //==============================================================================
    double sampleRate = 44100.0;

    PadVoice voices[numVoices];
    juce::Random voiceRandom;

    PresetData audioPad;
    bool audioPadInitialised = false;

    ControllerState controllerState;
    RendererState rendererState;
    NoiseSource noiseSource;
    // The finish stage's state of the segment's voices, one lane per place in its voice list.
    kernels::FinishVoices finishLanes;

    JUCE_DECLARE_NON_COPYABLE (VoiceEngine)
};
} // namespace halvane
