#pragma once

// Shared by the fuzz targets: one processor for the whole run and the checks every input must pass.

#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"
#include "support/ProcessorTestAccess.h"

#include <cstdio>
#include <cstdlib>

namespace halvane::fuzz
{
// Stops the run with a message; libFuzzer reports the input that got here.
[[noreturn]] inline void fail (const char* what, const char* detail = "")
{
    std::fprintf (stderr, "invariant broken: %s %s\n", what, detail);
    std::abort();
}

struct Harness
{
    juce::ScopedJuceInitialiser_GUI juce;
    HalvaneStrellAudioProcessor processor;

    Harness()
    {
        processor.setRateAndBufferSizeDetails (48000.0, 256);
        processor.prepareToPlay (48000.0, 256);

        // Start from a state that has been through a restore, as every later one will have.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    static Harness& get()
    {
        static Harness harness;
        return harness;
    }
};

inline void expectFiniteRecord (PresetData pad, const char* where)
{
    for (const auto& field : presetFieldTable())
        if (field.floatRef != nullptr && ! std::isfinite (*field.floatRef (pad)))
            fail (where, field.key);
}

// Every parameter in its range, and the records the engine reads free of NaN and infinity.
inline void expectSaneProcessor (HalvaneStrellAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        if (! (value >= 0.0f && value <= 1.0f))
            fail ("parameter out of range", parameter->getName (64).toRawUTF8());
    }

    expectFiniteRecord (HalvaneProcessorTestAccess::currentPad (processor), "edited preset");
    expectFiniteRecord (HalvaneProcessorTestAccess::engine (processor).voices().audioSidePreset(), "audio-side preset");

    if (! std::isfinite (HalvaneProcessorTestAccess::engine (processor).voices().renderer().engineGainInUse))
        fail ("engine gain in use");
}
} // namespace halvane::fuzz
