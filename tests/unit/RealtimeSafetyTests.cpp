#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"

#include <mutex>

using namespace halvane::test;

namespace
{
// Many blocks of mixed MIDI (notes on every channel, controllers, pitch, pressure, SysEx) with
// parameter changes between blocks, counted on the calling thread.
RealtimeCounts countWhileProcessing (HalvaneStrellAudioProcessor& processor, int blockSize, int numBlocks)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const juce::uint8 sysex[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0x01, 0x02, 0x03, 0x04, 0xf7 };
    auto& tree = processor.getParameterTree();
    auto* tone = tree.getParameter ("tone");
    auto* output = tree.getParameter ("output");

    RealtimeCounts total;

    for (int block = 0; block < numBlocks; ++block)
    {
        midi.clear();
        const auto channel = 1 + block % 16;
        const auto note = 36 + (block * 7) % 60;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (20 + block % 100)), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, block % 128), blockSize / 4);
        midi.addEvent (sysex, (int) sizeof (sysex), blockSize / 3);
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, (block * 611) % 16384), blockSize / 2);
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, block % 128), blockSize / 2);
        midi.addEvent (juce::MidiMessage::aftertouchChange (channel, note, 64), blockSize / 2);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, (block / 8) % 2 == 0 ? 127 : 0), blockSize - 1);

        if (block % 5 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note), blockSize / 2);
        if (block % 97 == 96)
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        if (block % 131 == 130)
            midi.addEvent (juce::MidiMessage::allSoundOff (channel), 1);

        // Hosts write automation from another thread between blocks; the audio thread only reads it.
        tone->setValue ((float) (block % 10) / 10.0f);
        output->setValue (0.5f + 0.4f * (float) (block % 3) / 3.0f);

        const juce::ScopedLock lock (processor.getCallbackLock()); // the wrapper's lock, not the processor's own
        ScopedRealtimeCheck check;
        processor.processBlock (buffer, midi);
        const auto counts = check.counts();

        total.allocations += counts.allocations;
        total.deallocations += counts.deallocations;
        total.mutexLocks += counts.mutexLocks;
        total.fileOpens += counts.fileOpens;
    }

    return total;
}
} // namespace

TEST (RealtimeSafety, AudioThreadAllocatesNothingAndTakesNoLockOfItsOwn)
{
    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    for (const auto blockSize : { 32, 256, 1024 })
    {
        auto processor = makePreparedProcessor (48000.0, blockSize);
        const auto counts = countWhileProcessing (*processor, blockSize, 600);
        EXPECT_TRUE (counts.isClean()) << "block size " << blockSize << ": " << counts.describe();
    }
}

TEST (RealtimeSafety, TheGuardSeesAllocationsLocksAndFiles)
{
    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    ScopedRealtimeCheck check;
    auto* p = new int (3);
    delete p;
    std::mutex m;
    m.lock();
    m.unlock();
    auto* f = std::fopen ("/dev/null", "r");
    const auto counts = check.counts();
    if (f != nullptr)
        std::fclose (f);

    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.deallocations, 1);
    EXPECT_GE (counts.mutexLocks, 1);
    EXPECT_GE (counts.fileOpens, 1);
}
