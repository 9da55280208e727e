/*
 * Checks the snapshots the processor hands out about its voices, LFOs and motion envelopes, and
 * the sync that carries the edited preset into the engine. The telemetry tests write values
 * straight into voices, matrix sums or the audio-side preset and then call a getter with no block
 * rendered in between, so each expected number follows from the planted state. The sync tests work
 * the other way: they change the current pad or the live parameters, call syncHalvaneEngineFromPad
 * and read the engine fields. One test holds the callback lock to show that the getters wait for
 * it.
 */
#include "support/VoiceTestSupport.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace halvane::test;

namespace
{
// Starts a voice in a slot the test picks, bypassing note allocation, so slot order and gaps are
// under control. The random source is seeded from the slot, which keeps repeated runs equal. The
// reference points into the engine and lasts no longer than the processor.
Processor::PadVoice& holdVoice (Processor& p, int index, int note)
{
    auto& v = Access::engine (p).voices().voice (index);
    juce::Random random (index + 1);
    v.ampEnvelopeSettings = { 0.5f, 1.0f, 0.7f, 2.0f };
    v.start (note, 0.5f, 48000.0, random, plainPad (0));
    return v;
}
} // namespace

TEST (Telemetry, EnvelopeSnapshotPacksTheSoundingVoicesInOrder)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    applyPad (p, plainPad (0));

    auto empty = p.getEnvelopeTelemetrySnapshot();

    // With nothing sounding the entries must read as unused: note -1 and stage 0, not the data of
    // some idle voice.
    for (const auto& entry : empty.voices)
    {
        EXPECT_FALSE (entry.active);
        EXPECT_EQ (entry.note, -1);
        EXPECT_EQ (entry.stage[0], 0);
    }

    // The slots have gaps and also neighbours (7 and 8), while the snapshot has none: slot 3
    // becomes entry 0 and slot 31 becomes entry 4. An entry's index is therefore not the voice's
    // slot.
    const int slots[] = { 3, 7, 8, 20, 31 };

    for (int i = 0; i < 5; ++i)
        holdVoice (p, slots[i], 60 + i);

    const auto snapshot = p.getEnvelopeTelemetrySnapshot();

    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE (snapshot.voices[i].active);
        EXPECT_EQ (snapshot.voices[i].note, 60 + i);
    }

    // The entries behind the packed ones have to be inactive, even where the slot of the same
    // number, such as 7 or 8, is sounding.
    for (int i = 5; i < Processor::numVoices; ++i)
        EXPECT_FALSE (snapshot.voices[i].active) << i;
}

