#include "PluginProcessor.h"

// Temporary: the voice engine is not built yet, so every block renders silence.
void HalvaneStrellAudioProcessor::PadVoice::reset()
{
    active = false;
    pendingStart = false;
}

void HalvaneStrellAudioProcessor::PadVoice::prepare (double, const juce::dsp::ProcessSpec&)
{
}

void HalvaneStrellAudioProcessor::renderPadVoices (juce::AudioBuffer<float>&) {}
void HalvaneStrellAudioProcessor::handleMidiMessage (const juce::MidiMessage&) {}

void HalvaneStrellAudioProcessor::panicPadVoices()
{
    const juce::ScopedLock lock (getCallbackLock());

    for (auto& voice : voices)
        voice.reset();
}

void HalvaneStrellAudioProcessor::syncHalvaneEngineFromPad() {}

// Temporary: no voice sounds yet, so there is nothing to release for the budget.
void HalvaneStrellAudioProcessor::enforcePerformanceVoiceBudget() {}
