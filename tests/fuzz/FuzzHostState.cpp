// Arbitrary bytes as a host state: the restore must keep the plug-in sane, and whatever it restored
// must save and restore to the same state again.

#include "FuzzSupport.h"

using namespace halvane::fuzz;

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = Harness::get().processor;

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    processor.setStateInformation (data, (int) size);
    expectSaneProcessor (processor);

    juce::MemoryBlock first, second;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), (int) first.getSize());
    expectSaneProcessor (processor);
    processor.getStateInformation (second);

    if (first != second)
        fail ("a saved state does not restore to itself");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                fail ("output not finite");

    return 0;
}
