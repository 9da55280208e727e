/*
 * For nine pairs of sample rate and block size, a fresh plug-in instance renders twelve blocks of
 * scheduled notes, controllers and pitch bend, and the result must be two channels of finite
 * samples.
 */
#include "host/HostHarness.h"

using namespace halvane::host;

using HostAudio = HostTest;

TEST_F (HostAudio, ScheduledMidiAcrossBlockBoundariesRendersFiniteStereo)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto blockSize : { 64, 512, 1000 })
        {
            auto instance = createInstance (rate, blockSize);
            ASSERT_NE (instance, nullptr);

            // Positions count from the start of the render and sit around block edges. With blocks
            // of 64, the second note falls on sample 63, the last of block one, the third on 64,
            // offset 0 of block two, and the pedal on 199, offset 7 of block four.
            std::vector<ScheduledEvent> events {
                { 0, juce::MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
                { blockSize - 1, juce::MidiMessage::noteOn (2, 55, (juce::uint8) 90) },
                { blockSize, juce::MidiMessage::noteOn (3, 60, (juce::uint8) 80) },
                { blockSize * 3 + 7, juce::MidiMessage::controllerEvent (1, 64, 127) },
                { blockSize * 4, juce::MidiMessage::pitchWheel (1, 0) },
                { blockSize * 6 + 1, juce::MidiMessage::noteOff (1, 48) },
                { blockSize * 6 + 2, juce::MidiMessage::controllerEvent (1, 64, 0) },
                { blockSize * 8, juce::MidiMessage::allNotesOff (1) },
            };

            const auto audio = render (*instance, blockSize * 12, blockSize, events);
            EXPECT_EQ (audio.getNumChannels(), 2);
            EXPECT_TRUE (allFinite (audio)) << rate << " Hz, block " << blockSize;
            instance->releaseResources();
        }
    }
}
