#pragma once

// Splits one audio block at its MIDI event positions, so that every event takes effect at its own sample.

#include <juce_audio_basics/juce_audio_basics.h>

namespace halvane
{
// Only channel messages reach the note handler. Anything else (SysEx above all) is dropped before a
// juce::MidiMessage is built from it, so a long message can never make the audio thread allocate.
inline bool isHandledChannelMessage (const juce::MidiMessageMetadata& event) noexcept
{
    if (event.numBytes <= 0 || event.numBytes > 3 || event.data == nullptr)
        return false;

    const auto status = event.data[0];

    if (status < 0x80 || status >= 0xf0)
        return false;

    return juce::MidiMessage::getMessageLengthFromFirstByte (status) == event.numBytes;
}

// Calls renderSegment (start, end) for each stretch of audio between events and handleEvent (event)
// for each usable event, in buffer order. Positions are clamped into the block; several events at one
// position give no empty segment; nothing is rendered without channels.
template <typename RenderSegment, typename HandleEvent>
void splitBlockAtEvents (const juce::MidiBuffer& midi, int numSamples, int numChannels, RenderSegment&& renderSegment,
                         HandleEvent&& handleEvent)
{
    int last = 0;

    for (const auto event : midi)
    {
        const auto pos = juce::jlimit (0, juce::jmax (0, numSamples), event.samplePosition);

        if (pos > last)
        {
            if (numChannels > 0)
                renderSegment (last, pos);

            last = pos;
        }

        if (isHandledChannelMessage (event))
            handleEvent (event);
    }

    if (numChannels > 0 && numSamples - last > 0)
        renderSegment (last, numSamples);
}
} // namespace halvane
