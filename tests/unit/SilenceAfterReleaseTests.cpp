#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>

// A chord played and released, then blocks as a host keeps sending them with nothing to play: the tail
// comes to exact silence and the output activity the editor reads stops changing. The reverb's lines,
// left alone, settle into a faint rounding cycle that never fades; it must not outlive the tail.

using namespace halvane::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int blocksPerSecond = 94; // just over one second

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
} // namespace

TEST (SilenceAfterRelease, TheTailEndsInExactSilenceAndTheActivityStandsStill)
{
    const TailCase cases[] = { { "default sound", defaultSound, 30 }, { "largest room", largestRoom, 45 } };
    constexpr int heldSeconds = 2, renderedSeconds = 65;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makePreparedProcessor (sampleRate, blockSize);
        auto& p = *processor;
        c.setUp (p);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        float loudest = 0.0f, lateLoudest = 0.0f;
        int activityChanges = 0;
        auto lastActivity = -1.0f;

        for (int b = 0; b < (heldSeconds + renderedSeconds) * blocksPerSecond; ++b)
        {
            midi.clear();

            for (const auto note : { 48, 55, 60, 64, 67 })
            {
                if (b == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
                else if (b == heldSeconds * blocksPerSecond)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            }

            buffer.clear();
            processLocked (p, buffer, midi);

            const auto peak = std::max (buffer.getMagnitude (0, 0, blockSize), buffer.getMagnitude (1, 0, blockSize));
            loudest = std::max (loudest, peak);

            if (b >= (heldSeconds + c.silentAfterSeconds) * blocksPerSecond)
                lateLoudest = std::max (lateLoudest, peak);

            // The last five seconds: the meter has come to rest.
            const auto activity = p.getGuiOutputActivity();

            if (b >= (heldSeconds + renderedSeconds - 5) * blocksPerSecond && activity != lastActivity)
                ++activityChanges;

            lastActivity = activity;
        }

        EXPECT_GT (loudest, 0.05f) << "the chord sounds";
        EXPECT_EQ (lateLoudest, 0.0f) << c.silentAfterSeconds << " s after the release";
        EXPECT_EQ (activityChanges, 0) << "the activity read moves on";
        EXPECT_EQ (lastActivity, 0.0f);
    }
}
