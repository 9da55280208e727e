/*
 * Plays notes through a hosted instance and judges the audio that comes out: that it is finite,
 * sounds when it should, falls back to exact zero and repeats between instances. Most tests set
 * parameters by id, hand a list of events timed in samples to render() and measure windows of the
 * result. The automation test instead drives processBlock itself, because it changes a parameter
 * before each block.
 */
#include "host/HostHarness.h"

#include <cmath>

using namespace halvane::host;
using juce::MidiMessage;

namespace
{
// The assertion returns from this helper only, so a missing id marks the test as failed while the
// caller carries on.
void setById (juce::AudioPluginInstance& instance, const juce::String& id, float normalised)
{
    auto* parameter = findParameter (instance, id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (normalised);
}

// A short release and no effect tails, so the output can fall back to exact silence; the chosen mode.
void prepareDrySound (juce::AudioPluginInstance& instance, int mode)
{
    setById (instance, "release", 0.0f);
    // Modes 0 to 3 spread evenly over the normalised range, so mode 1 becomes about 0.333. The
    // cpuSaver switch is set to agree with the mode, on from mode 2 upwards.
    setById (instance, "performanceMode", (float) mode / 3.0f);
    setById (instance, "cpuSaver", mode >= 2 ? 1.0f : 0.0f);

    for (const auto* id : { "chorus", "ensemble", "dimension", "reverb", "delayEnabled", "sparkleGlowEnabled" })
        setById (instance, id, 0.0f);
}

// Seconds from the end of the render back to the last non-zero sample.
double silentTailSeconds (const juce::AudioBuffer<float>& audio, double rate)
{
    // Scans backwards and stops at the last frame with a non-zero sample in any channel. Sound in
    // the final frame gives 0, and a buffer that is silent throughout gives its full length.
    for (int i = audio.getNumSamples() - 1; i >= 0; --i)
        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            if (audio.getSample (ch, i) != 0.0f)
                return (audio.getNumSamples() - 1 - i) / rate;

    return audio.getNumSamples() / rate;
}
} // namespace

using HostVoices = HostTest;

TEST_F (HostVoices, ANoteSoundsAtEveryRateAndTheOutputReturnsToExactZero)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto instance = createInstance (rate, 512);
        ASSERT_NE (instance, nullptr);
        prepareDrySound (*instance, 1);

        // Lengths follow the sample rate so that the times stay equal: at 44100 Hz the note-off
        // falls at sample 66150 and the render ends at 463050.
        const auto held = (int) (1.5 * rate);
        const auto total = held + (int) (9.0 * rate);
        const auto audio = render (*instance, total, 512,
                                   { { 100, MidiMessage::noteOn (1, 60, (juce::uint8) 110) }, { held, MidiMessage::noteOff (1, 60) } });

        EXPECT_TRUE (allFinite (audio)) << rate;
        EXPECT_GT (peakLevel (audio, 0, held), 0.01f) << rate;
        // The note-on is at sample 100, so the samples before it must be exactly zero.
        EXPECT_EQ (peakLevel (audio, 0, 100), 0.0f) << rate;
        EXPECT_GT (silentTailSeconds (audio, rate), 1.0) << rate;
        instance->releaseResources();
    }
}

