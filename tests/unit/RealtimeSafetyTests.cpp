/*
 * Plays dense MIDI through processBlock while counting allocations, deallocations, mutex locks and
 * file opens, and fails a run whose counts are not clean. Both render helpers build a block's
 * events first, then take the callback lock, open a counting scope around the one processBlock
 * call and add its counts to a total. The tests store these totals with a label and judge them
 * after the last render, so builds without counting still run the audio code. A separate test
 * makes forbidden calls on purpose, because a guard that counted nothing would let the others
 * pass.
 */
#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"
#include "support/ProcessorTestAccess.h"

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
    const auto& parameters = processor.getParameters();

    RealtimeCounts total;

    for (int block = 0; block < numBlocks; ++block)
    {
        midi.clear();
        const auto channel = 1 + block % 16;
        // Notes run from 36 to 95. As 7 and 60 share no factor, a note returns after 60 blocks,
        // and the same channel and note pair only after 240.
        const auto note = 36 + (block * 7) % 60;
        midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (20 + block % 100)), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 1, block % 128), blockSize / 4);
        midi.addEvent (sysex, (int) sizeof (sysex), blockSize / 3);
        midi.addEvent (juce::MidiMessage::pitchWheel (channel, (block * 611) % 16384), blockSize / 2);
        midi.addEvent (juce::MidiMessage::channelPressureChange (channel, block % 128), blockSize / 2);
        midi.addEvent (juce::MidiMessage::aftertouchChange (channel, note, 64), blockSize / 2);
        // The pedal value and the channel move in step: block % 16 from 0 to 7 gives 127, from 8
        // to 15 gives 0. Channels 1 to 8 therefore get pedal down and channels 9 to 16 pedal up.
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 64, (block / 8) % 2 == 0 ? 127 : 0), blockSize - 1);

        // Only every fifth note gets a note-off, half a block after it starts, so held notes pile
        // up between the resets below.
        if (block % 5 == 4)
            midi.addEvent (juce::MidiMessage::noteOff (channel, note), blockSize / 2);
        // A MidiBuffer keeps events at the same sample in the order they were added, so this
        // follows the block's own note-on at 0 and covers that note too.
        if (block % 97 == 96)
            midi.addEvent (juce::MidiMessage::allNotesOff (channel), 0);
        if (block % 131 == 130)
            midi.addEvent (juce::MidiMessage::allSoundOff (channel), 1);

        // Hosts write automation from another thread between blocks; the audio thread only reads it.
        tone->setValue ((float) (block % 10) / 10.0f);
        output->setValue (0.5f + 0.4f * (float) (block % 3) / 3.0f);

        // Move a few of every kind of parameter (choices, switches, the performance mode) so the
        // per-block read of the whole record sees changes on every path.
        for (int k = 0; k < 12; ++k)
            parameters[(block * 13 + k * 23) % parameters.size()]->setValue ((float) ((block + k) % 11) / 10.0f);

        const juce::ScopedLock lock (processor.getCallbackLock()); // the wrapper's lock, not the processor's own
        // Declared after the lock and read before the scope closes, so neither taking nor
        // releasing the callback lock is counted.
        ScopedRealtimeCheck check;
        processor.processBlock (buffer, midi);
        total += check.counts();
    }

    return total;
}
} // namespace

TEST (RealtimeSafety, AudioThreadAllocatesNothingAndTakesNoLockOfItsOwn)
{
    std::vector<std::pair<int, RealtimeCounts>> runs;

    for (const auto blockSize : { 32, 256, 1024 })
    {
        auto processor = makePreparedProcessor (48000.0, blockSize);
        // 600 blocks reach the rare events several times: all-notes-off comes 6 times (blocks 96,
        // 193 and so on) and all-sound-off 4 times (from block 130).
        runs.emplace_back (blockSize, countWhileProcessing (*processor, blockSize, 600));
    }

    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds; every path ran for memory errors";

    for (const auto& [blockSize, counts] : runs)
        EXPECT_TRUE (counts.isClean()) << "block size " << blockSize << ": " << counts.describe();
}

TEST (RealtimeSafety, TheGuardSeesAllocationsLocksAndFiles)
{
    // Skips before doing anything, unlike the render tests, because without counting there is
    // nothing here to check.
    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    ScopedRealtimeCheck check;
    auto* p = new int (3);
    delete p;
    std::mutex m;
    m.lock();
    m.unlock();
    auto* f = std::fopen ("/dev/null", "r");
    // Taken before fclose and the expectations, whose own work must not enter the counts. The
    // checks use "at least" because fopen may allocate or lock internally as well.
    const auto counts = check.counts();
    if (f != nullptr)
        std::fclose (f);

    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.deallocations, 1);
    EXPECT_GE (counts.mutexLocks, 1);
    EXPECT_GE (counts.fileOpens, 1);
}

