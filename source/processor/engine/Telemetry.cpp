/*
 * Works in pairs: a copy function fills an inputs struct from the live engine, and the matching
 * make function turns that struct alone into a snapshot, so each make call needs its copy first.
 * The envelope and motion pairs share the packing of sounding voices and the stage calculation.
 * The source and motion pairs carry only a few preset fields across. Their make functions put
 * those fields into a default preset record and run the preset rules on it, so no whole preset is
 * copied from the engine.
 */
#include "processor/engine/Telemetry.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/kernels/VoiceKernels.h"

#include <algorithm>
#include <array>
#include <cmath>

// Snapshots of the voices and modulation sources for the editor: plain copies made under the callback
// lock, and the snapshots computed from them once it is released.

namespace halvane
{
namespace k = kernels;

namespace
{
struct StageAndProgress
{
    int stage;
    float progress;
};

// Stage and progress from the voice's timing and an envelope's base settings, not from the envelope object.
StageAndProgress stageFor (const VoiceTiming& v, const kernels::EnvelopeSettings& settings) noexcept
{
    // The lower limits keep the divisors below above zero: an attack of 0 becomes 0.001. Attack
    // and release carry the voice's own scale, while decay has none.
    const auto attack = k::clamp (settings.attack * v.attackScale, 0.001f, 12.0f);
    const auto decay = k::clamp (settings.decay, 0.001f, 12.0f);
    const auto release = k::clamp (settings.release * v.releaseScale, 0.05f, 18.0f);

    // Either a lowered gate or the released flag puts the voice in release, whatever its age, so
    // this test comes before the age is looked at.
    if (! (v.gate && ! v.released))
        return { 4, k::clamp01 ((float) v.releaseAge / release) };

    const auto t = (float) v.age;

    // With attack 0.1 and decay 0.4, an age of 0.3 is past the attack but below 0.5, which gives
    // stage 2 at progress (0.3 - 0.1) / 0.4 = 0.5.
    if (t < attack)
        return { 1, k::clamp01 (t / attack) };
    if (t < attack + decay)
        return { 2, k::clamp01 ((t - attack) / decay) };

    // Sustain has no length to measure against, so its progress is a fixed midpoint.
    return { 3, 0.5f };
}

VoiceTiming timingOf (const PadVoice& v) noexcept { return { v.gate, v.released, v.age, v.releaseAge, v.attackScale, v.releaseScale }; }

// Fills one entry per sounding voice, in voice order, with its timing and what copyVoice adds; returns how
// many there were.
template <typename Entry, typename CopyVoice>
int copySoundingVoices (const VoiceEngine& engine, Entry (&entries)[numVoices], CopyVoice&& copyVoice) noexcept
{
    int entry = 0;

    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = engine.voice (i);

        if (! v.active)
            continue;

        // The entry index moves only for active voices: if voices 2 and 5 sound, they land in
        // entries 0 and 1. It cannot pass the array's end, since there are as many entries as
        // voices.
        auto& c = entries[entry++];
        c.timing = timingOf (v);
        copyVoice (c, v);
    }

    return entry;
}

// LFO 1-3 then Random 1-2.
constexpr bool PresetData::*sourceEnabledFields[5] = { &PresetData::lfo1Enabled, &PresetData::lfo2Enabled, &PresetData::lfo3Enabled,
                                                       &PresetData::rnd1Enabled, &PresetData::rnd2Enabled };
// Must keep the same order as the switches above, because the copy and make functions index both
// arrays and depthTargets with one n.
constexpr float PresetData::*sourceDepthFields[5] = { &PresetData::lfo1Depth, &PresetData::lfo2Depth, &PresetData::lfo3Depth,
                                                      &PresetData::rnd1Depth, &PresetData::rnd2Depth };

// The targets that move the sources' depths; 0 ("Off", whose sum stays 0) for a depth no target moves.
std::array<int, 5> findDepthTargets() noexcept
{
    std::array<int, 5> found {};

    // Matches by member pointer, so the result follows the target table's contents rather than
    // fixed numbers. If two rows moved the same depth, the later one would win.
    for (int t = firstExpandedTarget; t < numModulationTargets; ++t)
        for (size_t n = 0; n < found.size(); ++n)
            if (getMatrixTargetRow (t).field == sourceDepthFields[n])
                found[n] = t;

    return found;
}

// Found when the library loads (the target table is a constant), so no call searches under the lock.
const std::array<int, 5> depthTargets = findDepthTargets();

// A default record to take a working copy from: copying it shares its strings instead of building them.
const PresetData& defaultRecord()
{
    // Built on the first call and then only read; callers change their own copy.
    static const PresetData record;
    return record;
}
} // namespace

