#include "processor/engine/Telemetry.h"
#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/kernels/VoiceKernels.h"

// Snapshots of the voices and modulation sources for the editor.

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
StageAndProgress stageFor (const PadVoice& v, const kernels::EnvelopeSettings& settings) noexcept
{
    const auto attack = k::clamp (settings.attack * v.attackScale, 0.001f, 12.0f);
    const auto decay = k::clamp (settings.decay, 0.001f, 12.0f);
    const auto release = k::clamp (settings.release * v.releaseScale, 0.05f, 18.0f);

    if (! (v.gate && ! v.released))
        return { 4, k::clamp01 ((float) v.releaseAge / release) };

    const auto t = (float) v.age;

    if (t < attack)
        return { 1, k::clamp01 (t / attack) };
    if (t < attack + decay)
        return { 2, k::clamp01 ((t - attack) / decay) };

    return { 3, 0.5f };
}
} // namespace

EnvelopeTelemetrySnapshot makeEnvelopeTelemetrySnapshot (const VoiceEngine& engine)
{
    EnvelopeTelemetrySnapshot snapshot;
    const auto velocityAmount = engine.audioSidePreset().envAmpVelocity;
    int entry = 0;

    for (int i = 0; i < numVoices; ++i)
    {
        const auto& v = engine.voice (i);

        if (! v.active)
            continue;

        auto& t = snapshot.voices[entry++];
        t.active = true;
        t.gate = v.gate;
        t.released = v.released;
        t.note = v.note;
        t.age = (float) v.age;
        t.releaseAge = v.released ? (float) v.releaseAge : 0.0f;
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

        const std::pair<bool, const kernels::EnvelopeSettings*> envelopes[5] = {
            { true, &v.ampEnvelopeSettings },
            { v.gestureActive, &v.gestureEnvelopeSettings },
            { v.bodyActive, &v.bodyEnvelopeSettings },
            { v.spectralActive, &v.spectralEnvelopeSettings },
            { v.filterEnvActive, &v.filterEnvelopeSettings },
        };

        for (int e = 0; e < 5; ++e)
        {
            if (! envelopes[e].first)
                continue;

            const auto sp = stageFor (v, *envelopes[e].second);
            t.stage[e] = sp.stage;
            t.progress[e] = sp.progress;
        }
    }

    return snapshot;
}

LfoPhaseSnapshot makeLfoPhaseSnapshot (const ModulationMatrix& matrix, const PresetData& currentPad)
{
    LfoPhaseSnapshot snapshot;
    const auto& sources = matrix.sources();

    for (int n = 0; n < 3; ++n)
    {
        auto phase = std::fmod (sources.lfoPhase[n], k::twoPi);

        if (phase < 0.0)
            phase += k::twoPi;

        snapshot.phase[n] = (float) (phase / k::twoPi);
        snapshot.lfoValue[n] = k::clamp (sources.lfoValue[n], -1.0f, 1.0f);
    }

    for (int n = 0; n < 2; ++n)
        snapshot.randomValue[n] = k::clamp (sources.randomSources[n].value, -1.0f, 1.0f);

    const auto m = makeModulatedCopy (currentPad, matrix.getVoiceSums());

    const bool enabled[5] = { m.lfo1Enabled, m.lfo2Enabled, m.lfo3Enabled, m.rnd1Enabled, m.rnd2Enabled };
    const float depth[5] = { m.lfo1Depth, m.lfo2Depth, m.lfo3Depth, m.rnd1Depth, m.rnd2Depth };

    for (int n = 0; n < 5; ++n)
    {
        snapshot.active[n] = enabled[n] && depth[n] > 0.0005f;
        snapshot.effectiveDepth[n] = k::clamp01 (depth[n] / 0.85f);
    }

    return snapshot;
}

MotionEnvelopeSnapshot makeMotionEnvelopeSnapshot (const VoiceEngine& engine, const PresetData& currentPad)
{
    MotionEnvelopeSnapshot snapshot;
    auto policy = currentPad;
    applyPerformanceCpuPolicyToPad (policy);

    for (size_t j = 0; j < (size_t) numMotionEnvelopes; ++j)
    {
        if (! policy.motionEnvEnabled[j])
            continue;

        const PadVoice* chosen = nullptr;
        auto best = 0.0f;

        for (int i = 0; i < numVoices; ++i)
        {
            const auto& v = engine.voice (i);

            if (! v.active)
                continue;

            const auto level = k::clamp01 (v.motionLevels[j]);

            if (chosen == nullptr || level > best)
            {
                chosen = &v;
                best = level;
            }
        }

        if (chosen == nullptr || best <= 0.000001f)
            continue;

        const auto sp = stageFor (*chosen, chosen->motionEnvelopeSettings[j]);
        snapshot.level[j] = std::min (best, 1.0f);
        snapshot.stage[j] = sp.stage;
        snapshot.progress[j] = sp.progress;
    }

    return snapshot;
}
} // namespace halvane
