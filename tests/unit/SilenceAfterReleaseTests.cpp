#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

// A chord played and released, then blocks as a host keeps sending them with nothing to play: the tail
// comes to exact silence and the output activity the editor reads stops changing. The reverb's lines,
// left alone, settle into a faint rounding cycle that never fades; it must not outlive the tail. Nor may
// the step to silence be heard: whatever the cut drops has already faded below -90 dBFS.

using namespace halvane::test;

namespace
{
constexpr int blockSize = 512;

struct TailCase
{
    const char* name;
    void (*setUp) (HalvaneStrellAudioProcessor&);
    int silentAfterSeconds; // from the release on, every sample is exactly 0
};

void defaultSound (HalvaneStrellAudioProcessor&) {}

// The largest room with the least damping and the reverb fully in: the longest tail and the loudest cycle.
void largestRoom (HalvaneStrellAudioProcessor& p)
{
    setParameter (p, "reverb", 1.0f);
    for (const auto* id : { "reverbSize", "reverbAmount", "reverbMix", "space", "air", "width" })
        setParameter (p, id, 1.0f);
    setParameter (p, "reverbDamp", 0.0f);
}

int blocksFor (double seconds, double sampleRate) { return (int) std::ceil (seconds * sampleRate / blockSize); }

// What a fall into a block of exact zeros cut off: the loudest of the `window` blocks before it, over every
// such fall in one channel's block peaks.
float loudestBeforeSilence (const std::vector<float>& blockPeaks, int window)
{
    auto loudest = 0.0f;

    for (size_t b = 1; b < blockPeaks.size(); ++b)
    {
        if (blockPeaks[b] == 0.0f && blockPeaks[b - 1] != 0.0f)
        {
            const auto end = blockPeaks.begin() + (std::ptrdiff_t) b;
            loudest = std::max (loudest, *std::max_element (end - (std::ptrdiff_t) std::min (b, (size_t) window), end));
        }
    }

    return loudest;
}
} // namespace

TEST (SilenceAfterRelease, TheTailFadesInaudiblyIntoExactSilenceAndTheActivityStandsStill)
{
    const TailCase cases[] = { { "default sound", defaultSound, 30 }, { "largest room", largestRoom, 45 } };
    constexpr double heldSeconds = 2.0;
    const auto inaudible = juce::Decibels::decibelsToGain (-90.0f);

    // The reverb's lines are sized by the rate, and so is its cycle.
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.name << " at " << sampleRate << " Hz");
            auto processor = makePreparedProcessor (sampleRate, blockSize);
            auto& p = *processor;
            c.setUp (p);

            // Ten seconds of the silence: long enough to see it hold and the meter rest through the last five.
            const auto releaseBlock = blocksFor (heldSeconds, sampleRate);
            const auto silentFrom = releaseBlock + blocksFor (c.silentAfterSeconds, sampleRate);
            const auto numBlocks = silentFrom + blocksFor (10.0, sampleRate);
            const auto restingFrom = numBlocks - blocksFor (5.0, sampleRate);

            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            std::vector<float> blockPeaks[2];
            float loudest = 0.0f, lateLoudest = 0.0f;
            int activityChanges = 0;
            auto lastActivity = -1.0f;

            for (int b = 0; b < numBlocks; ++b)
            {
                midi.clear();

                for (const auto note : { 48, 55, 60, 64, 67 })
                {
                    if (b == 0)
                        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                    else if (b == releaseBlock)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                }

                buffer.clear();
                processLocked (p, buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto peak = buffer.getMagnitude (ch, 0, blockSize);
                    blockPeaks[ch].push_back (peak);
                    loudest = std::max (loudest, peak);

                    if (b >= silentFrom)
                        lateLoudest = std::max (lateLoudest, peak);
                }

                const auto activity = p.getGuiOutputActivity();

                if (b >= restingFrom && activity != lastActivity)
                    ++activityChanges;

                lastActivity = activity;
            }

            EXPECT_GT (loudest, 0.05f) << "the chord sounds";
            EXPECT_EQ (lateLoudest, 0.0f) << c.silentAfterSeconds << " s after the release";
            EXPECT_EQ (activityChanges, 0) << "the activity read moves on";
            EXPECT_EQ (lastActivity, 0.0f);

            // Where a channel falls silent, its last tenth of a second was already below -90 dBFS: the cut
            // drops a tail that has faded out, never one still sounding.
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto cutOff = loudestBeforeSilence (blockPeaks[ch], blocksFor (0.1, sampleRate));
                EXPECT_LT (cutOff, inaudible) << "channel " << ch << " falls silent from "
                                              << juce::Decibels::toString (juce::Decibels::gainToDecibels (cutOff), 1) << "FS";
            }
        }
    }
}