namespace
{
// Busy voices: a full chord that overflows the 32 voices (stealing), held and released notes, pedal,
// all-notes-off and all-sound-off (panic on the audio thread), in the given mode and filter setup.
RealtimeCounts countBusyEngine (int mode, int model, int routing, int slope, int filterMode)
{
    auto processor = makePreparedProcessor (44100.0, 256);
    auto& p = *processor;

    auto pad = HalvaneStrellAudioProcessor::PresetData();
    pad.filter1Enabled = pad.filter2Enabled = pad.filterEnvEnabled = true;
    pad.filter1EnvAmount = pad.filter2EnvAmount = 0.6f;
    pad.filter1Model = pad.filter2Model = model;
    pad.filterRouting = routing;
    pad.filter1Slope = pad.filter2Slope = slope;
    pad.filter1Mode = pad.filter2Mode = filterMode;
    pad.envGestureAmount = pad.envBodyAmount = pad.envSpectralAmount = 0.4f;
    pad.lfo3Enabled = pad.rnd1Enabled = pad.rnd2Enabled = true;
    pad.lfo3Depth = pad.rnd1Depth = pad.rnd2Depth = 0.5f;
    pad.unisonVoices = 16;
    pad.sparkleAmount = 0.9f;
    pad.sparkleMix = 0.9f;
    pad.release = 0.3f;
    pad.performanceMode = mode;

    // The parameter is normalised, so modes 0 to 3 become 0, 1/3, 2/3 and 1. The mode is also
    // written to the preset and, after applyPresetData, to the current pad, so that all three
    // agree when the first block runs.
    setParameter (p, "performanceMode", (float) mode / 3.0f);
    p.applyPresetData (pad);
    HalvaneProcessorTestAccess::currentPad (p).performanceMode = mode;

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (8192);
    RealtimeCounts total;

    for (int block = 0; block < 80; ++block)
    {
        midi.clear();

        // Blocks 0 and 1 start 20 notes each, 30 to 87 and then 31 to 88 in steps of 3. These 40
        // different notes exceed the 32 voices; blocks 40 and 41 repeat it.
        if (block % 40 < 2)
            for (int n = 0; n < 20; ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1 + n % 16, 30 + n * 3 + block % 2, (juce::uint8) 100), n * 7);

        if (block % 40 == 10)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 3);
        // Releases half of the even block's chord. The pedal went down on channel 1 only, which
        // here carries n = 0 and n = 16, notes 30 and 78.
        if (block % 40 == 12)
            for (int n = 0; n < 20; n += 2)
                midi.addEvent (juce::MidiMessage::noteOff (1 + n % 16, 30 + n * 3), 5 + n);
        if (block % 40 == 16)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 100);
        // Channel 3 still has notes 37 and 85 from block 1 without a note-off; its even-block
        // notes were released in block 12.
        if (block == 25)
            midi.addEvent (juce::MidiMessage::allNotesOff (3), 50);
        if (block == 70)
            midi.addEvent (juce::MidiMessage::allSoundOff (9), 128);

        const juce::ScopedLock lock (p.getCallbackLock());
        ScopedRealtimeCheck check;
        p.processBlock (buffer, midi);
        total += check.counts();

        // ASSERT macros need a function returning void, so this helper records a failure and
        // carries on.
        if (! allFinite (buffer))
            ADD_FAILURE() << "non-finite output, block " << block;
    }

    return total;
}
} // namespace

TEST (RealtimeSafety, BusyVoicesStealingAndPanicInEveryPerformanceMode)
{
    std::vector<std::pair<std::string, RealtimeCounts>> runs;

    for (int mode = 0; mode < 4; ++mode)
        runs.emplace_back ("mode " + std::to_string (mode), countBusyEngine (mode, 0, 0, 1, 0));

    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds; every path ran for memory errors";

    for (const auto& [what, counts] : runs)
        EXPECT_TRUE (counts.isClean()) << what << ": " << counts.describe();
}

TEST (RealtimeSafety, BusyVoicesInEveryFilterModelAndRouting)
{
    std::vector<std::pair<std::string, RealtimeCounts>> runs;

    // Gives 18 runs: three models, three routings and filter modes 0 and 3. The slope alternates
    // with model + routing, so each model meets both slopes without doubling the runs.
    for (int model = 0; model < 3; ++model)
        for (int routing = 0; routing < 3; ++routing)
            for (int filterMode = 0; filterMode < 4; filterMode += 3)
                runs.emplace_back ("model " + std::to_string (model) + " routing " + std::to_string (routing) + " mode "
                                       + std::to_string (filterMode),
                                   countBusyEngine (0, model, routing, (model + routing) % 2, filterMode));

    if (! realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds; every path ran for memory errors";

    for (const auto& [what, counts] : runs)
        EXPECT_TRUE (counts.isClean()) << what << ": " << counts.describe();
}