TEST (Telemetry, StagesAndProgressComeFromAgeAndSettings)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    applyPad (p, plainPad (0));
    auto& v = holdVoice (p, 0, 60);

    struct Case
    {
        const char* what;
        // In the order attack, decay, sustain level, release, with the times in seconds.
        halvane::kernels::EnvelopeSettings settings;
        float attackScale, releaseScale;
        double age, releaseAge;
        bool released;
        // 0 is off, 1 attack, 2 decay, 3 sustain and 4 release.
        int stage;
        float progress;
    };

    // Progress is the time spent in the stage divided by its effective length. Decay: (1.0 - 0.5)
    // / 1.0 = 0.5. Release: 0.5 / 2.0 = 0.25, and 5.0 / 2.0 is held at 1. The capped attack is 10
    // * 1.3 = 13, cut to 12, so 6 / 12 = 0.5. The scaled release is 1.5 / (2.0 * 1.5) = 0.5.
    // Sustain has no length and reports a constant 0.5.
    const Case cases[] = {
        { "attack", { 0.5f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.0f, 0.25, 0.0, false, 1, 0.5f },
        { "decay", { 0.5f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.0f, 1.0, 0.0, false, 2, 0.5f },
        { "sustain however long", { 0.5f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.0f, 1000.0, 0.0, false, 3, 0.5f },
        { "release", { 0.5f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.0f, 3.0, 0.5, true, 4, 0.25f },
        { "release past its time", { 0.5f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.0f, 9.0, 5.0, true, 4, 1.0f },
        { "attack 0 acts as 1 ms", { 0.0f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.0f, 0.0005, 0.0, false, 1, 0.5f },
        { "scaled attack capped at 12 s", { 10.0f, 1.0f, 0.7f, 2.0f }, 1.3f, 1.0f, 6.0, 0.0, false, 1, 0.5f },
        { "release at least 50 ms", { 0.5f, 1.0f, 0.7f, 0.0f }, 1.0f, 1.0f, 3.0, 0.025, true, 4, 0.5f },
        { "scaled release", { 0.5f, 1.0f, 0.7f, 2.0f }, 1.0f, 1.5f, 3.0, 1.5, true, 4, 0.5f },
    };

    for (const auto& c : cases)
    {
        // The same voice is rewritten for every case, so all the fields the stage depends on have
        // to be set each time; one left out would carry over from the case before.
        v.ampEnvelopeSettings = c.settings;
        v.attackScale = c.attackScale;
        v.releaseScale = c.releaseScale;
        v.age = c.age;
        v.releaseAge = c.releaseAge;
        v.released = c.released;
        v.gate = ! c.released;

        const auto entry = p.getEnvelopeTelemetrySnapshot().voices[0];
        EXPECT_EQ (entry.stage[0], c.stage) << c.what;
        EXPECT_NEAR (entry.progress[0], c.progress, 1.0e-5f) << c.what;
        EXPECT_FLOAT_EQ (entry.releaseAge, c.released ? (float) c.releaseAge : 0.0f) << c.what;
    }

    // Envelopes that do not run report stage 0.
    const auto entry = p.getEnvelopeTelemetrySnapshot().voices[0];

    // Index 0 is the amplitude envelope checked above; the other four are off in the plain pad
    // although the voice is sounding.
    for (int e = 1; e < 5; ++e)
        EXPECT_EQ (entry.stage[e], 0) << e;
}

TEST (Telemetry, LevelsAreClampedAndWeightedByTheAmpVelocityAmount)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    applyPad (p, plainPad (0));
    auto& v = holdVoice (p, 0, 60);
    v.ampLevel = 0.8f;
    v.velocity = 0.5f;
    // This value and the next two lie outside their ranges on purpose. The snapshot limits what it
    // reports: 30000 to 20000, 5 to 2.35 and -3 to -1.
    v.filter1Cutoff = 30000.0f;
    v.filter2Resonance = 5.0f;
    v.driftCurrent = -3.0f;

    // The amount is set in the audio-side preset because that is the copy the snapshot weights
    // with. At 0 the velocity has no effect and the level stays 0.8; at 1 it counts in full, 0.8 *
    // 0.5 = 0.4.
    Access::engine (p).voices().audioSidePreset().envAmpVelocity = 0.0f;
    auto entry = p.getEnvelopeTelemetrySnapshot().voices[0];
    EXPECT_FLOAT_EQ (entry.ampLevel, 0.8f);
    EXPECT_EQ (entry.filter1Cutoff, 20000.0f);
    EXPECT_EQ (entry.filter2Resonance, 2.35f);
    EXPECT_EQ (entry.driftCurrent, -1.0f);

    Access::engine (p).voices().audioSidePreset().envAmpVelocity = 1.0f;
    entry = p.getEnvelopeTelemetrySnapshot().voices[0];
    EXPECT_FLOAT_EQ (entry.ampLevel, 0.4f);
}

TEST (Telemetry, LfoSnapshotReportsRunningPhasesAndEffectiveDepths)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    auto pad = plainPad (0);
    pad.lfo1Enabled = true;
    // Depths are reported as a share of 0.85, so 0.425 reads as 0.5.
    pad.lfo1Depth = 0.425f;
    pad.lfo1Phase = 0.25f;
    pad.rnd1Enabled = true;
    pad.rnd1Depth = 0.5f;
    pad.rnd1Rate = 0.0f;
    pad.lfo2Enabled = true;
    // Enabled, but with so little depth that the source must still be reported as inactive.
    pad.lfo2Depth = 0.0004f;
    applyPad (p, pad);

    Access::engine (p).matrix().sources().lfoPhase[0] = 0.0;
    // Phases are held in radians and reported as a share of a turn in 0 to 1, so a negative one
    // has to wrap: -0.25 of a turn becomes 0.75.
    Access::engine (p).matrix().sources().lfoPhase[1] = -juce::MathConstants<double>::halfPi;
    Access::engine (p).matrix().sources().lfoValue[2] = 3.0f;
    Access::engine (p).matrix().sources().randomSources[1].value = -0.4f;

    const auto s = p.getLfoPhaseSnapshot();
    EXPECT_EQ (s.phase[0], 0.0f); // the running phase only, not the offset
    EXPECT_NEAR (s.phase[1], 0.75f, 1.0e-6f);
    EXPECT_EQ (s.lfoValue[2], 1.0f);
    EXPECT_FLOAT_EQ (s.randomValue[1], -0.4f);
    EXPECT_TRUE (s.active[0]);
    EXPECT_NEAR (s.effectiveDepth[0], 0.5f, 0.002f);
    EXPECT_FALSE (s.active[1]);
    EXPECT_TRUE (s.active[3]); // enabled with depth even at rate 0
    EXPECT_FALSE (s.active[4]);
}

// The depths the LFO read-out shows are the modulated copy's: the matrix's sums on the depth targets
// and the performance mode's cuts, and nothing from a source's other targets.
TEST (Telemetry, LfoDepthsAreTheModulatedCopysInEveryPerformanceMode)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    // This order, three LFOs and then two random sources, is the index order of the snapshot's
    // arrays and of the sums, flags and depths below. They have to change together.
    const char* const depthIds[5] = { "lfo1Depth", "lfo2Depth", "lfo3Depth", "rnd1Depth", "rnd2Depth" };

    struct Case
    {
        const char* what;
        int mode;
        float sums[5];
        bool active[5];
    };

    // The flags follow from base depth plus sum. In mode 1, 0.2 - 0.5 and 0.85 - 1.0 fall below
    // zero and switch LFO 2 and the first random source off, while 0.0 + 0.2 brings the second
    // random source to life. Mode 2 drops LFO 2 and the second random source whatever their sums,
    // and mode 3 drops all five.
    const Case cases[] = {
        { "full, unmodulated", 0, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { true, true, true, true, false } },
        { "optimal, depths pushed both ways", 1, { 0.3f, -0.5f, 1.0f, -1.0f, 0.2f }, { true, false, true, false, true } },
        { "cpu saver: second sources off, the rest shallower", 2, { 0.3f, -0.5f, 1.0f, -1.0f, 0.2f }, { true, false, true, false, false } },
        { "cpu saver, unmodulated", 2, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, { true, false, true, true, false } },
        { "ultra saver: every source off", 3, { 0.3f, -0.5f, 1.0f, -1.0f, 0.2f }, { false, false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        auto pad = plainPad (0);
        pad.lfo1Enabled = pad.lfo2Enabled = pad.lfo3Enabled = pad.rnd1Enabled = pad.rnd2Enabled = true;
        pad.lfo1Depth = 0.425f;
        pad.lfo2Depth = 0.2f;
        pad.lfo3Depth = 0.6f;
        pad.rnd1Depth = 0.85f;
        pad.rnd2Depth = 0.0f;
        pad.performanceMode = c.mode;
        applyPad (p, pad);

        auto& sums = Access::engine (p).matrix().state().voices;
        sums.fill (0.0f);
        // A decoy: this sum belongs to LFO 1's rate, and it must not leak into the reported depth.
        sums[(size_t) halvane::findMatrixTargetForParameter ("lfo1Rate")] = 0.7f;

        for (size_t n = 0; n < 5; ++n)
            sums[(size_t) halvane::findMatrixTargetForParameter (depthIds[n])] = c.sums[n];

        // The expected depths come from the same modulated copy, which allows an exact comparison
        // below. The active flags are written out by hand in the table, so they check the result
        // independently.
        const auto m = halvane::makeModulatedCopy (Access::currentPad (p), sums);
        const float depths[5] = { m.lfo1Depth, m.lfo2Depth, m.lfo3Depth, m.rnd1Depth, m.rnd2Depth };
        const auto s = p.getLfoPhaseSnapshot();

        for (size_t n = 0; n < 5; ++n)
        {
            EXPECT_EQ (s.active[n], c.active[n]) << c.what << ", source " << n;
            EXPECT_EQ (s.effectiveDepth[n], juce::jlimit (0.0f, 1.0f, depths[n] / 0.85f)) << c.what << ", source " << n;
        }
    }

    // CPU Saver keeps LFO 1 at 65 % of its depth: 0.425 * 0.65 / 0.85.
    auto pad = plainPad (0);
    pad.lfo1Enabled = true;
    pad.lfo1Depth = 0.425f;
    pad.performanceMode = 2;
    applyPad (p, pad);
    // Clears the sums the loop wrote, so that the mode's cut is the sole change to the depth.
    Access::engine (p).matrix().state().voices.fill (0.0f);
    EXPECT_NEAR (p.getLfoPhaseSnapshot().effectiveDepth[0], 0.325f, 1.0e-6f);
}

TEST (Telemetry, MotionSnapshotFollowsTheLoudestVoice)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    auto pad = plainPad (0);
    pad.motionEnvEnabled = { { true, true, false, false } };
    applyPad (p, pad);

    auto none = p.getMotionEnvelopeSnapshot();
    EXPECT_EQ (none.level[0], 0.0f);
    EXPECT_EQ (none.stage[0], 0);

    auto& a = holdVoice (p, 2, 60);
    auto& b = holdVoice (p, 5, 62);
    auto& c = holdVoice (p, 9, 64);
    a.motionLevels[0] = 0.4f;
    b.motionLevels[0] = 0.6f;
    c.motionLevels[0] = 0.6f;
    // Voices b and c tie on level, so this setting tells them apart: b is 1 s into an attack of 2
    // s, which gives stage 1 and progress 0.5.
    b.motionEnvelopeSettings[0] = { 2.0f, 1.0f, 0.5f, 1.0f };
    b.age = 1.0;
    // The loudest voice is looked up per envelope: envelope 0 comes from b, envelope 1 from a. The
    // value above 1 also shows the limit on the reported level.
    a.motionLevels[1] = 1.7f;
    c.motionLevels[2] = 0.9f; // envelope 3 is off

    const auto s = p.getMotionEnvelopeSnapshot();
    EXPECT_FLOAT_EQ (s.level[0], 0.6f); // the tie goes to the lower slot
    EXPECT_EQ (s.stage[0], 1);
    EXPECT_NEAR (s.progress[0], 0.5f, 1.0e-5f);
    EXPECT_EQ (s.level[1], 1.0f);
    EXPECT_EQ (s.level[2], 0.0f);
}

TEST (Telemetry, MotionSnapshotShowsOnlyTheEnvelopesThePerformanceModeLeavesOn)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;

    struct Case
    {
        int mode;
        bool shown[4];
    };

    // Modes 0 and 1 keep all four envelopes, mode 2 keeps the first and mode 3 none, although the
    // pad enables all four in every case.
    const Case cases[] = {
        { 0, { true, true, true, true } },
        { 1, { true, true, true, true } },
        { 2, { true, false, false, false } },
        { 3, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        auto pad = plainPad (0);
        pad.motionEnvEnabled = { { true, true, true, true } };
        pad.performanceMode = c.mode;
        applyPad (p, pad);

        auto& v = holdVoice (p, 4, 60);
        const float levels[4] = { 0.2f, 0.4f, 0.6f, 0.8f };

        // Written after the voice has started, so the start cannot replace them. Four different
        // levels make a swapped index visible.
        for (size_t j = 0; j < 4; ++j)
            v.motionLevels[j] = levels[j];

        const auto s = p.getMotionEnvelopeSnapshot();

        for (size_t j = 0; j < 4; ++j)
        {
            EXPECT_EQ (s.level[j], c.shown[j] ? levels[j] : 0.0f) << "mode " << c.mode << ", envelope " << j;
            // The voice has just started and nothing has been rendered, so an envelope that is
            // shown is still in its attack, stage 1.
            EXPECT_EQ (s.stage[j], c.shown[j] ? 1 : 0) << "mode " << c.mode << ", envelope " << j;
        }
    }
}

TEST (Telemetry, GettersWaitForTheCallbackLock)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    std::atomic<int> finished { 0 };

    {
        const juce::ScopedLock lock (p.getCallbackLock());
        // The getters need a thread of their own: JUCE's CriticalSection is re-entrant, so calls
        // from this thread, which holds the lock, would pass straight through.
        std::thread reader (
            [&]
            {
                p.getEnvelopeTelemetrySnapshot();
                ++finished;
                p.getLfoPhaseSnapshot();
                ++finished;
                p.getMotionEnvelopeSnapshot();
                ++finished;
            });

        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        // The counter rises after a getter returns, so 0 means that the first one is still
        // waiting.
        EXPECT_EQ (finished.load(), 0);
        // A join here would deadlock, since the lock is released only at the end of this scope.
        // The polling loop below takes its place and waits up to 5 s, while p and finished, which
        // the thread uses by reference, are still alive.
        reader.detach();
    }

    for (int i = 0; i < 500 && finished.load() < 3; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    EXPECT_EQ (finished.load(), 3);
}

TEST (EngineSync, PushesTheEditedPresetIntoTheEngineWithItsClamps)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;
    auto& pad = Access::currentPad (p);
    pad.filter2Cutoff = 25000.0f;
    pad.filter1Mode = 3;
    pad.filter2Mode = 2;
    pad.filter2Resonance = 0.0f;
    // NaN needs a case of its own, because a limit made of plain comparisons lets it through. It
    // has to end at the lower bound, 0.01, like the 0 given to filter 2.
    pad.filter1Resonance = std::numeric_limits<float>::quiet_NaN();
    pad.envBodyRelease = 30.0f;
    pad.envGestureAttack = 0.0f;
    pad.motionEnvSustain[2] = 4.0f;
    pad.noiseFilterCutoff = 10.0f;
    pad.reverbSize = 0.3f;
    pad.reverbDamp = 0.7f;

    auto& active = Access::engine (p).voices().voice (4);
    juce::Random random (1);
    active.start (69, 1.0f, 48000.0, random, plainPad (0));
    // Cleared so that a positive value after the sync can only have been computed by the sync.
    active.osc1PhaseDeltas[0] = 0.0;

    p.syncHalvaneEngineFromPad();

    // Every slot is checked, not just the active one: idle voices take the new settings too and
    // have them ready for their next note.
    for (int i = 0; i < Processor::numVoices; ++i)
    {
        const auto& v = Access::engine (p).voices().voice (i);
        EXPECT_EQ (v.filter1StageA.getType(), halvane::StateVariableFilterType::bandpass);
        EXPECT_EQ (v.filter1StageB.getType(), halvane::StateVariableFilterType::bandpass);
        EXPECT_EQ (v.filter2StageA.getType(), halvane::StateVariableFilterType::highpass);
        EXPECT_EQ (v.filter2Cutoff, 20000.0f);
        EXPECT_EQ (v.filter2LastCutoff, 20000.0f);
        EXPECT_EQ (v.filter2StageB.getResonance(), 0.01f);
        EXPECT_EQ (v.filter1StageA.getResonance(), 0.01f);
        EXPECT_EQ (v.filter2Resonance, 0.01f);
        // The envelope limits at work: a release of 30 s is cut to 18 s, an attack of 0 is raised
        // to 1 ms and a sustain of 4 is held at 1.
        EXPECT_EQ (v.bodyEnvelopeSettings.release, 18.0f);
        EXPECT_EQ (v.gestureEnvelopeSettings.attack, 0.001f);
        EXPECT_EQ (v.motionEnvelopeSettings[2].sustain, 1.0f);
        // At 48 kHz the stages may take the full 20 kHz.
        EXPECT_EQ (v.filter2StageA.getCutoffFrequency(), 20000.0f);
    }

    EXPECT_EQ (Access::engine (p).voices().noise().noiseFilterCutoff, 20.0f);
    EXPECT_EQ (Access::engine (p).voices().noise().noiseFilter.getCutoffFrequency(), 20.0f);
    EXPECT_EQ (Access::engine (p).effects().getReverbParameters().roomSize, 0.3f);
    EXPECT_EQ (Access::engine (p).effects().getReverbParameters().damping, 0.7f);
    // The reverb is set to return its wet signal alone; the pad supplies just the room size and
    // the damping.
    EXPECT_EQ (Access::engine (p).effects().getReverbParameters().wetLevel, 1.0f);
    EXPECT_EQ (Access::engine (p).effects().getReverbParameters().dryLevel, 0.0f);

    // An active voice gets its phase increments back from the edited preset.
    EXPECT_GT (active.osc1PhaseDeltas[0], 0.0);
}

TEST (EngineSync, FilterEnvelopeComesFromTheLiveParameters)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    auto& p = *processor;

    struct Case
    {
        const char* id;
        float position;
    };

    // These are positions on the 0 to 1 parameter range, not seconds. The pad is left untouched,
    // so the values found below must have come from the live parameters.
    for (const auto c : { Case { "filterEnvAttack", 0.5f }, Case { "filterEnvDecay", 0.25f }, Case { "filterEnvSustain", 0.5f },
                          Case { "filterEnvRelease", 1.0f } })
        setParameter (p, c.id, c.position);

    p.syncHalvaneEngineFromPad();
    const auto& s = Access::engine (p).voices().voice (0).filterEnvelopeSettings;
    // Each time has its own curve. The attack position enters squared, 0.5 * 0.5 = 0.25, giving
    // about 1.379 s; the decay uses the power 1.85, giving about 0.417 s; the sustain is linear,
    // giving 0.51; the release at the top of its range is 9 s.
    EXPECT_NEAR (s.attack, 0.005f + 5.495f * 0.25f, 0.01f);
    EXPECT_NEAR (s.decay, 0.035f + 4.965f * std::pow (0.25f, 1.85f), 0.01f);
    EXPECT_NEAR (s.sustain, 0.02f + 0.98f * 0.5f, 0.002f);
    EXPECT_NEAR (s.release, 9.0f, 0.001f);
}

TEST (EngineSync, LowSampleRatesKeepEveryCutoffBelowNyquist)
{
    auto processor = makePreparedProcessor (22050.0, 256);
    auto& p = *processor;
    Access::currentPad (p).filter1Cutoff = 18000.0f;
    Access::currentPad (p).filter2Cutoff = 20000.0f;
    Access::currentPad (p).noiseFilterCutoff = 20000.0f;
    p.syncHalvaneEngineFromPad();

    // Nyquist is 11025 Hz here, so all three cutoffs set above lie beyond what the filters can be
    // tuned to.
    const auto limit = 0.5f * 22050.0f;
    EXPECT_LT (Access::engine (p).voices().voice (0).filter1StageA.getCutoffFrequency(), limit);
    EXPECT_LT (Access::engine (p).voices().voice (0).filter2StageB.getCutoffFrequency(), limit);
    EXPECT_LT (Access::engine (p).voices().noise().noiseFilter.getCutoffFrequency(), limit);
    // Just the tuning of the filter is lowered. The stored cutoff keeps the requested 20 kHz, so
    // the two values may differ at low sample rates.
    EXPECT_EQ (Access::engine (p).voices().noise().noiseFilterCutoff, 20000.0f);
}
