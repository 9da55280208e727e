/*
 * Drives the voice renderer through a test rig and checks the audio it returns together with the
 * voice and renderer fields it leaves behind. Notes enter either as MIDI at a sample position
 * through render, or directly through noteOn before renderVoices is called. Many tests then
 * overwrite a running field, such as a gain or a frequency, so that the next samples start from a
 * known value and the result can be compared with a closed formula. Since smoothing, fades and
 * glides advance with the samples rendered, the sample counts passed in are part of the expected
 * numbers.
 */
#include "processor/engine/VoiceRendering.h"
#include "support/EngineRig.h"
#include "support/VoiceTestSupport.h"

#include <cmath>

using namespace halvane::test;
using juce::MidiMessage;

namespace
{
// Strikes the notes before anything is rendered, so all of them share the first rendered sample.
// The order of the list matters to callers: with { 57, 69 } voice 1 is the second note and glides
// from the first.
std::unique_ptr<EngineRig> playingEngine (double rate, const Pad& pad, std::initializer_list<int> notes)
{
    auto rig = std::make_unique<EngineRig> (rate, 512, pad);

    for (const auto note : notes)
        rig->noteOn (note, 1.0f);

    return rig;
}

// The values the renderer would take for a segment from the audio-side record now.
halvane::RenderSegment segmentValues (EngineRig& rig)
{
    halvane::RenderSegment g;
    auto& m = rig.matrix();
    // Reads the audio-side preset and the matrix sums as they stand, so render at least once
    // before calling this: rendering is what brings the audio-side record up to date with the pad.
    halvane::computeRenderSegment (g, rig.voices().audioSidePreset(), m.getVoiceSums(), m.getSampleSums(), m.getRawSums(),
                                   rig.voices().getSampleRate());
    return g;
}
} // namespace

TEST (Renderer, ANoteSoundsAndTheEngineFallsBackToExactSilence)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        EngineRig p (rate, 512, plainPad (1));

        const auto held = p.render (512, { { 0, MidiMessage::noteOn (1, 57, (juce::uint8) 110) } });
        EXPECT_TRUE (allFinite (held)) << rate;
        auto peak = 0.0f;

        // Twenty blocks of 512 are 10240 samples, about 107 ms at 96 kHz and 232 ms at 44.1 kHz,
        // so the peak has to be reached within that time at every rate.
        for (int b = 0; b < 20; ++b)
        {
            const auto more = p.render (512);
            EXPECT_TRUE (allFinite (more)) << rate;
            peak = std::max (peak, peakLevel (more));
        }

        EXPECT_GT (peak, 0.05f) << rate;

        p.render (512, { { 10, MidiMessage::noteOff (1, 57) } });
        EXPECT_LT (p.renderUntilIdle (512, 400), 400) << rate;
        EXPECT_EQ (p.activeVoices(), 0);

        // The comparison with zero is exact on purpose: a residue far too small to hear would
        // still fail here.
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (peakLevel (p.render (512)), 0.0f) << rate;
    }
}

TEST (Renderer, ANoteAtSampleKIsSilentBeforeKAndSoundsAfterIt)
{
    for (const auto k : { 1, 100, 257, 511 })
    {
        EngineRig p (48000.0, 512, plainPad (0));
        p.render (512);

        const auto first = p.render (512, { { k, MidiMessage::noteOn (2, 69, (juce::uint8) 127) } });
        const auto second = p.render (512);

        // Covers samples 0 to k - 1, so sample k itself may already sound.
        EXPECT_EQ (peakLevel (first, 0, k), 0.0f) << k;
        EXPECT_GT (peakLevel (second), 0.01f) << k;

        // With k = 511 a single sample of the block is left, too little to demand sound from; the
        // second block covers that case.
        if (k < 400)
        {
            EXPECT_GT (peakLevel (first, k, 512 - k), 0.0f) << k;
        }
    }
}

