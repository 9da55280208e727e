#include "support/VoiceTestSupport.h"

#include <cmath>

using namespace halvane::test;
using juce::MidiMessage;

namespace
{
struct NoteFixture : ::testing::Test
{
    std::unique_ptr<Processor> processor;

    void prepare (double rate, int mode)
    {
        processor = makePreparedProcessor (rate, 256);
        applyPad (*processor, plainPad (mode));
    }

    void SetUp() override { prepare (48000.0, 0); }

    Processor::PadVoice& voice (int i) { return Access::voice (*processor, i); }
    void midi (const MidiMessage& m) { Access::handleMidi (*processor, m); }

    int findVoice (int note)
    {
        for (int i = 0; i < Processor::numVoices; ++i)
            if (voice (i).active && voice (i).note == note)
                return i;

        return -1;
    }
};
} // namespace

TEST_F (NoteFixture, NoteOnAndOffOnAnyChannel)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    midi (MidiMessage::noteOn (16, 64, (juce::uint8) 64));
    midi (MidiMessage::noteOn (9, 67, (juce::uint8) 1));

    EXPECT_EQ (findVoice (60), 0);
    EXPECT_EQ (findVoice (64), 1);
    EXPECT_EQ (findVoice (67), 2);
    EXPECT_FLOAT_EQ (voice (1).velocity, 64.0f / 127.0f);

    // A note-off on another channel releases the note; a note-on with velocity 0 is a note-off.
    midi (MidiMessage::noteOff (5, 60));
    midi (MidiMessage::noteOn (3, 64, (juce::uint8) 0));
    EXPECT_TRUE (voice (0).released);
    EXPECT_TRUE (voice (1).released);
    EXPECT_FALSE (voice (2).released);
    EXPECT_EQ (activeVoiceCount (*processor), 3);

    // A note-off for a note that is not sounding changes nothing.
    midi (MidiMessage::noteOff (1, 100));
    EXPECT_FALSE (voice (2).released);
}

TEST_F (NoteFixture, SustainPedalHoldsReleasedKeys)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (2, 64, 64));
    EXPECT_TRUE (Access::sustainPedal (*processor));

    midi (MidiMessage::noteOff (1, 60));
    EXPECT_FALSE (voice (0).keyHeld);
    EXPECT_TRUE (voice (0).gate);
    EXPECT_FALSE (voice (0).released);

    // Pedal up releases the pedal-held voice, not the one whose key is still down.
    midi (MidiMessage::controllerEvent (7, 64, 63));
    EXPECT_FALSE (Access::sustainPedal (*processor));
    EXPECT_TRUE (voice (0).released);
    EXPECT_FALSE (voice (1).released);
}

TEST_F (NoteFixture, ResetAllControllersReleasesPedalHeldNotesAndZeroesTheControllers)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (1, 64, 127));
    midi (MidiMessage::noteOff (1, 60));
    midi (MidiMessage::controllerEvent (1, 1, 100));
    midi (MidiMessage::channelPressureChange (1, 90));
    midi (MidiMessage::pitchWheel (1, 0));

    midi (MidiMessage::controllerEvent (4, 121, 0));
    EXPECT_FALSE (Access::sustainPedal (*processor));
    EXPECT_EQ (Access::modWheel (*processor), 0.0f);
    EXPECT_EQ (Access::aftertouch (*processor), 0.0f);
    EXPECT_EQ (Access::pitchBend (*processor), 0.0f);
    EXPECT_TRUE (voice (0).released);
    EXPECT_FALSE (voice (1).released);
}

TEST_F (NoteFixture, ControllersPressureAndPitchWheel)
{
    struct Case
    {
        MidiMessage message;
        float* target;
        float expected;
    };

    auto& wheel = Access::modWheel (*processor);
    auto& pressure = Access::aftertouch (*processor);
    auto& bend = Access::pitchBend (*processor);

    const Case cases[] = {
        { MidiMessage::controllerEvent (1, 1, 127), &wheel, 1.0f },
        { MidiMessage::controllerEvent (16, 1, 64), &wheel, 64.0f / 127.0f },
        { MidiMessage::channelPressureChange (3, 127), &pressure, 1.0f },
        { MidiMessage::aftertouchChange (12, 100, 32), &pressure, 32.0f / 127.0f },
        { MidiMessage::channelPressureChange (16, 0), &pressure, 0.0f },
        { MidiMessage::pitchWheel (1, 0), &bend, -2.0f },
        { MidiMessage::pitchWheel (8, 8192), &bend, 0.0f },
        { MidiMessage::pitchWheel (16, 16383), &bend, 1.99976f },
        { MidiMessage::pitchWheel (2, 4096), &bend, -1.0f },
    };

    for (const auto& c : cases)
    {
        midi (c.message);
        EXPECT_NEAR (*c.target, c.expected, 0.00001f) << c.message.getDescription();
    }

    // Controllers the engine does not use change nothing.
    midi (MidiMessage::controllerEvent (1, 7, 3));
    midi (MidiMessage::programChange (1, 5));
    EXPECT_EQ (activeVoiceCount (*processor), 0);
    EXPECT_NEAR (wheel, 64.0f / 127.0f, 0.00001f);
}

