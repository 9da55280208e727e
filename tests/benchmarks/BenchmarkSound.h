#pragma once

// The processor a benchmark plays: prepared at 48 kHz in blocks of 512 and rendered under its callback
// lock, as a host's audio thread renders it.

#include "processor/PluginProcessor.h"

namespace halvane::test
{
struct BenchmarkSound
{
    BenchmarkSound()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
    }

    ~BenchmarkSound() { processor.releaseResources(); }

    // Renders blocks; the pending MIDI goes with the first.
    void render (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    // Starts a four-note chord (C3, G3, C4, E4 at velocity 110) and renders blocks of it.
    void playChord (int blocks)
    {
        for (const auto note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);

        render (blocks);
    }

    HalvaneStrellAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, 512 };
    juce::MidiBuffer midi;
};
} // namespace halvane::test