TEST (Renderer, LoudnessNormalisationTargetAndTimeConstants)
{
    const auto rate = 48000.0;

    // One held voice keeps the gain at 1; two settle at 1 / sqrt(1.62).
    {
        auto rig = playingEngine (rate, plainPad (0), { 60 });
        // Half a second is more than five of the 90 ms time constants and over eighty of the 6 ms
        // one, so the gain has settled whichever way it moved.
        rig->renderVoices (24000);
        EXPECT_FLOAT_EQ (rig->renderer().normalisationGain, 1.0f);

        rig->noteOn (67, 1.0f);
        rig->renderVoices (24000);
        EXPECT_NEAR (rig->renderer().normalisationGain, 0.7857f, 0.0001f);
    }

    // Lowering takes about 6 ms, raising about 90 ms (time constants).
    {
        auto rig = playingEngine (rate, plainPad (0), { 60, 67 });
        // Setting the gain by hand gives the fall a known start. 0.006 * 48000 is 288 samples, one
        // time constant, after which e^-1 of the gap is left: 0.7857 + 0.2143 * 0.3679 is about
        // 0.8645.
        rig->renderer().normalisationGain = 1.0f;
        rig->renderVoices ((int) (0.006 * rate));
        const auto target = 1.0f / std::sqrt (1.62f);
        EXPECT_NEAR (rig->renderer().normalisationGain, target + (1.0f - target) * std::exp (-1.0f), 0.002f);
    }

    {
        auto rig = playingEngine (rate, plainPad (0), { 60 });
        // The same check upwards: 4320 samples are one time constant of 90 ms, and the gap of 0.5
        // shrinks to 0.184, which leaves the gain near 0.816.
        rig->renderer().normalisationGain = 0.5f;
        rig->renderVoices ((int) (0.09 * rate));
        EXPECT_NEAR (rig->renderer().normalisationGain, 1.0f - 0.5f * std::exp (-1.0f), 0.002f);
    }
}

TEST (Renderer, EngineGainAndChannelLayout)
{
    // Engine gain 0 decays the gain in use by 0.45 % per sample and snaps it to 0.
    {
        auto pad = plainPad (0);
        auto rig = playingEngine (48000.0, pad, { 60 });
        rig->currentPad.engineGain = 0.0f;
        rig->voices().setAudioSidePresetInitialised (false); // take the new gain without the record's glide
        rig->renderer().engineGainInUse = 1.0f;
        rig->renderVoices (100);
        // 0.9955 to the power of 100 is about 0.637.
        EXPECT_NEAR (rig->renderer().engineGainInUse, std::pow (1.0f - 0.0045f, 100.0f), 1.0e-4f);

        rig->renderVoices (48000);
        EXPECT_EQ (rig->renderer().engineGainInUse, 0.0f);
    }

    // Above 2 the engine gain acts as 2; rising moves by 0.15 % per sample.
    {
        auto rig = playingEngine (48000.0, plainPad (0), { 60 });
        rig->currentPad.engineGain = 7.0f;
        rig->voices().setAudioSidePresetInitialised (false);
        rig->renderer().engineGainInUse = 1.0f;
        rig->renderVoices (200);
        // The gap to the target 2 starts at 1 and shrinks to 0.9985^200, about 0.741, so the gain
        // reads about 1.259. Aiming at the unclamped 7 would give about 2.56 instead.
        EXPECT_NEAR (rig->renderer().engineGainInUse, 2.0f - std::pow (1.0f - 0.0015f, 200.0f), 1.0e-4f);
    }

    // The mono voice bus: one channel gets (out + out) * 0.7071, two channels get out each, the same sample.
    {
        // Two rigs with the same pad and note are needed because rendering advances the voices: a
        // second call on one rig would return later samples, not the same ones in another layout.
        auto stereoRig = playingEngine (48000.0, plainPad (0), { 60 });
        auto monoRig = playingEngine (48000.0, plainPad (0), { 60 });
        const auto stereo = stereoRig->renderVoices (2000, 2);
        const auto mono = monoRig->renderVoices (2000, 1);
        // This continues the stereo rig after its 2000 samples, so the result is compared with its
        // own first channel and not with the earlier buffer.
        const auto three = stereoRig->renderVoices (64, 3);

        for (int i = 0; i < 2000; ++i)
        {
            ASSERT_EQ (stereo.getSample (0, i), stereo.getSample (1, i));
            ASSERT_FLOAT_EQ (mono.getSample (0, i), 2.0f * stereo.getSample (0, i) * 0.7071f) << i;
        }

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (three.getSample (2, i), three.getSample (0, i));

        EXPECT_GT (peakLevel (stereo), 0.01f);
    }
}