void copyEnvelopeTelemetryInputs (const VoiceEngine& engine, EnvelopeTelemetryInputs& out) noexcept
{
    out.envAmpVelocity = engine.audioSidePreset().envAmpVelocity;
    const auto copyLevels = [] (VoiceEnvelopeInputs& c, const PadVoice& v)
    {
        c.note = v.note;
        c.velocity = v.velocity;
        c.ampLevel = v.ampLevel;
        c.gestureLevel = v.gestureLevel;
        c.bodyLevel = v.bodyLevel;
        c.spectralLevel = v.spectralLevel;
        c.filterEnvLevel = v.filterEnvLevel;
        c.filter1Cutoff = v.filter1Cutoff;
        c.filter1Resonance = v.filter1Resonance;
        c.filter2Cutoff = v.filter2Cutoff;
        c.filter2Resonance = v.filter2Resonance;
        c.driftCurrent = v.driftCurrent;
        // The amplitude envelope has no active flag to copy: an entry exists only for an active
        // voice, and this envelope counts as running for all of them.
        c.running[0] = true;
        c.running[1] = v.gestureActive;
        c.running[2] = v.bodyActive;
        c.running[3] = v.spectralActive;
        c.running[4] = v.filterEnvActive;
        // The settings must follow the same index order as the running flags, since the snapshot
        // pairs them by index.
        c.settings[0] = v.ampEnvelopeSettings;
        c.settings[1] = v.gestureEnvelopeSettings;
        c.settings[2] = v.bodyEnvelopeSettings;
        c.settings[3] = v.spectralEnvelopeSettings;
        c.settings[4] = v.filterEnvelopeSettings;
    };

    out.numSounding = copySoundingVoices (engine, out.voices, copyLevels);
}

EnvelopeTelemetrySnapshot makeEnvelopeTelemetrySnapshot (const EnvelopeTelemetryInputs& in)
{
    EnvelopeTelemetrySnapshot snapshot;
    const auto velocityAmount = in.envAmpVelocity;

    for (int i = 0; i < in.numSounding; ++i)
    {
        const auto& v = in.voices[i];
        auto& t = snapshot.voices[i];
        t.active = true;
        t.gate = v.timing.gate;
        t.released = v.timing.released;
        t.note = v.note;
        t.age = (float) v.timing.age;
        t.releaseAge = v.timing.released ? (float) v.timing.releaseAge : 0.0f;
        // The velocity amount blends between ignoring velocity and scaling by it fully. With
        // amount 0.5 and velocity 0.4 the factor is 1 - 0.5 + 0.2 = 0.7, so a level of 0.8 shows
        // as 0.56.
        t.ampLevel = k::clamp01 (v.ampLevel * (1.0f - velocityAmount + velocityAmount * v.velocity));
        t.gestureLevel = k::clamp01 (v.gestureLevel);
        t.bodyLevel = k::clamp01 (v.bodyLevel);
        t.spectralLevel = k::clamp01 (v.spectralLevel);
        t.filterEnvLevel = k::clamp01 (v.filterEnvLevel);
        t.filter1Cutoff = k::clamp (v.filter1Cutoff, 20.0f, 20000.0f);
        t.filter1Resonance = k::clamp (v.filter1Resonance, 0.01f, 2.35f);
        t.filter2Cutoff = k::clamp (v.filter2Cutoff, 20.0f, 20000.0f);
        t.filter2Resonance = k::clamp (v.filter2Resonance, 0.01f, 2.35f);
        t.velocity = k::clamp01 (v.velocity);
        t.driftCurrent = k::clamp (v.driftCurrent, -1.0f, 1.0f);

        for (int e = 0; e < 5; ++e)
        {
            // A skipped envelope keeps the snapshot's initial stage 0 and progress 0.
            if (! v.running[e])
                continue;

            // All five envelopes share the voice's timing but use their own settings, so at one
            // age they can be in different stages.
            const auto sp = stageFor (v.timing, v.settings[e]);
            t.stage[e] = sp.stage;
            t.progress[e] = sp.progress;
        }
    }

    return snapshot;
}

void copyLfoPhaseInputs (const ModulationMatrix& matrix, const PresetData& currentPad, LfoPhaseInputs& out) noexcept
{
    const auto& sources = matrix.sources();
    const auto& sums = matrix.getVoiceSums();

    for (int n = 0; n < 3; ++n)
    {
        out.lfoPhase[n] = sources.lfoPhase[n];
        out.lfoValue[n] = sources.lfoValue[n];
    }

    for (int n = 0; n < 2; ++n)
        out.randomValue[n] = sources.randomSources[n].value;

    for (size_t n = 0; n < 5; ++n)
    {
        out.enabled[n] = currentPad.*sourceEnabledFields[n];
        out.depth[n] = currentPad.*sourceDepthFields[n];
        // A depth without a target reads entry 0 here, so it gets no modulation.
        out.depthSum[n] = sums[(size_t) depthTargets[n]];
    }

    out.performanceMode = currentPad.performanceMode;
}

