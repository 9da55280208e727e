/*
 * Checks how the engine turns MIDI messages and direct note calls into voice states: which voice a
 * note takes, when it is released, and how a voice is stolen, faded or reset. The tests drive an
 * EngineRig, then read the voices and the shared controller state directly. Most of them never
 * render audio, so they see the flags and fade lengths as the note call left them. Voices fill
 * from index 0 on an empty rig, and the expected indexes depend on that order. Later tests switch
 * presets with use() and call enforceBudget() themselves to see the budget pass apart from note
 * starts.
 */
#include "support/EngineRig.h"

#include <cmath>

using namespace halvane::test;
using juce::MidiMessage;

namespace
{
struct NoteHandling : ::testing::Test
{
    std::unique_ptr<EngineRig> rig;

    // Replaces the whole rig, so a reference taken earlier from voice() or controllers() dangles
    // afterwards. Fetch them again after each call.
    void prepare (double rate, int mode) { rig = std::make_unique<EngineRig> (rate, 256, plainPad (mode)); }

    void SetUp() override { prepare (48000.0, 0); }

    halvane::PadVoice& voice (int i) { return rig->voice (i); }
    void midi (const MidiMessage& m) { rig->midi (m); }

    // Returns the lowest index whose voice is active with this note, or -1. Released voices still
    // match while active, but a note waiting in pendingNote does not.
    int findVoice (int note)
    {
        for (int i = 0; i < halvane::numVoices; ++i)
            if (voice (i).active && voice (i).note == note)
                return i;

        return -1;
    }
};
} // namespace

TEST_F (NoteHandling, NoteOnAndOffOnAnyChannel)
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
    // A released voice stays active during its tail, so all three still count.
    EXPECT_EQ (rig->activeVoices(), 3);

    // A note-off for a note that is not sounding changes nothing.
    midi (MidiMessage::noteOff (1, 100));
    EXPECT_FALSE (voice (2).released);
}

TEST_F (NoteHandling, SustainPedalHoldsReleasedKeys)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    // The pedal arrives on channel 2 while the notes are on channel 1, as one pedal state serves
    // every channel. Value 64 is the lowest that counts as down; the 63 sent later is the highest
    // that counts as up.
    midi (MidiMessage::controllerEvent (2, 64, 64));
    EXPECT_TRUE (rig->controllers().sustainPedalDown);

    midi (MidiMessage::noteOff (1, 60));
    // The key and the gate are tracked apart: the key is up, but the pedal keeps the gate open, so
    // the release has not begun.
    EXPECT_FALSE (voice (0).keyHeld);
    EXPECT_TRUE (voice (0).gate);
    EXPECT_FALSE (voice (0).released);

    // Pedal up releases the pedal-held voice, not the one whose key is still down.
    midi (MidiMessage::controllerEvent (7, 64, 63));
    EXPECT_FALSE (rig->controllers().sustainPedalDown);
    EXPECT_TRUE (voice (0).released);
    EXPECT_FALSE (voice (1).released);
}

TEST_F (NoteHandling, ResetAllControllersReleasesPedalHeldNotesAndZeroesTheControllers)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (1, 64, 127));
    midi (MidiMessage::noteOff (1, 60));
    midi (MidiMessage::controllerEvent (1, 1, 100));
    midi (MidiMessage::channelPressureChange (1, 90));
    // Wheel position 0 is a full bend down, so the reset to 0 semitones below has something to
    // undo.
    midi (MidiMessage::pitchWheel (1, 0));

    // Controller 121 is Reset All Controllers. It also lifts the pedal, so voice 0, whose key is
    // already up, is released, while voice 1 is still held by its key.
    midi (MidiMessage::controllerEvent (4, 121, 0));
    EXPECT_FALSE (rig->controllers().sustainPedalDown);
    EXPECT_EQ (rig->controllers().modWheel, 0.0f);
    EXPECT_EQ (rig->controllers().aftertouch, 0.0f);
    EXPECT_EQ (rig->controllers().pitchBendSemitones, 0.0f);
    EXPECT_TRUE (voice (0).released);
    EXPECT_FALSE (voice (1).released);
}

TEST_F (NoteHandling, ControllersPressureAndPitchWheel)
{
    struct Case
    {
        MidiMessage message;
        // Points into the rig's live controller state, so the rig must not be rebuilt while the
        // cases run.
        float* target;
        float expected;
    };

    auto& wheel = rig->controllers().modWheel;
    auto& pressure = rig->controllers().aftertouch;
    auto& bend = rig->controllers().pitchBendSemitones;

    // Seven-bit values are divided by 127. The wheel maps to (value - 8192) / 8192 * 2 semitones:
    // 4096 gives -1, and 16383 gives 1.99976, just short of +2. Key pressure for note 100 sets the
    // shared pressure although that note is not sounding.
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
    EXPECT_EQ (rig->activeVoices(), 0);
    // The last mod wheel case left 64 / 127, and neither message above may move it.
    EXPECT_NEAR (wheel, 64.0f / 127.0f, 0.00001f);
}