TEST (Renderer, AStolenVoiceStartsItsNoteOnTheSampleAfterItsFade)
{
    auto pad = plainPad (0);
    pad.glideEnabled = true;
    pad.glideTime = 0.5f;
    EngineRig p (44100.0, 512, pad);

    // Notes 40 to 71 fill the 32 voices, so the next note has to steal one. It takes voice 0,
    // which holds the first note, 40.
    for (int n = 0; n < 32; ++n)
        p.noteOn (40 + n, 1.0f);

    p.noteOn (96, 0.6f);
    auto& v = p.voice (0);
    ASSERT_TRUE (v.pendingStart);
    ASSERT_EQ (v.fadeSamplesRemaining, 1411);
    // Copied now because the pending fields belong to the steal. The glide starts from note 71,
    // the last one struck before the steal, and not from note 40, which this voice was playing.
    const auto glideSource = v.pendingFrequency;
    EXPECT_DOUBLE_EQ (glideSource, juce::MidiMessage::getMidiNoteInHertz (71));

    // Exactly the length of the fade: the counter reaches 0, yet the voice still carries its old
    // note. The new note starts in the next sample, which is why a single sample is rendered after
    // this.
    p.renderVoices (1411);
    EXPECT_TRUE (v.pendingStart);
    EXPECT_EQ (v.note, 40);
    EXPECT_EQ (v.fadeSamplesRemaining, 0);

    p.renderVoices (1);
    EXPECT_FALSE (v.pendingStart);
    EXPECT_EQ (v.note, 96);
    EXPECT_TRUE (v.gate && ! v.released);
    EXPECT_FLOAT_EQ (v.velocity, 0.6f);
    // It glides from the frequency stored at the steal, one step taken in this sample.
    EXPECT_GT (v.currentFrequency, glideSource);
    EXPECT_LT (v.currentFrequency, v.targetFrequency);

    // A note-off for the pending note cancels it: the voice finishes its fade and is reset.
    p.noteOn (97, 1.0f);
    int index = -1;

    // Searches for the pending note, so the test does not depend on which voice the second steal
    // picks.
    for (int i = 0; i < halvane::numVoices; ++i)
        if (p.voice (i).pendingNote == 97)
            index = i;

    // Stops the test when nothing was found, since -1 would be used as a voice index below.
    ASSERT_GE (index, 0);
    p.noteOff (97);
    auto& cancelled = p.voice (index);
    EXPECT_FALSE (cancelled.pendingStart);
    EXPECT_TRUE (cancelled.fastRelease);
    // One sample more than the 1411 of the fade, because the voice is dealt with in the sample
    // after its counter runs out.
    p.renderVoices (1412);
    EXPECT_FALSE (cancelled.active);
}

TEST (Renderer, GlideCoversNinetyNinePercentOfItsDistanceInItsTime)
{
    struct Case
    {
        float time;
        double seconds;
        double coveredOctaves;
    };

    // The distance left shrinks exponentially, so 1 % remains after the full time and its square
    // root, 10 %, after half of it: hence 0.9 at 0.25 s. The last case shows a glide time of 6 s
    // acting as 2 s.
    for (const auto c : { Case { 0.5f, 0.5, 0.99 }, Case { 0.5f, 0.25, 0.9 }, Case { 6.0f, 2.0, 0.99 } })
    {
        auto pad = plainPad (0);
        pad.glideEnabled = true;
        pad.glideTime = c.time;
        auto rig = playingEngine (48000.0, pad, { 57, 69 });
        auto& v = rig->voice (1);
        ASSERT_DOUBLE_EQ (v.currentFrequency, 220.0);

        rig->renderVoices ((int) std::lround (c.seconds * 48000.0));
        // Notes 57 and 69 are 220 and 440 Hz, exactly one octave apart, so the logarithm to base 2
        // reads directly as the share covered. The glide is even in pitch, not in hertz.
        EXPECT_NEAR (std::log2 (v.currentFrequency / 220.0), c.coveredOctaves, 0.002) << c.time << " " << c.seconds;
    }

    // Without glide the first sample lands on the target.
    auto rig = playingEngine (48000.0, plainPad (0), { 57 });
    auto& v = rig->voice (0);
    v.currentFrequency = 300.0;
    rig->renderVoices (1);
    EXPECT_EQ (v.currentFrequency, v.targetFrequency);
}