TEST_F (NoteFixture, AllSoundOffSilencesAtOnceAndKeepsTheModWheel)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (1, 1, 90));
    midi (MidiMessage::pitchWheel (1, 16000));
    midi (MidiMessage::controllerEvent (1, 64, 127));
    midi (MidiMessage::allSoundOff (2));

    EXPECT_EQ (activeVoiceCount (*processor), 0);
    EXPECT_NEAR (Access::modWheel (*processor), 90.0f / 127.0f, 0.00001f);
    EXPECT_EQ (Access::pitchBend (*processor), 0.0f);
    EXPECT_FALSE (Access::sustainPedal (*processor));
    EXPECT_FALSE (Access::hasLastNote (*processor));
}

TEST_F (NoteFixture, AllNotesOffReleasesEveryVoiceAndCancelsPendingStarts)
{
    for (int n = 0; n < 33; ++n)
        midi (MidiMessage::noteOn (1, 30 + n, (juce::uint8) 100));

    midi (MidiMessage::controllerEvent (1, 64, 127));
    const auto stolen = 0;
    ASSERT_TRUE (voice (stolen).pendingStart);

    midi (MidiMessage::allNotesOff (1));
    EXPECT_FALSE (Access::sustainPedal (*processor));

    for (int i = 0; i < Processor::numVoices; ++i)
    {
        EXPECT_TRUE (voice (i).released) << i;
        EXPECT_FALSE (voice (i).pendingStart) << i;
    }

    EXPECT_TRUE (voice (stolen).fastRelease);
}

TEST_F (NoteFixture, FreeVoiceWithTheLowestIndexIsTakenFirst)
{
    for (const auto note : { 60, 62, 64 })
        midi (MidiMessage::noteOn (1, note, (juce::uint8) 100));

    voice (1).reset();
    midi (MidiMessage::noteOn (1, 70, (juce::uint8) 100));
    EXPECT_EQ (findVoice (70), 1);
    midi (MidiMessage::noteOn (1, 71, (juce::uint8) 100));
    EXPECT_EQ (findVoice (71), 3);
}

TEST_F (NoteFixture, StealTakesTheLowestScoreAndNeverDropsANote)
{
    struct Case
    {
        const char* what;
        int voiceIndex;
        float smoothedGain;
        bool released;
        int expected;
    };

    const Case cases[] = {
        { "all equal: voice 0", -1, 0.0f, false, 0 },
        { "a quieter held voice", 17, 0.1f, false, 17 },
        // Voice 24 (released, quiet) is faded to make room; the louder released voice 25 is still taken
        // before any held one.
        { "a released voice before any held one", 25, 0.9f, true, 25 },
    };

    for (const auto& c : cases)
    {
        prepare (48000.0, 0);

        for (int n = 0; n < 32; ++n)
            midi (MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100));

        for (int i = 0; i < Processor::numVoices; ++i)
            voice (i).smoothedGain = 0.5f;

        if (c.voiceIndex >= 0)
        {
            voice (c.voiceIndex).smoothedGain = c.smoothedGain;

            if (c.released)
            {
                voice (c.voiceIndex).release();
                voice (c.voiceIndex - 1).smoothedGain = 0.1f;
                voice (c.voiceIndex - 1).release();
            }
        }

        midi (MidiMessage::noteOn (1, 100, (juce::uint8) 90));
        auto& v = voice (c.expected);
        EXPECT_TRUE (v.pendingStart) << c.what;
        EXPECT_EQ (v.pendingNote, 100) << c.what;
        EXPECT_FLOAT_EQ (v.pendingVelocity, 90.0f / 127.0f) << c.what;
        EXPECT_TRUE (v.released && ! v.gate) << c.what;
        EXPECT_FALSE (v.fastRelease) << c.what;

        if (c.released)
        {
            EXPECT_TRUE (voice (c.voiceIndex - 1).fastRelease);
            EXPECT_FALSE (voice (c.voiceIndex - 1).pendingStart);
        }
    }

    // Every voice pending or fading: voice 0 is taken again and its pending note replaced.
    for (int i = 1; i < Processor::numVoices; ++i)
        voice (i).fastRelease = true;

    midi (MidiMessage::noteOn (1, 101, (juce::uint8) 90));
    midi (MidiMessage::noteOn (1, 102, (juce::uint8) 90));
    EXPECT_EQ (voice (0).pendingNote, 102);
}

