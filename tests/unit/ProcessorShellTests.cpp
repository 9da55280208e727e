#include "support/MessagePumpStep.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

using Access = HalvaneProcessorTestAccess;
using namespace halvane::test;

namespace
{
// Runs messages as JUCE's message thread does, until `done` says so.
template <typename Predicate>
void runMessagesUntil (Predicate&& done)
{
    for (int waited = 0; ! done() && waited < 10000; ++waited)
        if (! dispatchNextSystemMessage (true))
            juce::Thread::sleep (1);
}

juce::MidiBuffer busyMidi (int blockSize)
{
    juce::MidiBuffer midi;
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xf7 };
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (16, 127, (juce::uint8) 127), 0);
    midi.addEvent (sysex, (int) sizeof (sysex), blockSize / 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), blockSize / 2);
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 16383), blockSize / 2);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), blockSize - 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 120, 0), blockSize + 40); // beyond the block
    return midi;
}
} // namespace

// The name, tail, MIDI flags and buses are read at host level (host/BusAndParameterTests.cpp).
TEST (ProcessorShell, OneProgramWithAFixedName)
{
    HalvaneStrellAudioProcessor p;

    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    // The one program has a fixed, non-empty name; no other index names one.
    EXPECT_EQ (p.getProgramName (0), "Halvane Strell X");
    for (const auto index : { -1, 1, 5 })
        EXPECT_EQ (p.getProgramName (index), juce::String()) << index;
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Halvane Strell X");
}

TEST (ProcessorShell, OnlyAStereoOutputLayoutIsAccepted)
{
    HalvaneStrellAudioProcessor p;
    using Set = juce::AudioChannelSet;

    const auto layout = [] (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        if (! in.isDisabled())
            l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::disabled(), Set::stereo())));
    EXPECT_TRUE (p.isBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::disabled(), Set::mono())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::disabled(), Set::create5point1())));
    EXPECT_FALSE (p.isBusesLayoutSupported (layout (Set::stereo(), Set::quadraphonic())));
}

TEST (ProcessorShell, PrepareReplacesInvalidRatesAndSizesTheScratchBuffer)
{
    HalvaneStrellAudioProcessor p;

    p.prepareToPlay (0.0, 512);
    EXPECT_EQ (Access::sampleRate (p), 44100.0);
    p.prepareToPlay (-48000.0, 512);
    EXPECT_EQ (Access::sampleRate (p), 44100.0);
    p.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);
    EXPECT_EQ (Access::sampleRate (p), 44100.0);

    p.prepareToPlay (48000.0, 0);
    EXPECT_EQ (Access::sampleRate (p), 48000.0);
    const auto& effects = Access::engine (p).effects();
    EXPECT_EQ (effects.getPreparedBlockSize(), 1);
    EXPECT_EQ (effects.getScratchBuffer().getNumChannels(), 2);
    EXPECT_EQ (effects.getScratchBuffer().getNumSamples(), 16384);

    const auto* before = effects.getScratchBuffer().getReadPointer (0);
    p.prepareToPlay (48000.0, 0);
    EXPECT_EQ (effects.getScratchBuffer().getReadPointer (0), before) << "same size: no reallocation";

    p.prepareToPlay (96000.0, 20000);
    EXPECT_EQ (effects.getScratchBuffer().getNumSamples(), 20000);

    // Playback starts at the output gain of the parameter's default (about -3 dB), without a ramp.
    const auto rawDefault = p.getParameterTree().getRawParameterValue ("output")->load();
    EXPECT_NEAR (rawDefault, 33.0f / 39.0f, 0.001f);
    EXPECT_NEAR (Access::outputStage (p).getGainInUse(), std::pow (10.0f, (39.0f * rawDefault - 36.0f) / 20.0f), 1.0e-5f);
}

// The editor's lock-free read-outs come from the block that just ran.
TEST (ProcessorShell, TheEditorsReadOutsFollowTheBlocks)
{
    auto p = makePreparedProcessor (48000.0, 512);
    EXPECT_EQ (p->getGuiOutputActivity(), 0.0f);

    // Slot 1: the mod wheel onto filter 2's cutoff.
    setParameter (*p, "matrix1Enabled", 1.0f);
    setParameter (*p, "matrix1Source", 6.0f / 11.0f);
    setParameter (*p, "matrix1Target", 63.0f / 187.0f);
    setParameter (*p, "matrix1Amount", 0.75f);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 0);
    renderBlocks (*p, 40, 512, midi);

    EXPECT_GT (p->getModulationLedAmountForParameter ("filter2Cutoff"), 0.1f);
    EXPECT_EQ (p->getModulationLedAmountForParameter ("filter1Cutoff"), 0.0f);
    EXPECT_GT (p->getGuiOutputActivity(), 0.0f);
    EXPECT_LE (p->getGuiOutputActivity(), 1.0f);
}