TEST (Renderer, ControlTicksKeepTheirTimeConstantsInEveryMode)
{
    struct Case
    {
        int mode, interval;
    };

    float cutoffAfter[4] {};

    for (const auto c : { Case { 0, 4 }, Case { 1, 8 }, Case { 2, 16 }, Case { 3, 32 } })
    {
        auto pad = plainPad (c.mode);
        pad.filter1Enabled = true;
        pad.filter1Cutoff = 2000.0f;
        auto rig = playingEngine (48000.0, pad, { 60 });
        // 32 samples hold a whole number of ticks in every mode, from eight of 4 samples to one of
        // 32.
        rig->renderVoices (32);

        const auto g = segmentValues (*rig);
        EXPECT_EQ (g.controlInterval, c.interval);
        // One tick has to do the work of all the samples it stands for, so the per-sample factor
        // is raised to the interval: 4 samples give about 0.0046 and 32 about 0.0362. A fixed step
        // per tick would make the glide speed depend on the mode.
        EXPECT_NEAR (g.incrementSmoothing, 1.0 - std::pow (0.99885, c.interval), 1.0e-12);
        EXPECT_NEAR (g.cutoffSmoothing, 1.0f - std::pow (0.99885f, (float) c.interval), 1.0e-6f);
        EXPECT_NEAR (g.resonanceSmoothing, 1.0f - std::pow (0.999f, (float) c.interval), 1.0e-6f);

        // 960 samples in total are 20 ms and divide by every interval, 240 ticks in mode 0 and 30
        // in mode 3, so no mode stops partway between two ticks.
        rig->renderVoices (960 - 32);
        cutoffAfter[c.mode] = rig->voice (0).filter1Cutoff;
    }

    // The cutoff has moved well away from 2000 Hz, by the same amount in every mode.
    EXPECT_LT (cutoffAfter[0], 1500.0f);

    for (int mode = 1; mode < 4; ++mode)
        EXPECT_NEAR (cutoffAfter[mode], cutoffAfter[0], cutoffAfter[0] * 0.002f) << mode;

    // A segment shorter than the interval still ticks at its first sample.
    auto pad = plainPad (3);
    pad.filter1Enabled = true;
    auto longSegment = playingEngine (48000.0, pad, { 60 });
    auto shortSegments = playingEngine (48000.0, pad, { 60 });
    longSegment->renderVoices (32);

    for (int i = 0; i < 32; ++i)
        shortSegments->renderVoices (1);

    // 32 segments of one sample tick 32 times, each with the step meant for 32 samples, while the
    // single long segment ticks once. The cutoff therefore gets much further, and splitting a
    // render into short segments changes the result.
    EXPECT_LT (shortSegments->voice (0).filter1Cutoff, longSegment->voice (0).filter1Cutoff - 200.0f);
}

TEST (Renderer, AmplitudeCurveShapesTheLinearEnvelope)
{
    struct Case
    {
        float curve;
        float exponent;
    };

    for (const auto c : { Case { 0.5f, 1.0f }, Case { 1.0f, 0.25f }, Case { 0.0f, 4.0f } })
    {
        auto pad = plainPad (0);
        pad.attack = 0.1f;
        pad.envAmpCurve = c.curve;
        auto rig = playingEngine (48000.0, pad, { 60 });
        rig->renderVoices (1200); // about a quarter of the attack

        // Uses the attack held by the rig's pad and not the 0.1 set above; the next check makes
        // sure that it still puts the envelope near a quarter.
        const auto fraction = 0.025f / rig->currentPad.attack;
        EXPECT_NEAR (fraction, 0.25f, 0.01f);
        // At a quarter of the attack the exponents 1, 0.25 and 4 give levels of about 0.25, 0.707
        // and 0.004.
        EXPECT_NEAR (rig->voice (0).ampLevel, std::pow (fraction, c.exponent), 0.001f) << c.curve;
    }
}