TEST (NoteFades, FadeLengthsInWholeSamples)
{
    struct Case
    {
        double rate;
        int steal, room, budgetOptimal, budgetSaver, budgetUltra;
    };

    for (const auto c : { Case { 4000.0, 256, 256, 512, 512, 512 }, Case { 44100.0, 1411, 2205, 2205, 1676, 1058 },
                          Case { 384000.0, 8192, 8192, 8192, 8192, 8192 } })
    {
        auto processor = makePreparedProcessor (c.rate, 256);
        applyPad (*processor, plainPad (0));
        auto& p = *processor;

        // Steal: 33 held notes in "Full".
        for (int n = 0; n < 33; ++n)
            Access::startNote (p, 30 + n, 1.0f);

        EXPECT_EQ (Access::voice (p, 0).fadeSamplesTotal, c.steal) << c.rate;
        EXPECT_EQ (Access::voice (p, 0).fadeSamplesRemaining, c.steal) << c.rate;

        // Making room: a released voice among 32 busy ones is faded when the next note arrives.
        Access::releaseNote (p, 45);
        const auto released = 15;
        ASSERT_TRUE (Access::voice (p, released).released);
        Access::startNote (p, 100, 1.0f);
        EXPECT_TRUE (Access::voice (p, released).fastRelease) << c.rate;
        EXPECT_EQ (Access::voice (p, released).fadeSamplesTotal, c.room) << c.rate;
        EXPECT_EQ (Access::voice (p, released).pendingFrequency, 440.0);

        // The budget fades held voices beyond the mode's cap.
        for (const auto& [mode, expected] : { std::pair { 1, c.budgetOptimal }, std::pair { 2, c.budgetSaver },
                                             std::pair { 3, c.budgetUltra } })
        {
            applyPad (p, plainPad (mode));

            for (int n = 0; n < 10; ++n)
                Access::startNote (p, 50 + n, 1.0f);

            Access::enforceBudget (p);
            bool found = false;

            for (int i = 0; i < Processor::numVoices; ++i)
            {
                const auto& v = Access::voice (p, i);

                if (v.fastRelease)
                {
                    EXPECT_EQ (v.fadeSamplesTotal, expected) << c.rate << " mode " << mode;
                    found = true;
                }
            }

            EXPECT_TRUE (found) << c.rate << " mode " << mode;
        }
    }
}

TEST (NoteBudget, UltraSaverMakesRoomWithReleasedVoicesOnlyThenTheBudgetFadesHeldOnes)
{
    auto processor = makePreparedProcessor (44100.0, 256);
    auto& p = *processor;
    applyPad (p, plainPad (3));   // budget 4, cap 3

    for (int n = 0; n < 4; ++n)
        Access::startNote (p, 60 + n, 1.0f);

    // Four held voices reach the budget; making room never fades a held voice.
    Access::startNote (p, 70, 1.0f);
    int held = 0, fading = 0;

    for (int i = 0; i < 5; ++i)
    {
        held += Access::voice (p, i).gate ? 1 : 0;
        fading += Access::voice (p, i).fastRelease ? 1 : 0;
    }

    EXPECT_EQ (held, 5);
    EXPECT_EQ (fading, 0);

    // The budget pass fades the held voices with the lowest scores until three are held.
    Access::voice (p, 2).smoothedGain = 0.9f;
    Access::voice (p, 3).smoothedGain = 0.8f;
    Access::voice (p, 4).smoothedGain = 0.7f;
    Access::enforceBudget (p);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (Access::voice (p, i).fastRelease, i < 2) << i;

    // With a released voice among them, the next note fades that one first.
    applyPad (p, plainPad (3));

    for (int n = 0; n < 4; ++n)
        Access::startNote (p, 60 + n, 1.0f);

    Access::releaseNote (p, 61);
    Access::startNote (p, 70, 1.0f);
    EXPECT_TRUE (Access::voice (p, 1).fastRelease);
    EXPECT_EQ (Access::voice (p, 1).fadeSamplesTotal, 2205);
    EXPECT_EQ (Access::voice (p, 4).note, 70);

    // "Full" has no budget pass.
    applyPad (p, plainPad (0));

    for (int n = 0; n < 20; ++n)
        Access::startNote (p, 40 + n, 1.0f);

    Access::enforceBudget (p);

    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE (Access::voice (p, i).fastRelease);
}

