#pragma once

// Helpers for the tests that play the voice engine through the processor: apply a record and play notes
// the way the host would.

#include "support/EngineRig.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

namespace halvane::test
{
using Processor = HalvaneStrellAudioProcessor;
using Pad = Processor::PresetData;
using Access = HalvaneProcessorTestAccess;

// Applies a record as the editor or the library would, with the performance mode set through its
// parameter (a record never carries it into the parameters), and seeds the voices' generator.
inline void applyPad (Processor& processor, const Pad& pad)
{
    const auto mode = juce::jlimit (0, 3, pad.performanceMode);
    setParameter (processor, "performanceMode", (float) mode / 3.0f);
    setParameter (processor, "cpuSaver", mode >= 2 ? 1.0f : 0.0f);
    processor.applyPresetData (pad);
    Access::currentPad (processor).performanceMode = mode;
    Access::engine (processor).voices().getVoiceRandom().setSeed (pad.seed);
}

inline int activeVoiceCount (Processor& processor)
{
    int count = 0;

    for (int i = 0; i < Processor::numVoices; ++i)
        count += Access::engine (processor).voices().voice (i).active ? 1 : 0;

    return count;
}

// Renders one block through processBlock with the given events (positions inside the block).
inline juce::AudioBuffer<float> renderBlock (Processor& processor, int numSamples,
                                             std::initializer_list<std::pair<int, juce::MidiMessage>> events = {}, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    juce::MidiBuffer midi;

    for (const auto& [position, message] : events)
        midi.addEvent (message, position);

    processLocked (processor, buffer, midi);
    return buffer;
}

// Renders silence-in blocks until every voice is free, at most maxBlocks blocks; returns the block count.
inline int renderUntilIdle (Processor& processor, int blockSize, int maxBlocks)
{
    for (int b = 0; b < maxBlocks; ++b)
    {
        if (activeVoiceCount (processor) == 0)
            return b;

        renderBlock (processor, blockSize);
    }

    return maxBlocks;
}
} // namespace halvane::test
