/*
 * Feeds the same random signal and settings to the engine's chorus and delay line and to JUCE's,
 * stopping at the first sample whose bits differ. Then an engine rig renders a chord, a long rest
 * and a second chord twice, with silence skipping off and on, and the two recordings are compared
 * sample by sample. The random generators have fixed seeds, so a failure comes back at the same
 * place on the same build.
 */
#include "processor/engine/EffectsLines.h"
#include "support/EngineRig.h"

#include <cstring>
#include <random>

// The effects' own delay lines against JUCE's, bit for bit, and the chain's skipping of silence: a render
// with a long silence in the middle is the render that runs every stage through it, within -120 dBFS.

using namespace halvane::test;
using halvane::PresetData;

namespace
{
// Stricter than ==, which treats 0.0 and -0.0 as equal; here they differ.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }

// Random-length stretches of a two-tone signal and of silence.
struct Signal
{
    std::mt19937 random { 77 };
    int remaining = 0;
    bool sounding = true;
    long position = 0;

    float next (int channel)
    {
        // Channel 0 counts down the current stretch and channel 1 moves time on, so callers must
        // ask for 0 and then 1, once each per sample. The first call finds `remaining` at 0 and
        // flips `sounding`, so the signal opens with silence.
        if (channel == 0 && --remaining <= 0)
        {
            sounding = ! sounding;
            remaining = std::uniform_int_distribution<int> (1, 3000) (random);
        }

        // Channel 1 runs 17 samples ahead, so the two channels differ and swapping them would
        // show.
        const auto t = (double) (position + (channel == 1 ? 17 : 0)) / 48000.0;

        if (channel == 1)
            ++position;

        return sounding ? (float) (0.5 * std::sin (1381.0 * t) + 0.3 * std::sin (2917.0 * t)) : 0.0f;
    }
};
} // namespace

TEST (EffectsLines, TheChorusIsJucesChorusSampleForSample)
{
    constexpr int maxBlock = 300;
    juce::dsp::Chorus<float> reference;
    halvane::ModulationChorus chorus;
    const juce::dsp::ProcessSpec spec { 48000.0, (juce::uint32) maxBlock, 2 };
    reference.prepare (spec);
    chorus.prepare (spec);

    std::mt19937 random (5);
    const auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    Signal signal;
    juce::AudioBuffer<float> a (2, maxBlock), b (2, maxBlock);

    for (int block = 0; block < 600; ++block)
    {
        // Settings as the effects chain sets them, some blocks moving, some resting.
        if (block % 7 < 3)
        {
            // Settings move in the first three blocks of each seven. The mix is 1 except on a few
            // of those blocks, such as 0, 50 and 100; block 150 changes nothing, because 150 % 7
            // is 3. Each value is drawn once and handed to both choruses.
            const auto rate = uniform (0.03f, 0.95f), depth = uniform (0.05f, 0.95f), centre = uniform (1.0f, 20.0f),
                       feedback = uniform (0.0f, 0.22f), mix = block % 50 == 0 ? uniform (0.0f, 1.0f) : 1.0f;
            reference.setRate (rate);
            chorus.setRate (rate);
            reference.setDepth (depth);
            chorus.setDepth (depth);
            reference.setCentreDelay (centre);
            chorus.setCentreDelay (centre);
            reference.setFeedback (feedback);
            chorus.setFeedback (feedback);
            reference.setMix (mix);
            chorus.setMix (mix);
        }

        // Lengths from one sample up to the prepared maximum shift the block boundaries about, so
        // state carried from one block to the next is tested at many points.
        const auto length = std::uniform_int_distribution<int> (1, maxBlock) (random);

        for (int i = 0; i < length; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                // Drawn once and written to both buffers, because another call to `next` would
                // move the signal on.
                const auto x = signal.next (ch);
                a.setSample (ch, i, x);
                b.setSample (ch, i, x);
            }

        juce::dsp::AudioBlock<float> block2 (a.getArrayOfWritePointers(), 2, 0, (size_t) length);
        reference.process (juce::dsp::ProcessContextReplacing<float> (block2));
        chorus.process (b.getWritePointer (0), b.getWritePointer (1), length);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (sameBits (a.getSample (ch, i), b.getSample (ch, i)))
                    << "block " << block << ", channel " << ch << ", sample " << i << ": " << a.getSample (ch, i) << " against "
                    << b.getSample (ch, i);
    }
}

TEST (EffectsLines, TheDelayLineIsJucesDelayLineSampleForSample)
{
    constexpr int maximumDelay = 6000;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference { maximumDelay };
    reference.prepare ({ 48000.0, 512, 1 });
    halvane::MonoDelayLine line;
    line.setMaximumDelayInSamples (maximumDelay);
    ASSERT_EQ (line.getMaximumDelayInSamples(), reference.getMaximumDelayInSamples());

    std::mt19937 random (9);
    Signal signal;

    for (int n = 0; n < 60000; ++n)
    {
        // Delays from the shortest to the longest the line holds, whole and fractional.
        if (n % 400 == 0)
        {
            const auto wide = std::uniform_real_distribution<float> (1.0f, (float) maximumDelay) (random);
            // The delay is whole at multiples of 1200, the full 6000 at other multiples of 2000,
            // and as drawn otherwise. So sample 2000 sets the maximum, while 6000 sets a whole
            // number, since the first test wins.
            const auto delay = n % 1200 == 0 ? std::floor (wide) : (n % 2000 == 0 ? (float) maximumDelay : wide);
            reference.setDelay (delay);
            line.setDelay (delay);
            ASSERT_EQ (line.getDelay(), reference.getDelay());
        }

        const auto x = signal.next (0);
        // The line is mono, but channel 1 must still be asked: only that call advances the
        // signal's time.
        signal.next (1);
        // Both lines are read before they are written, because the sample written contains 0.6 of
        // the one just read.
        const auto y1 = reference.popSample (0);
        const auto y2 = line.read();
        ASSERT_TRUE (sameBits (y1, y2)) << "sample " << n;
        reference.pushSample (0, x + 0.6f * y1);
        line.write (x + 0.6f * y2);
    }
}