TEST_F (NoteHandling, AllSoundOffSilencesAtOnceAndKeepsTheModWheel)
{
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (1, 1, 90));
    midi (MidiMessage::pitchWheel (1, 16000));
    midi (MidiMessage::controllerEvent (1, 64, 127));
    midi (MidiMessage::allSoundOff (2));

    EXPECT_EQ (rig->activeVoices(), 0);
    EXPECT_NEAR (rig->controllers().modWheel, 90.0f / 127.0f, 0.00001f);
    EXPECT_EQ (rig->controllers().pitchBendSemitones, 0.0f);
    EXPECT_FALSE (rig->controllers().sustainPedalDown);
    // With the last note forgotten, the next note has no pitch to glide from.
    EXPECT_FALSE (rig->controllers().hasLastNote);
}

TEST_F (NoteHandling, AllNotesOffReleasesEveryVoiceAndCancelsPendingStarts)
{
    // The 33rd note finds no free voice and becomes a pending start on voice 0.
    for (int n = 0; n < 33; ++n)
        midi (MidiMessage::noteOn (1, 30 + n, (juce::uint8) 100));

    // The pedal goes down so that the test shows All Notes Off overriding it: otherwise the voices
    // would be held.
    midi (MidiMessage::controllerEvent (1, 64, 127));
    const auto stolen = 0;
    ASSERT_TRUE (voice (stolen).pendingStart);

    midi (MidiMessage::allNotesOff (1));
    EXPECT_FALSE (rig->controllers().sustainPedalDown);

    for (int i = 0; i < halvane::numVoices; ++i)
    {
        EXPECT_TRUE (voice (i).released) << i;
        EXPECT_FALSE (voice (i).pendingStart) << i;
    }

    // The note waiting on voice 0 is dropped, but the old note there still fades out quickly
    // instead of being cut.
    EXPECT_TRUE (voice (stolen).fastRelease);
}

TEST_F (NoteHandling, FreeVoiceWithTheLowestIndexIsTakenFirst)
{
    for (const auto note : { 60, 62, 64 })
        midi (MidiMessage::noteOn (1, note, (juce::uint8) 100));

    // Frees a voice in the middle, so the next note must fill the gap at 1 before the following
    // one moves on to 3.
    voice (1).reset();
    midi (MidiMessage::noteOn (1, 70, (juce::uint8) 100));
    EXPECT_EQ (findVoice (70), 1);
    midi (MidiMessage::noteOn (1, 71, (juce::uint8) 100));
    EXPECT_EQ (findVoice (71), 3);
}