TEST (NoteBudget, ReleasedTailsGoBeforeHeldNotesInTheSecondPass)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    applyPad (p, plainPad (2));   // budget 7, cap 5

    for (int n = 0; n < 9; ++n)
        Access::startNote (p, 50 + n, 1.0f);

    for (int i = 0; i < 9; ++i)
        Access::voice (p, i).smoothedGain = 0.5f;

    // Four released tails and five held notes: nine sounding, two over the budget of 7.
    for (const auto note : { 50, 51, 52, 53 })
        Access::releaseNote (p, note);

    Access::voice (p, 3).smoothedGain = 0.9f;
    Access::enforceBudget (p);

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (Access::voice (p, i).fastRelease, i == 0 || i == 1) << i;
}

TEST (NoteGlide, GlideSourceFollowsTheLastNoteUnlessOffTooShortOrAfterPanic)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;

    struct Case
    {
        bool enabled;
        float time;
        bool panicFirst;
        bool glides;
    };

    for (const auto c : { Case { true, 0.3f, false, true }, Case { false, 0.3f, false, false },
                          Case { true, 0.0001f, false, false }, Case { true, 0.3f, true, false } })
    {
        auto pad = plainPad (0);
        pad.glideEnabled = c.enabled;
        pad.glideTime = c.time;
        applyPad (p, pad);
        Access::startNote (p, 57, 1.0f);   // 220 Hz

        if (c.panicFirst)
            p.triggerPanic();

        Access::startNote (p, 69, 1.0f);
        const auto index = c.panicFirst ? 0 : 1;
        const auto& v = Access::voice (p, index);
        EXPECT_DOUBLE_EQ (v.targetFrequency, 440.0);
        EXPECT_DOUBLE_EQ (v.currentFrequency, c.glides ? 220.0 : 440.0) << c.enabled << " " << c.time;
        EXPECT_DOUBLE_EQ (Access::lastNoteFrequency (p), 440.0);
        EXPECT_TRUE (Access::hasLastNote (p));
    }
}

TEST (NotePanic, PanicResetsVoicesControllersAndRendererState)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    auto pad = plainPad (0);
    pad.softClipEnabled = true;
    pad.engineGain = 1.3f;
    applyPad (p, pad);

    const auto midi = [&] (const MidiMessage& m) { Access::handleMidi (p, m); };
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (1, 1, 50));
    midi (MidiMessage::channelPressureChange (1, 70));
    midi (MidiMessage::pitchWheel (1, 100));
    renderBlock (p, 256);

    Access::glintLevel (p) = 0.3f;
    Access::renderLfoPhase (p)[1] = 2.0;
    Access::normalisationGain (p) = 0.5f;
    Access::engineGainInUse (p) = 0.1f;
    Access::softClipMix (p) = 0.2f;
    Access::modulationSums (p)[40] = 0.5f;
    Access::pinkNoiseState (p)[2] = 0.3f;
    Access::lfoPhase (p)[0] = 1.0;

    p.triggerPanic();

    EXPECT_EQ (activeVoiceCount (p), 0);
    EXPECT_EQ (Access::pitchBend (p), 0.0f);
    EXPECT_FALSE (Access::hasLastNote (p));
    EXPECT_EQ (Access::lastNoteFrequency (p), 440.0);
    EXPECT_NEAR (Access::modWheel (p), 50.0f / 127.0f, 0.00001f);
    EXPECT_NEAR (Access::aftertouch (p), 70.0f / 127.0f, 0.00001f);
    EXPECT_EQ (Access::glintLevel (p), 0.0f);
    EXPECT_EQ (Access::renderLfoPhase (p)[1], 0.0);
    EXPECT_EQ (Access::lfoPhase (p)[0], 0.0);
    EXPECT_EQ (Access::normalisationGain (p), 1.0f);
    EXPECT_EQ (Access::engineGainInUse (p), Access::currentPad (p).engineGain);
    EXPECT_EQ (Access::softClipMix (p), 1.0f);
    EXPECT_EQ (Access::modulationSums (p)[40], 0.0f);
    EXPECT_EQ (Access::pinkNoiseState (p)[2], 0.0f);
    EXPECT_FALSE (Access::audioPadInitialised (p));
    EXPECT_NE (Access::whiteNoiseState (p), 0u);
    EXPECT_NE (Access::auxNoiseState (p), 0u);
}