LfoPhaseSnapshot makeLfoPhaseSnapshot (const LfoPhaseInputs& in)
{
    LfoPhaseSnapshot snapshot;

    for (int n = 0; n < 3; ++n)
    {
        auto phase = std::fmod (in.lfoPhase[n], k::twoPi);

        // fmod keeps the sign of its input, so a negative phase needs one more turn: a quarter
        // turn backwards becomes 0.75 of a turn, not -0.25.
        if (phase < 0.0)
            phase += k::twoPi;

        snapshot.phase[n] = (float) (phase / k::twoPi);
        snapshot.lfoValue[n] = k::clamp (in.lfoValue[n], -1.0f, 1.0f);
    }

    for (int n = 0; n < 2; ++n)
        snapshot.randomValue[n] = k::clamp (in.randomValue[n], -1.0f, 1.0f);

    // The modulated copy's switches and depths follow only their own fields, their sums and the
    // performance mode, so a default record carrying those gives the edited preset's.
    auto pad = defaultRecord();
    // Starts at zero so that only the five depth sums written below can move anything in the
    // modulated copy.
    ModulationSums sums {};
    pad.performanceMode = in.performanceMode;

    for (size_t n = 0; n < 5; ++n)
    {
        pad.*sourceEnabledFields[n] = in.enabled[n];
        pad.*sourceDepthFields[n] = in.depth[n];
        sums[(size_t) depthTargets[n]] = in.depthSum[n];
    }

    const auto m = makeModulatedCopy (pad, sums);

    for (size_t n = 0; n < 5; ++n)
    {
        const auto depth = m.*sourceDepthFields[n];
        // A source counts as active only if its switch survives in the modulated copy and its
        // modulated depth is above a tiny threshold.
        snapshot.active[n] = m.*sourceEnabledFields[n] && depth > 0.0005f;
        // A depth of 0.85 or more reads as full scale; 0.425 reads as 0.5.
        snapshot.effectiveDepth[n] = k::clamp01 (depth / 0.85f);
    }

    return snapshot;
}

void copyMotionEnvelopeInputs (const VoiceEngine& engine, const PresetData& currentPad, MotionEnvelopeInputs& out) noexcept
{
    for (size_t j = 0; j < (size_t) numMotionEnvelopes; ++j)
        out.enabled[j] = currentPad.motionEnvEnabled[j];

    out.performanceMode = currentPad.performanceMode;
    const auto copyLevels = [] (VoiceMotionInputs& c, const PadVoice& v)
    {
        for (int j = 0; j < numMotionEnvelopes; ++j)
        {
            c.level[j] = v.motionLevels[j];
            c.settings[j] = v.motionEnvelopeSettings[j];
        }
    };

    out.numSounding = copySoundingVoices (engine, out.voices, copyLevels);
}

MotionEnvelopeSnapshot makeMotionEnvelopeSnapshot (const MotionEnvelopeInputs& in)
{
    MotionEnvelopeSnapshot snapshot;
    auto policy = defaultRecord();
    // The mode and the switches must both be in the record before the policy runs, because it
    // edits the record in place and the loop below reads the switches it leaves.
    policy.performanceMode = in.performanceMode;

    for (size_t j = 0; j < (size_t) numMotionEnvelopes; ++j)
        policy.motionEnvEnabled[j] = in.enabled[j];

    applyPerformanceCpuPolicyToPad (policy);

    for (size_t j = 0; j < (size_t) numMotionEnvelopes; ++j)
    {
        if (! policy.motionEnvEnabled[j])
            continue;

        const VoiceMotionInputs* chosen = nullptr;
        auto best = 0.0f;

        for (int i = 0; i < in.numSounding; ++i)
        {
            const auto& v = in.voices[i];
            const auto level = k::clamp01 (v.level[j]);

            // The first voice is taken even at level 0, and later ones must be strictly louder, so
            // a tie stays with the earlier voice: levels 0.3, 0.7, 0.7 choose the second.
            if (chosen == nullptr || level > best)
            {
                chosen = &v;
                best = level;
            }
        }

        // With no sounding voice, or only silent ones for this envelope, the entry stays at level
        // 0 and stage 0.
        if (chosen == nullptr || best <= 0.000001f)
            continue;

        // Stage and progress come from the same voice as the level, so the three values describe
        // one envelope and not a mix of voices.
        const auto sp = stageFor (chosen->timing, chosen->settings[j]);
        snapshot.level[j] = std::min (best, 1.0f);
        snapshot.stage[j] = sp.stage;
        snapshot.progress[j] = sp.progress;
    }

    return snapshot;
}
} // namespace halvane