TEST (ProcessorShell, FiniteAndBoundedForAnyMidiRateAndBlockSize)
{
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto blockSize : { 1, 17, 64, 512, 4096 })
        {
            auto p = makePreparedProcessor (rate, blockSize);
            const auto midi = busyMidi (blockSize);

            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int block = 0; block < 4; ++block)
            {
                auto blockMidi = midi;
                processLocked (*p, buffer, blockMidi);
                ASSERT_TRUE (allFinite (buffer)) << rate << " Hz, block " << blockSize;
                // Notes sound now; the output stage still bounds every sample (sanitiser 4, gain at most +3 dB).
                ASSERT_LE (peakLevel (buffer), 4.0f * std::pow (10.0f, 0.15f) + 1.0e-4f) << rate << " Hz, block " << blockSize;
            }

            // A block larger than announced.
            juce::AudioBuffer<float> large (2, blockSize * 3 + 5);
            auto blockMidi = midi;
            processLocked (*p, large, blockMidi);
            EXPECT_TRUE (allFinite (large));
        }
    }
}

TEST (ProcessorShell, ProcessingBeforePrepareAndAfterReleaseIsHarmless)
{
    HalvaneStrellAudioProcessor p;
    juce::AudioBuffer<float> buffer (2, 256);
    auto midi = busyMidi (256);
    processLocked (p, buffer, midi);
    EXPECT_TRUE (allFinite (buffer));

    p.prepareToPlay (44100.0, 256);
    processLocked (p, buffer, midi);
    p.releaseResources();
    processLocked (p, buffer, midi);
    EXPECT_TRUE (allFinite (buffer));

    juce::AudioBuffer<float> noChannels (0, 256);
    processLocked (p, noChannels, midi);
    juce::AudioBuffer<float> mono (1, 256);
    processLocked (p, mono, midi);
    EXPECT_TRUE (allFinite (mono));
}

TEST (ProcessorShell, HostileParameterValuesKeepTheOutputFinite)
{
    auto p = makePreparedProcessor (44100.0, 256);
    juce::Random random (42);

    for (int round = 0; round < 20; ++round)
    {
        for (auto* parameter : p->getParameters())
        {
            // Hosts send normalised values; the extremes and everything between.
            const float choices[] = { 0.0f, 1.0e-7f, 0.5f, 0.9999999f, 1.0f, random.nextFloat() };
            parameter->setValueNotifyingHost (choices[random.nextInt (6)]);
        }

        juce::AudioBuffer<float> buffer (2, 256);
        auto midi = busyMidi (256);
        processLocked (*p, buffer, midi);
        ASSERT_TRUE (allFinite (buffer));
    }
}

// A host may build the plug-in on a thread that is not JUCE's message thread while that thread runs
// messages (JUCE's Linux VST3 wrapper runs them on a thread of its own until the host attaches a run
// loop). The parameter tree's flush timer must not tick into a tree that is still being built.
TEST (ProcessorShell, MessagesWaitWhileTheTreeIsBuiltOnAnotherThread)
{
    std::atomic<int> ran { 0 };
    std::atomic<bool> ranWhileHeld { false }, released { false };

    std::thread builder (
        [&]
        {
            halvane::MessageThreadHold hold;
            juce::MessageManager::callAsync ([&] { ++ran; });
            juce::Thread::sleep (100);
            ranWhileHeld = ran.load() > 0;
            hold.release();
            released = true;
        });

    runMessagesUntil ([&] { return released && ran.load() > 0; });

    builder.join();
    EXPECT_FALSE (ranWhileHeld.load());
    EXPECT_EQ (ran.load(), 1);

    // On the message thread it holds nothing, so it cannot wait for itself.
    halvane::MessageThreadHold onTheMessageThread;

    // A whole instance built that way, with messages running beside it.
    std::unique_ptr<HalvaneStrellAudioProcessor> built;
    std::atomic<bool> done { false };
    std::thread host (
        [&]
        {
            built = std::make_unique<HalvaneStrellAudioProcessor>();
            done = true;
        });

    runMessagesUntil ([&] { return done.load(); });

    host.join();
    ASSERT_NE (built, nullptr);
    EXPECT_EQ (built->getParameterTree().state.getNumChildren(), HalvaneStrellAudioProcessor::numParameters);
    EXPECT_EQ (built->getCurrentPresetName(), "Amber Memory");
}