//==============================================================================
namespace
{
// A pad through all three effects: a wide chorus, a delay with feedback and a small reverb.
PresetData effectsPad()
{
    auto p = plainPad();
    p.osc1Wave = 3;
    p.chorus = p.ensemble = p.reverb = p.delayEnabled = true;
    p.chorusAmount = 0.7f;
    p.ensembleAmount = 0.5f;
    p.chorusMix = 0.5f;
    p.width = 0.6f;
    p.delayMix = 0.3f;
    p.delayTime = 0.2f;
    p.delayFeedback = 0.35f;
    p.reverbAmount = 0.6f;
    p.reverbMix = 0.5f;
    p.reverbSize = 0.3f;
    return p;
}

struct SilenceRender
{
    std::vector<float> left, right;
    halvane::EffectsChain::SkippedBlocks skipped;
};

// A chord, about 9 s of silence in which the chorus rate and the reverb size are edited, then a second
// chord through the chorus, delay and reverb.
SilenceRender renderWithSilence (bool skipping)
{
    // A block lasts 10 ms, so block numbers count hundredths of a second: the first chord is held
    // from 0 to 0.3 s, the settings change at 4 s, and the second chord is held from 10 to 10.6 s.
    constexpr int blockSize = 480;
    EngineRig rig (48000.0, blockSize, effectsPad());
    rig.effects().setSilenceSkipping (skipping);
    SilenceRender result;

    for (int block = 0; block < 1100; ++block)
    {
        if (block == 400)
        {
            // The edit falls inside the rest, so a stage that is being skipped must still take it
            // in, or the second chord would come out different.
            rig.currentPad.chorusRate = 0.6f;
            rig.currentPad.reverbSize = 0.45f;
            rig.sync();
        }

        const auto on = [] (int note) { return juce::MidiMessage::noteOn (1, note, 0.8f); };
        const auto off = [] (int note) { return juce::MidiMessage::noteOff (1, note); };
        juce::AudioBuffer<float> out;

        // The notes start 3 and 5 samples into the block, so a skipped stage has to wake for a
        // block whose first samples are still without the new chord.
        if (block == 0 || block == 1000)
            out = rig.render (blockSize, { { 3, on (48) }, { 5, on (55) } });
        else if (block == 30 || block == 1060)
            out = rig.render (blockSize, { { 0, off (48) }, { 0, off (55) } });
        else
            out = rig.render (blockSize);

        result.left.insert (result.left.end(), out.getReadPointer (0), out.getReadPointer (0) + blockSize);
        result.right.insert (result.right.end(), out.getReadPointer (1), out.getReadPointer (1) + blockSize);
    }

    result.skipped = rig.effects().getSkippedBlocks();
    return result;
}
} // namespace

TEST (EffectsSilence, ASilenceInTheMiddleSoundsAsWhenEveryStageRunsThroughIt)
{
    const auto full = renderWithSilence (false);
    const auto skipping = renderWithSilence (true);

    // The reference render must skip nothing, or the comparison would set one skipping render
    // against another.
    EXPECT_EQ (full.skipped.modulation + full.skipped.delay + full.skipped.reverb, 0);
    // Each stage skipped part of the silence.
    EXPECT_GT (skipping.skipped.modulation, 200);
    EXPECT_GT (skipping.skipped.delay, 100);
    EXPECT_GT (skipping.skipped.reverb, 100);

    float largest = 0.0f, peak = 0.0f;

    // Both renders hold 1100 x 480 = 528000 samples a side, so one index serves all four vectors.
    for (size_t i = 0; i < full.left.size(); ++i)
    {
        largest = std::max ({ largest, std::abs (full.left[i] - skipping.left[i]), std::abs (full.right[i] - skipping.right[i]) });
        peak = std::max (peak, std::abs (full.left[i]));
    }

    EXPECT_GT (peak, 0.05f) << "the chords sound";
    EXPECT_LT (largest, 1.0e-6f) << "-120 dBFS";

    // The second chord, from its first sample: the chorus's LFO moved through the silence.
    const auto second = (size_t) 1000 * 480;
    float secondPeak = 0.0f;

    // The loop above has already compared this stretch; this one makes sure that there is a chord
    // in it, since two silent endings would match just as well.
    for (auto i = second; i < full.left.size(); ++i)
        secondPeak = std::max (secondPeak, std::abs (full.left[i]));

    EXPECT_GT (secondPeak, 0.05f);
}
