#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

using Access = HalvaneProcessorTestAccess;
using namespace halvane::test;

namespace
{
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

TEST (ProcessorShell, IdentityProgramsAndTail)
{
    HalvaneStrellAudioProcessor p;

    EXPECT_EQ (p.getName(), "Halvane Strell X");
    EXPECT_EQ (p.getTailLengthSeconds(), 30.0);
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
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

    EXPECT_EQ (p.getTotalNumInputChannels(), 0);
    EXPECT_EQ (p.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (p.getBusCount (true), 0);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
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
    EXPECT_EQ (Access::effectScratch (p).getNumChannels(), 2);
    EXPECT_EQ (Access::effectScratch (p).getNumSamples(), 16384);

    const auto* before = Access::effectScratch (p).getReadPointer (0);
    p.prepareToPlay (48000.0, 0);
    EXPECT_EQ (Access::effectScratch (p).getReadPointer (0), before) << "same size: no reallocation";

    p.prepareToPlay (96000.0, 20000);
    EXPECT_EQ (Access::effectScratch (p).getNumSamples(), 20000);
}

TEST (ProcessorShell, OutputStageSanitisesAppliesTheGainRampAndMeters)
{
    auto p = makePreparedProcessor (48000.0, 64);
    setParameter (*p, "output", 1.0f);
    p->prepareToPlay (48000.0, 64); // gain set outright, no ramp
    const auto gain = std::pow (10.0f, 0.15f);
    EXPECT_NEAR (Access::outputGainInUse (*p), gain, 1.0e-5f);

    juce::AudioBuffer<float> buffer (3, 8);
    buffer.clear();
    const float input[] = { 10.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 0.5f, -3.99f, 0.0f };
    for (int i = 0; i < 8; ++i)
        for (int ch = 0; ch < 3; ++ch)
            buffer.setSample (ch, i, input[i]);

    Access::applyOutputStage (*p, buffer);

    const float expected[] = { 4.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.5f, -3.99f, 0.0f };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR (buffer.getSample (0, i), expected[i] * gain, 1.0e-4f) << i;
        EXPECT_NEAR (buffer.getSample (1, i), expected[i] * gain, 1.0e-4f) << i;
    }

    // A third channel is not sanitised, but still gets the gain.
    EXPECT_NEAR (buffer.getSample (2, 0), 10.0f * gain, 1.0e-3f);
    EXPECT_TRUE (std::isnan (buffer.getSample (2, 2)));

    EXPECT_GT (p->getGuiOutputActivity(), 0.0f);
    EXPECT_LE (p->getGuiOutputActivity(), 1.0f);
}

TEST (ProcessorShell, OutputGainRampsTowardTheTargetOncePerBlock)
{
    auto p = makePreparedProcessor (48000.0, 480);
    const auto startGain = Access::outputGainInUse (*p);
    const auto rawDefault = p->getParameterTree().getRawParameterValue ("output")->load();
    EXPECT_NEAR (rawDefault, 33.0f / 39.0f, 0.001f) << "about -3 dB";
    EXPECT_NEAR (startGain, std::pow (10.0f, (39.0f * rawDefault - 36.0f) / 20.0f), 1.0e-5f);

    setParameter (*p, "output", 0.0f);

    juce::AudioBuffer<float> buffer (2, 480);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 1.0f, 480);

    Access::applyOutputStage (*p, buffer);

    const auto c = std::min (0.18f, 1.0f - std::exp (-480.0f / (0.03f * 48000.0f)));
    const auto newGain = startGain * (1.0f - c);
    EXPECT_NEAR (Access::outputGainInUse (*p), newGain, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, 0), startGain, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (0, 240), startGain + 240.0f * (newGain - startGain) / 480.0f, 1.0e-5f);

    // Mute decays geometrically, by 1 - c per block, with c clamped to 0.002..0.18.
    float gain = Access::outputGainInUse (*p);
    for (int block = 0; block < 5; ++block)
    {
        Access::applyOutputStage (*p, buffer);
        gain *= 1.0f - c;
        EXPECT_NEAR (Access::outputGainInUse (*p), gain, 1.0e-5f);
    }

    juce::AudioBuffer<float> empty (2, 0);
    const auto before = Access::outputGainInUse (*p);
    Access::applyOutputStage (*p, empty);
    EXPECT_NEAR (Access::outputGainInUse (*p), before * (1.0f - 0.002f), 1.0e-7f) << "zero-length block";
}

TEST (ProcessorShell, MeterSettlesAtThreeTimesTheRms)
{
    auto p = makePreparedProcessor (48000.0, 512);
    setParameter (*p, "output", 36.0f / 39.0f); // 0 dB
    p->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    const auto amplitude = 0.2f * std::sqrt (2.0f); // RMS 0.2 before the gain

    for (int block = 0; block < 300; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto x = amplitude * std::sin (juce::MathConstants<float>::twoPi * 480.0f * (float) (block * 512 + i) / 48000.0f);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        Access::applyOutputStage (*p, buffer);
    }

    EXPECT_NEAR (p->getGuiOutputActivity(), 0.6f, 0.01f);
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