TEST_F (NoteHandling, StealTakesTheLowestScoreAndNeverDropsANote)
{
    struct Case
    {
        const char* what;
        // The voice to alter, or -1 to leave all of them equal.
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
        // A fresh rig for each case, so no pending start or fade carries over from the one before.
        prepare (48000.0, 0);

        for (int n = 0; n < 32; ++n)
            midi (MidiMessage::noteOn (1, 40 + n, (juce::uint8) 100));

        // Equal gains leave only the case's own change to decide the score; on a tie the lowest
        // index wins.
        for (int i = 0; i < halvane::numVoices; ++i)
            voice (i).smoothedGain = 0.5f;

        if (c.voiceIndex >= 0)
        {
            voice (c.voiceIndex).smoothedGain = c.smoothedGain;

            if (c.released)
            {
                // Two released voices are needed here: the quieter one, 24, is faded to make room
                // and so is no longer a candidate, which leaves 25 to be stolen. Its gain of 0.9
                // is above the 0.5 of the held voices, so being released outweighs loudness.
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
        // A steal is marked by pendingStart, with fastRelease left false. A fade that only makes
        // room is the reverse: fastRelease set and no pending note, as voice 24 shows below.
        EXPECT_FALSE (v.fastRelease) << c.what;

        if (c.released)
        {
            EXPECT_TRUE (voice (c.voiceIndex - 1).fastRelease);
            EXPECT_FALSE (voice (c.voiceIndex - 1).pendingStart);
        }
    }

    // Every voice pending or fading: voice 0 is taken again and its pending note replaced.
    for (int i = 1; i < halvane::numVoices; ++i)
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

    // At 44100 Hz the lengths are about 32, 50, 50, 38 and 24 ms, rounded to whole samples. At
    // 4000 Hz those times would give 128, 200, 200, 152 and 96 samples, so the lower limits of 256
    // and 512 apply. At 384000 Hz even 24 ms would be 9216 samples, so every length stops at 8192.
    for (const auto c : { Case { 4000.0, 256, 256, 512, 512, 512 }, Case { 44100.0, 1411, 2205, 2205, 1676, 1058 },
                          Case { 384000.0, 8192, 8192, 8192, 8192, 8192 } })
    {
        EngineRig p (c.rate, 256, plainPad (0));

        // Steal: 33 held notes in "Full".
        for (int n = 0; n < 33; ++n)
            p.noteOn (30 + n, 1.0f);

        EXPECT_EQ (p.voice (0).fadeSamplesTotal, c.steal) << c.rate;
        EXPECT_EQ (p.voice (0).fadeSamplesRemaining, c.steal) << c.rate;

        // Making room: a released voice among 32 busy ones is faded when the next note arrives.
        p.noteOff (45);
        const auto released = 15;
        ASSERT_TRUE (p.voice (released).released);
        p.noteOn (100, 1.0f);
        EXPECT_TRUE (p.voice (released).fastRelease) << c.rate;
        EXPECT_EQ (p.voice (released).fadeSamplesTotal, c.room) << c.rate;
        // Note 100 is about 2637 Hz; the untouched 440 shows that it was not handed to the fading
        // voice.
        EXPECT_EQ (p.voice (released).pendingFrequency, 440.0);

        // The budget fades held voices beyond the mode's cap.
        for (const auto& [mode, expected] :
             { std::pair { 1, c.budgetOptimal }, std::pair { 2, c.budgetSaver }, std::pair { 3, c.budgetUltra } })
        {
            p.use (plainPad (mode));

            for (int n = 0; n < 10; ++n)
                p.noteOn (50 + n, 1.0f);

            p.enforceBudget();
            // Guards against a pass in which no voice fades, where the length check would never
            // run.
            bool found = false;

            for (int i = 0; i < halvane::numVoices; ++i)
            {
                const auto& v = p.voice (i);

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
    EngineRig p (44100.0, 256, plainPad (3)); // budget 4, cap 3

    for (int n = 0; n < 4; ++n)
        p.noteOn (60 + n, 1.0f);

    // Four held voices reach the budget; making room never fades a held voice.
    p.noteOn (70, 1.0f);
    int held = 0, fading = 0;

    for (int i = 0; i < 5; ++i)
    {
        held += p.voice (i).gate ? 1 : 0;
        fading += p.voice (i).fastRelease ? 1 : 0;
    }

    EXPECT_EQ (held, 5);
    EXPECT_EQ (fading, 0);

    // The budget pass fades the held voices with the lowest scores until three are held.
    p.voice (2).smoothedGain = 0.9f;
    p.voice (3).smoothedGain = 0.8f;
    p.voice (4).smoothedGain = 0.7f;
    p.enforceBudget();

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (p.voice (i).fastRelease, i < 2) << i;

    // With a released voice among them, the next note fades that one first.
    p.use (plainPad (3));

    for (int n = 0; n < 4; ++n)
        p.noteOn (60 + n, 1.0f);

    p.noteOff (61);
    p.noteOn (70, 1.0f);
    EXPECT_TRUE (p.voice (1).fastRelease);
    // This is the 50 ms fade for making room, not the 1058 samples that the budget pass uses in
    // this mode.
    EXPECT_EQ (p.voice (1).fadeSamplesTotal, 2205);
    EXPECT_EQ (p.voice (4).note, 70);

    // "Full" has no budget pass.
    p.use (plainPad (0));

    for (int n = 0; n < 20; ++n)
        p.noteOn (40 + n, 1.0f);

    p.enforceBudget();

    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE (p.voice (i).fastRelease);
}

TEST (NoteBudget, ReleasedTailsGoBeforeHeldNotesInTheSecondPass)
{
    EngineRig p (48000.0, 256, plainPad (2)); // budget 7, cap 5

    for (int n = 0; n < 9; ++n)
        p.noteOn (50 + n, 1.0f);

    for (int i = 0; i < 9; ++i)
        p.voice (i).smoothedGain = 0.5f;

    // Four released tails and five held notes: nine sounding, two over the budget of 7.
    for (const auto note : { 50, 51, 52, 53 })
        p.noteOff (note);

    // Five held notes just meet the cap of 5, so only the total needs cutting. With voice 3
    // louder, the tails at 0, 1 and 2 tie at 0.5 and the two lowest indexes go. The held notes
    // have the same gain but are spared.
    p.voice (3).smoothedGain = 0.9f;
    p.enforceBudget();

    for (int i = 0; i < 9; ++i)
        EXPECT_EQ (p.voice (i).fastRelease, i == 0 || i == 1) << i;
}

TEST (NoteGlide, GlideSourceFollowsTheLastNoteUnlessOffTooShortOrAfterPanic)
{
    EngineRig p (48000.0, 256);

    struct Case
    {
        bool enabled;
        float time;
        bool panicFirst;
        bool glides;
    };

    // The third case glides for 0.0001 s, which counts as no glide; the fourth panics between the
    // notes, which forgets the first one.
    for (const auto c : { Case { true, 0.3f, false, true }, Case { false, 0.3f, false, false }, Case { true, 0.0001f, false, false },
                          Case { true, 0.3f, true, false } })
    {
        auto pad = plainPad (0);
        pad.glideEnabled = c.enabled;
        pad.glideTime = c.time;
        p.use (pad);
        p.noteOn (57, 1.0f); // 220 Hz

        if (c.panicFirst)
            p.panic();

        p.noteOn (69, 1.0f);
        // Panic frees voice 0, so the second note lands there instead of on voice 1.
        const auto index = c.panicFirst ? 0 : 1;
        const auto& v = p.voice (index);
        EXPECT_DOUBLE_EQ (v.targetFrequency, 440.0);
        EXPECT_DOUBLE_EQ (v.currentFrequency, c.glides ? 220.0 : 440.0) << c.enabled << " " << c.time;
        // The last note is recorded even when glide is off or skipped.
        EXPECT_DOUBLE_EQ (p.controllers().lastNoteFrequency, 440.0);
        EXPECT_TRUE (p.controllers().hasLastNote);
    }
}

TEST (NotePanic, PanicResetsVoicesControllersAndRendererState)
{
    EngineRig p (48000.0, 256);
    auto pad = plainPad (0);
    pad.softClipEnabled = true;
    pad.engineGain = 1.3f;
    p.use (pad);

    const auto midi = [&] (const MidiMessage& m) { p.midi (m); };
    midi (MidiMessage::noteOn (1, 60, (juce::uint8) 100));
    midi (MidiMessage::controllerEvent (1, 1, 50));
    midi (MidiMessage::channelPressureChange (1, 70));
    midi (MidiMessage::pitchWheel (1, 100));
    p.render (256);

    // Plants values that differ from the reset state in each part, so a part that panic misses
    // shows up below.
    p.renderer().glintLevel = 0.3f;
    p.renderer().renderLfoPhase[1] = 2.0;
    p.renderer().normalisationGain = 0.5f;
    p.renderer().engineGainInUse = 0.1f;
    p.renderer().softClipMix = 0.2f;
    p.matrix().state().voices[40] = 0.5f;
    p.voices().noise().pinkNoiseState[2] = 0.3f;
    p.matrix().sources().lfoPhase[0] = 1.0;

    p.panic();

    EXPECT_EQ (p.activeVoices(), 0);
    EXPECT_EQ (p.controllers().pitchBendSemitones, 0.0f);
    EXPECT_FALSE (p.controllers().hasLastNote);
    EXPECT_EQ (p.controllers().lastNoteFrequency, 440.0);
    // The wheel and pressure survive a panic, unlike the pitch bend.
    EXPECT_NEAR (p.controllers().modWheel, 50.0f / 127.0f, 0.00001f);
    EXPECT_NEAR (p.controllers().aftertouch, 70.0f / 127.0f, 0.00001f);
    EXPECT_EQ (p.renderer().glintLevel, 0.0f);
    EXPECT_EQ (p.renderer().renderLfoPhase[1], 0.0);
    EXPECT_EQ (p.matrix().sources().lfoPhase[0], 0.0);
    EXPECT_EQ (p.renderer().normalisationGain, 1.0f);
    EXPECT_EQ (p.renderer().engineGainInUse, p.currentPad.engineGain);
    // The gain and the clip mix jump to what the preset asks for, here 1.3 and fully on, instead
    // of to zero.
    EXPECT_EQ (p.renderer().softClipMix, 1.0f);
    EXPECT_EQ (p.matrix().state().voices[40], 0.0f);
    EXPECT_EQ (p.voices().noise().pinkNoiseState[2], 0.0f);
    EXPECT_FALSE (p.voices().isAudioSidePresetInitialised());
    // The noise generators' states are the exception to the zeroing: they must stay non-zero.
    EXPECT_NE (p.voices().noise().whiteNoiseState, 0u);
    EXPECT_NE (p.renderer().auxNoiseState, 0u);
}