TEST_F (HostVoices, ThirtyThreeOverlappingNotesInFullModeStealAndStaySound)
{
    const auto rate = 48000.0;
    auto instance = createInstance (rate, 256);
    ASSERT_NE (instance, nullptr);
    prepareDrySound (*instance, 0);

    std::vector<ScheduledEvent> events;

    // Notes start 97 samples apart, from 64 up to 3168, on pitches 36 to 68. Channels repeat after
    // 16 notes, so note 16 is on channel 1 again.
    for (int n = 0; n < 33; ++n)
        events.push_back ({ 64 + n * 97, MidiMessage::noteOn (1 + n % 16, 36 + n, (juce::uint8) 100) });

    const auto releaseAt = (int) (1.0 * rate);

    for (int n = 0; n < 33; ++n)
        events.push_back ({ releaseAt + n, MidiMessage::noteOff (1 + n % 16, 36 + n) });

    const auto audio = render (*instance, releaseAt + (int) (9.0 * rate), 256, events);

    EXPECT_TRUE (allFinite (audio));
    // The steal fades one voice over about 32 ms; the chord keeps sounding throughout.
    const auto lastNoteOn = 64 + 32 * 97;
    EXPECT_GT (peakLevel (audio, lastNoteOn, (int) (0.032 * rate)), 0.001f);
    // At 48 kHz this window covers samples 22368 to 31968, after the steal and well before the
    // first note-off at 48000.
    EXPECT_GT (peakLevel (audio, lastNoteOn + (int) (0.4 * rate), (int) (0.2 * rate)), 0.01f);
    // The limit is about 5.65, which is 4 times a gain of 3 dB.
    EXPECT_LE (peakLevel (audio), 4.0f * std::pow (10.0f, 0.15f));
    EXPECT_GT (silentTailSeconds (audio, rate), 1.0);
}

TEST_F (HostVoices, AutomatingEveryParameterBetweenBlocksKeepsTheOutputFinite)
{
    const auto rate = 44100.0;
    const auto blockSize = 128;
    auto instance = createInstance (rate, blockSize);
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    const auto count = juce::jmin (282, parameters.size());
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (77);

    // Makes three passes over the parameters. With 282 of them, blocks 0 to 281 set extremes, 282
    // to 563 random values, and 564 to 845 the defaults.
    for (int block = 0; block < 3 * count; ++block)
    {
        midi.clear();

        // A chord starts each 60 blocks, shifted up by 0 to 4 semitones in turn, and is let go at
        // block 45 of the 60, so changes land on held, released and new notes.
        if (block % 60 == 0)
            for (const auto note : { 48, 55, 60, 64, 67 })
                midi.addEvent (MidiMessage::noteOn (1, note + (block / 60) % 5, (juce::uint8) 100), note % 7);

        if (block % 60 == 45)
            midi.addEvent (MidiMessage::allNotesOff (1), 3);

        // Each parameter in turn jumps to an extreme, a random value, then back to its default.
        auto* parameter = parameters[block % count];
        const auto phase = block / count;
        parameter->setValueNotifyingHost (phase == 0 ? (block % 2 == 0 ? 0.0f : 1.0f)
                                                     : (phase == 1 ? random.nextFloat() : parameter->getDefaultValue()));

        buffer.clear();
        instance->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << "block " << block << " after " << parameter->getName (64);
    }
}

TEST_F (HostVoices, AFixedPresetAndMidiGiveTheSameOutputInEveryInstance)
{
    // Noise, wind and the sparkle glints draw from free-running generators; everything else is seeded
    // by the preset, so with those off two instances must agree sample for sample.
    const std::vector<ScheduledEvent> events {
        { 0, MidiMessage::noteOn (1, 48, (juce::uint8) 100) },
        { 777, MidiMessage::noteOn (1, 55, (juce::uint8) 90) },
        { 2048, MidiMessage::noteOn (2, 62, (juce::uint8) 70) },
        { 30000, MidiMessage::noteOff (1, 48) },
        { 36000, MidiMessage::noteOff (1, 55) },
    };

    juce::AudioBuffer<float> first;

    for (int run = 0; run < 2; ++run)
    {
        // A new instance for each run means that nothing can carry over from the first render to
        // the second.
        auto instance = createInstance (48000.0, 256);
        ASSERT_NE (instance, nullptr);

        for (const auto* id : { "whiteNoiseMix", "pinkNoiseMix", "windAmount", "sparkleAmount", "sparkleMix" })
            setById (*instance, id, 0.0f);
        setById (*instance, "sparkleGlowEnabled", 0.0f);

        const auto audio = render (*instance, 48000, 256, events);
        ASSERT_TRUE (allFinite (audio));
        // Two silent renders would match trivially, so the comparison counts only if there is
        // sound.
        ASSERT_GT (peakLevel (audio), 0.01f);

        if (run == 0)
        {
            // The copy has to outlive audio, which is destroyed at the end of this run.
            first.makeCopyOf (audio);
            continue;
        }

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), first.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    }
}
