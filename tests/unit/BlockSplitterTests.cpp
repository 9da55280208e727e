/*
 * Drives the block splitter with hand-built MIDI buffers and checks the exact order of its two
 * callbacks, one for a stretch of samples and one for an event. `trace` joins the calls into one
 * string, so a single comparison covers order, bounds and event positions. The first test varies
 * positions, block length and channel count; the second varies the kind of message.
 */
#include "processor/engine/BlockSplitter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Records the calls as text: "R0-100" for a rendered segment, "E90@0" for a handled event.
std::string trace (const juce::MidiBuffer& midi, int numSamples, int numChannels = 2)
{
    std::string log;
    // The high nibble of the status byte gives the kind of event without its channel: 0x90 logs as
    // 9, and a pitch wheel on channel 2, 0xe1, logs as 14.
    halvane::splitBlockAtEvents (
        midi, numSamples, numChannels, [&] (int start, int end) { log += "R" + std::to_string (start) + "-" + std::to_string (end) + " "; },
        [&] (const juce::MidiMessageMetadata& e)
        { log += "E" + std::to_string (e.data[0] >> 4) + "@" + std::to_string (e.samplePosition) + " "; });
    return log;
}

juce::MidiMessage noteOn() { return juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100); }
} // namespace

TEST (BlockSplitter, RendersUpToEachEventThenHandlesIt)
{
    struct Case
    {
        std::vector<int> positions;
        int numSamples;
        int numChannels;
        std::string expected;
    };

    const Case cases[] = {
        { {}, 256, 2, "R0-256 " },
        { { 0, 0, 100 }, 256, 2, "E9@0 E9@0 R0-100 E9@100 R100-256 " },
        { { 255 }, 256, 2, "R0-255 E9@255 R255-256 " },
        { { 300 }, 256, 2, "R0-256 E9@300 " }, // beyond the block: no tail segment
        { { -5, 10 }, 256, 2, "E9@-5 R0-10 E9@10 R10-256 " },
        { { 10, 10 }, 256, 0, "E9@10 E9@10 " }, // no channels: events still handled
        { { 0 }, 0, 2, "E9@0 " },               // empty block
    };

    for (const auto& c : cases)
    {
        juce::MidiBuffer midi;
        for (auto pos : c.positions)
            midi.addEvent (noteOn(), pos);

        EXPECT_EQ (trace (midi, c.numSamples, c.numChannels), c.expected);
    }
}

TEST (BlockSplitter, OnlyWellFormedChannelMessagesReachTheHandler)
{
    juce::MidiBuffer midi;
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    // The 37 bytes not listed are zero, so this message has no closing 0xf7.
    const juce::uint8 longSysex[40] = { 0xf0, 0x01, 0x02 };
    const juce::uint8 clock[] = { 0xf8 };
    // A note-on takes three bytes and this has two, so the trace expects a cut at 40 but no event
    // there.
    const juce::uint8 truncatedNote[] = { 0x90, 60 };
    const juce::uint8 programChange[] = { 0xc0, 5 };

    midi.addEvent (sysex, (int) sizeof (sysex), 10);
    midi.addEvent (longSysex, (int) sizeof (longSysex), 20);
    midi.addEvent (clock, (int) sizeof (clock), 30);
    midi.addEvent (truncatedNote, (int) sizeof (truncatedNote), 40);
    midi.addEvent (programChange, (int) sizeof (programChange), 60);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 70);

    // Dropped events still split the block at their positions; the audio is the same either way.
    EXPECT_EQ (trace (midi, 100), "R0-10 R10-20 R20-30 R30-40 R40-60 E12@60 R60-70 E14@70 R70-100 ");
}