TEST (Renderer, WanderMovesTowardItsTargetAtTheGivenRate)
{
    auto pad = plainPad (0);
    pad.slowDriftAmount = 1.0f;
    auto rig = playingEngine (48000.0, pad, { 60 });
    auto& v = rig->voice (0);
    v.driftCurrent = -0.5f;
    v.driftTarget = 0.5f;

    // slowDriftAmount 1 gives a motion depth of 0.42 * 0.42; the rate is 0.00066 * clamp(0.65 + depth).
    const auto motionDepth = 0.42f * 0.42f;
    const auto rate = 0.00066f * juce::jlimit (0.2f, 1.0f, 0.65f + motionDepth);
    rig->renderVoices (1);
    // The gap between current and target is exactly 1, so the first step equals the rate: 0.00066
    // * 0.8264, about 0.000545.
    EXPECT_NEAR (v.driftCurrent, -0.5f + rate, 1.0e-6f);

    rig->renderVoices (48000 * 4);
    EXPECT_LE (std::abs (v.driftCurrent), 1.0f);
    EXPECT_LE (std::abs (v.driftTarget), 1.0f);

    // With no drift and no motion the wander stands still.
    auto still = playingEngine (48000.0, plainPad (0), { 60 });
    still->voice (0).driftCurrent = 0.3f;
    still->voice (0).driftTarget = -0.3f;
    still->renderVoices (4800);
    // The target is still 0.6 away, so a rate that was merely tiny would show in this exact
    // comparison.
    EXPECT_EQ (still->voice (0).driftCurrent, 0.3f);
}

TEST (Renderer, WithNoVoiceAndNoGlintASegmentOnlyRefreshesTheAudioSideRecord)
{
    EngineRig p (48000.0, 512, plainPad (0));
    p.renderVoices (64);

    p.currentPad.tone = 0.77f;
    // An arbitrary mark: had the segment run the LFOs, the phase would have moved on.
    p.renderer().renderLfoPhase[0] = 1.25;
    const auto cutoff = p.voices().noise().noiseFilterCutoff;

    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    // The marked sample shows that rendering leaves existing buffer content alone, neither
    // clearing nor overwriting it.
    buffer.setSample (0, 5, 0.25f);
    p.voices().renderPadVoices (buffer, p.currentPad, p.matrix());

    EXPECT_EQ (buffer.getSample (0, 5), 0.25f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 128), 0.0f);
    EXPECT_EQ (p.voices().audioSidePreset().tone, 0.77f);
    EXPECT_EQ (p.renderer().renderLfoPhase[0], 1.25);
    EXPECT_EQ (p.voices().noise().noiseFilterCutoff, cutoff);

    // A glint that is still decaying keeps the loop running, but nothing is added without a voice.
    p.renderer().glintLevel = 0.01f;
    buffer.clear();
    p.voices().renderPadVoices (buffer, p.currentPad, p.matrix());
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
    EXPECT_EQ (p.renderer().glintLevel, 0.01f);
}

TEST (Renderer, SameSeedAndMidiGiveTheSameOutput)
{
    auto pad = plainPad (1);
    pad.voiceVariation = 0.4f;
    pad.unisonVoices = 4;
    pad.unisonRandomPhaseEnabled = true;
    pad.filter1Enabled = true;
    pad.subAmount = 0.4f;
    pad.shimmerAmount = 0.3f;
    pad.auraAmount = 0.3f;
    pad.lfo3Enabled = true;
    pad.lfo3Depth = 0.4f;
    pad.rnd1Enabled = true;
    pad.rnd1Depth = 0.5f;
    pad.slowDriftAmount = 0.3f;

    juce::MidiBuffer midi;
    midi.addEvent (MidiMessage::noteOn (1, 48, (juce::uint8) 100), 10);
    midi.addEvent (MidiMessage::noteOn (1, 55, (juce::uint8) 80), 700);
    midi.addEvent (MidiMessage::noteOff (1, 48), 9000);

    juce::AudioBuffer<float> outputs[2];

    for (auto& output : outputs)
    {
        // A fresh processor for each pass puts the random sources back at their starting state;
        // reusing one would carry over phases, drift and tails.
        auto processor = makePreparedProcessor (48000.0, 256);
        applyPad (*processor, pad);
        output = renderBlocks (*processor, 60, 256, midi);
    }

    // Two silent outputs would also be equal, so the sound has to be proven first.
    EXPECT_GT (peakLevel (outputs[0]), 0.01f);

    for (int i = 0; i < outputs[0].getNumSamples(); ++i)
        ASSERT_EQ (outputs[0].getSample (0, i), outputs[1].getSample (0, i)) << i;
}
