#pragma once

// The sound engine of one plug-in instance: the voices and their renderer, the modulation matrix and the
// effects chain, and the order in which one block runs through them. It knows nothing of parameters,
// host state or the editor; the processor hands it the edited preset with every call.

#include "processor/engine/EffectsChain.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/VoiceEngine.h"

namespace halvane
{
class SynthEngine
{
public:
    SynthEngine() = default;

    // Message thread.
    void prepare (double newSampleRate, int maxBlock, int numOutputChannels, const PresetData& currentPad);
    void releaseResources() noexcept;
    // A record has become the edited preset (see VoiceEngine::takePreset).
    void takePreset (const PresetData& record) noexcept;
    // Pushes the edited preset into the engine objects that keep settings of their own: the chorus, the
    // reverb, the noise filter and the voices' envelopes and filters.
    void syncHalvaneEngineFromPad (const PresetData& currentPad, const kernels::EnvelopeSettings& ampSettings,
                                   const kernels::EnvelopeSettings& filterSettings) noexcept;

    // Audio thread (or under the callback lock). One block: split at its MIDI events, each segment's
    // matrix update and voices, each event, then the effects over the whole block. Adds to the buffer.
    void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, const PresetData& currentPad) noexcept;
    // One segment: the matrix advances over its length, then the voices render it.
    void renderSegment (juce::AudioBuffer<float>& segment, const PresetData& currentPad) noexcept;
    void handleMidiMessage (const juce::MidiMessage& message, const PresetData& currentPad) noexcept;
    // Every voice free and every source, sum and effect back to its start.
    void panicPadVoices (const PresetData& currentPad) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    void setSampleRate (double newSampleRate) noexcept;

    VoiceEngine& voices() noexcept { return voiceEngine; }
    const VoiceEngine& voices() const noexcept { return voiceEngine; }
    ModulationMatrix& matrix() noexcept { return modulationMatrix; }
    const ModulationMatrix& matrix() const noexcept { return modulationMatrix; }
    EffectsChain& effects() noexcept { return effectsChain; }
    const EffectsChain& effects() const noexcept { return effectsChain; }

private:
    double sampleRate = 44100.0;
    VoiceEngine voiceEngine;
    ModulationMatrix modulationMatrix;
    EffectsChain effectsChain;

    JUCE_DECLARE_NON_COPYABLE (SynthEngine)
};
} // namespace halvane
