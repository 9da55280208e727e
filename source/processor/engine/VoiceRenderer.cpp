#include "processor/engine/ModulationMatrix.h"
#include "processor/engine/PresetSmoothing.h"
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/VoiceFinishStage.h"
#include "processor/engine/VoiceRendering.h"
#include "processor/engine/kernels/EffectsKernels.h"

#include <new>
#include <type_traits>

// The segment renderer: the voice list and loudness target, the audio-side record's glide, then per
// sample the values every voice shares, the voices in order, the sparkle glints and the voice bus's
// output stage. Writes one mono sample to every channel.

namespace halvane
{
namespace k = kernels;

namespace
{
// Per-sample room for one value per voice, each constructed only when a live voice takes it: a plain array
// would construct all of them every sample.
template <typename T, int capacity>
class VoiceScratch
{
public:
    T& make (int n) noexcept { return *new (bytes + (size_t) n * sizeof (T)) T {}; }
    T* data() noexcept { return std::launder (reinterpret_cast<T*> (bytes)); }

private:
    static_assert (std::is_trivially_destructible_v<T>);
    alignas (T) unsigned char bytes[sizeof (T) * capacity];
};

// One-pole coefficient for a segment of n samples and a time constant, within the smoothing bounds.
float segmentCoefficient (int numSamples, double sampleRate, float seconds) noexcept
{
    return fx::blockStep (numSamples, seconds, (float) sampleRate);
}

// Bend exponent: 1 / (1 + 3b) above the middle, 1 - 3b below.
float bendValue (float v, float b) noexcept
{
    if (std::abs (b) > 0.0001f && std::abs (v) > 0.0f && std::abs (v) < 1.0f)
    {
        const auto e = b >= 0.0f ? 1.0f / (1.0f + 3.0f * b) : 1.0f - 3.0f * b;
        return k::signOf (v) * std::pow (std::abs (v), e);
    }

    return v;
}

// The loudness normalisation's target for the listed voices, and its per-sample steps down and up.
struct Loudness
{
    float target = 1.0f, fall = 0.0f, rise = 0.0f;
};

Loudness loudnessFor (PadVoice* const* list, int listed, double sr) noexcept
{
    float weight = 0.0f;

    for (int n = 0; n < listed; ++n)
    {
        const auto& v = *list[n];
        const auto gain = k::clamp01 (v.smoothedGain);
        weight += (v.gate && ! v.released) ? 1.0f : gain * gain;
    }

    return { weight > 1.0f ? 1.0f / std::sqrt ((weight - 1.0f) * 0.62f + 1.0f) : 1.0f, (float) (1.0 - std::exp (-1.0 / (0.006 * sr))),
             (float) (1.0 - std::exp (-1.0 / (0.09 * sr))) };
}

// The segment's modulated copy; the audio-side record glides toward it while voices sound and takes it
// outright otherwise.
void updateAudioSidePreset (PresetData& audioPad, bool& audioPadInitialised, const PresetData& currentPad, const ModulationSums& voiceSums,
                            int numSamples, double sr, bool anyVoice) noexcept
{
    auto modulated = makeModulatedCopy (currentPad, voiceSums);
    keepAudioSideStrings (modulated, audioPad);

    if (audioPadInitialised && anyVoice)
    {
        smoothPresetDataForAudio (audioPad, modulated, segmentCoefficient (numSamples, sr, 0.26f),
                                  segmentCoefficient (numSamples, sr, 0.36f), segmentCoefficient (numSamples, sr, 0.30f),
                                  segmentCoefficient (numSamples, sr, 0.36f));
    }
    else
    {
        audioPad = modulated;
        audioPadInitialised = true;
    }
}

// The noise filter's cutoff follows the record once per segment.
void updateNoiseFilterCutoff (NoiseSource& noise, const PresetData& a, int numSamples, double sr) noexcept
{
    const auto target = k::clamp (a.noiseFilterCutoff, 20.0f, 20000.0f);
    const auto span = 0.08 * sr;
    const auto coefficient = (float) std::max (0.001, 1.0 - std::exp (span <= 1.0 ? -(double) numSamples : -(double) numSamples / span));
    noise.noiseFilterCutoff += (target - noise.noiseFilterCutoff) * coefficient;
    noise.noiseFilterCutoff = k::clamp (noise.noiseFilterCutoff, 20.0f, 20000.0f);
    noise.noiseFilter.setCutoffFrequency (k::cutoffBelowNyquist (noise.noiseFilterCutoff, sr));
}

// The renderer's LFOs, each moving toward its bent and biased wave.
void renderLfoSample (RendererState& r, const RenderSegment& g, RenderSample& s) noexcept
{
    for (int l = 0; l < 3; ++l)
    {
        const auto& lfo = g.lfo[l];
        auto& value = r.renderLfoValue[l];

        if (! lfo.active)
        {
            value += (0.0f - value) * 0.04f;
            continue;
        }

        auto p = r.renderLfoPhase[l] + (double) lfo.phaseOffset;
        if (p >= k::twoPi)
            p -= k::twoPi;

        const auto x = (float) (p / k::twoPi);
        auto v = k::clamp (k::lfoWave (lfo.shape, p, x), -1.0f, 1.0f);
        v = bendValue (v, lfo.bend);
        v = k::clamp (v + lfo.bias, -1.0f, 1.0f);
        value += (v - value) * lfo.smoothing;
        r.renderLfoPhase[l] = k::advancePhase (r.renderLfoPhase[l], lfo.increment);
    }

    s.lfo1Out = g.lfo[0].active ? r.renderLfoValue[0] : 0.0f;
    s.lfo2Out = g.lfo[1].active ? r.renderLfoValue[1] : 0.0f;
    s.lfo3Out = g.lfo[2].active ? 2.0f * g.lfo[2].depth * r.renderLfoValue[2] : 0.0f;
}

// The renderer's random sources; both draw from one state, source 1 first.
void renderRandomSample (RendererState& r, const RenderSegment& g, RenderSample& s) noexcept
{
    float rndOut[2] {};

    for (int n = 0; n < 2; ++n)
    {
        const auto& source = g.random[n];

        if (! source.active)
        {
            r.renderRandomStep[n] = 0.0f;
            r.renderRandomValue[n] += (0.0f - r.renderRandomValue[n]) * 0.01f;
            continue;
        }

        r.renderRandomPhase[n] += source.increment;

        if (r.renderRandomPhase[n] >= 1.0)
        {
            r.renderRandomPhase[n] -= std::floor (r.renderRandomPhase[n]);
            r.renderRandomStep[n] = k::clamp (k::nextUniform (r.renderRandomState) + source.bias, -1.0f, 1.0f);
        }

        r.renderRandomValue[n] += (r.renderRandomStep[n] - r.renderRandomValue[n]) * source.smoothing;
        rndOut[n] = 2.0f * source.depth * r.renderRandomValue[n];
    }

    s.rnd1Out = rndOut[0];
    s.rnd2Out = rndOut[1];
}

// The drift oscillator, which runs only while there is motion to give it.
void renderDriftSample (RendererState& r, const RenderSegment& g, const PresetData& a, RenderSample& s) noexcept
{
    float h = 0.0f;

    if (g.motionDepth > 0.0005f || s.modAbs > 0.0005f)
    {
        r.driftPhase += k::twoPi
                        * (0.105 * g.motion + 0.2 * g.drift + 0.15 * g.fm + 0.24 * a.slowDriftAmount + 0.14 * a.internalMotion2
                           + 0.1 * a.internalMotion3 + 0.28 * s.modAbs)
                        / g.sr;
        r.driftPhase = k::foldFreePhase (r.driftPhase);

        h = (0.36f * g.drift + 0.24f * g.motion + 0.32f * g.fm + 0.38f * a.slowDriftAmount + 0.28f * a.internalMotion1
             + 0.24f * a.internalMotion2 + 0.24f * a.internalMotion3 + 0.4f * s.modAbs)
                * (0.68f * k::fastSine (r.driftPhase) + 0.32f * k::fastSine (0.37 * r.driftPhase + 1.4))
            + 0.38f * s.modA;
    }
    else
    {
        r.driftPhase = k::foldFreePhase (r.driftPhase);
    }

    const auto* sums = s.coreSums;
    s.driftLfo = k::clamp (0.38f * sums[core::motion] + h + 0.28f * sums[core::depth], -1.25f, 1.25f);
}

// Everything every voice shares in sample i: the shared noise, the renderer's sources and their mixes,
// the core targets' sums and the macros they move, the drift oscillator and the control tick.
void renderSharedSample (RendererState& r, NoiseSource& noise, ModulationMatrix& matrix, const RenderSegment& g, const PresetData& a,
                         RenderSample& s, int i) noexcept
{
    s.noiseSample = g.noiseOn ? 0.28f * noise.getNextHalvaneNoiseSample (a) : 0.0f;
    s.windNoiseSample = g.windOn ? noise.getNextPinkNoiseSample() : 0.0f;

    renderLfoSample (r, g, s);
    renderRandomSample (r, g, s);

    s.modA = k::clamp (s.lfo3Out + 0.78f * s.rnd1Out + 0.64f * s.rnd2Out, -1.0f, 1.0f);
    s.modB = k::clamp (0.82f * s.lfo3Out + 0.5f * s.rnd1Out + 0.42f * s.rnd2Out, -1.0f, 1.0f);
    s.modC = k::clamp (0.95f * s.lfo3Out + 0.72f * s.rnd1Out + 0.58f * s.rnd2Out, -1.0f, 1.0f);
    s.modD = k::clamp (0.48f * s.lfo3Out + 0.32f * s.rnd1Out + 0.26f * s.rnd2Out, -1.0f, 1.0f);
    s.modAbs = std::abs (s.modA);

    matrix.smoothSampleSums (g.sampleSumSmoothing);

    const auto& sampleSums = matrix.getSampleSums();

    for (int t = 1; t <= core::lastTarget; ++t)
        s.coreSums[t] = sampleSums[(size_t) t];

    s.halvaneClamped = k::clamp01 (g.halvane);
    s.toneMod = k::clamp01 (0.72f * s.coreSums[core::tone] + g.tone);
    s.airMod = k::clamp01 (0.72f * s.coreSums[core::air] + g.air);
    s.spaceMod = k::clamp01 (0.72f * s.coreSums[core::space] + g.space);
    s.sparkleMod = k::clamp01 (0.72f * s.coreSums[core::sparkleAmount] + g.fxSparkleAmount);

    renderDriftSample (r, g, a, s);

    s.sparkleMixLevel = k::clamp01 ((0.32f * s.airMod + 0.72f + 1.18f * a.sparkleMix) * s.sparkleMod);
    s.controlTick = (i & (g.controlInterval - 1)) == 0;
}

// A new glint: the time to the next decision, and sometimes a new pitch and level.
void decideGlint (RendererState& r, const RenderSegment& g, const RenderSample& s, const PresetData& a) noexcept
{
    const auto sr = g.sr;
    const auto d = s.sparkleMixLevel;
    const auto d3 = d * d * d;
    const auto r1 = std::abs (k::nextUniform (r.auxNoiseState));
    const auto base = 4.8f - 1.6f * d;
    const auto rate =
        (0.2f * s.coreSums[core::motion] + g.motion + 0.9f * a.sparkleMotion) * d3 * 0.85f + (5.6f * d3 + 0.12f) + 0.5f * g.drift * d3;
    const auto interval = sr / (double) rate * (double) (base + (1.15f - base) * r1);
    const auto countdown = std::max (interval, 0.24 * sr);
    r.glintCountdown = std::isfinite (countdown) ? (int) std::min (countdown, 2147483647.0) : (int) (0.24 * sr);

    if (r1 > 0.82f - 0.28f * d3 && r.glintLevel < 0.006f)
    {
        const auto r2 = k::nextUniform (r.auxNoiseState);
        const auto previous = r.glintIncrement;
        auto increment = ((double) std::abs (r2) * (1200.0 * s.airMod + 1050.0 + 850.0 * a.sparkleColor) + 1500.0 * a.sparkleColor + 720.0)
                         * k::twoPi / sr;

        if (previous > 0.0)
            increment = previous + (increment - previous) * 0.018;

        r.glintIncrement = increment;

        const auto r3 = k::nextUniform (r.auxNoiseState);
        r.glintTarget = k::clamp ((0.024f * a.sparkleMix + 0.01f + 0.012f * std::abs (r3)) * d, 0.0f, 0.045f);
    }
}

// One sample of the sparkle glints, which sound only while a voice is audible.
float renderGlintSample (RendererState& r, const RenderSegment& g, const RenderSample& s, const PresetData& a, bool anyAudible) noexcept
{
    if (! anyAudible)
    {
        r.glintTarget = 0.0f;
        r.glintCountdown = std::max (r.glintCountdown, (int) (0.1 * g.sr));
        return 0.0f;
    }

    if (s.sparkleMixLevel > 0.001f)
    {
        auto expired = r.glintCountdown <= 0;

        if (! expired)
            expired = --r.glintCountdown == 0;

        if (expired)
            decideGlint (r, g, s, a);

        if (r.glintTarget > 0.00001f)
            r.glintLevel += (r.glintTarget - r.glintLevel) * (r.glintTarget > r.glintLevel ? 0.00055f : 0.00032f);
    }
    else
    {
        r.glintTarget = 0.0f;
    }

    if (r.glintTarget <= 0.00001f)
    {
        if (r.glintLevel <= 0.00001f)
            return 0.0f;

        r.glintLevel += (r.glintTarget - r.glintLevel) * 0.00032f;

        if (r.glintLevel < 0.00001f)
            r.glintLevel = 0.0f;
    }

    r.glintPhase = k::advancePhase (r.glintPhase, (0.0035 * s.driftLfo + 1.0 + 0.006 * a.sparkleMotion) * r.glintIncrement);
    r.glintNoise += (k::nextUniform (r.auxNoiseState) - r.glintNoise) * 0.006f;

    const auto value = (0.004f * r.glintNoise + 0.72f * k::fastSine (r.glintPhase) + 0.12f * k::fastSine (2.0 * r.glintPhase + 0.7))
                       * r.glintLevel * 0.44f * k::inverseSqrt2;

    r.glintTarget *= 0.999f + 0.00045f * s.spaceMod + 0.00025f * s.sparkleMixLevel;
    return value;
}

// The voice bus's output stage for one sample: loudness normalisation, the soft clip and the engine gain.
float renderOutputSample (RendererState& r, const RenderSegment& g, const PresetData& a, const Loudness& loudness, float mixSum) noexcept
{
    const auto coefficient = loudness.target < r.normalisationGain ? loudness.fall : loudness.rise;
    r.normalisationGain = k::clamp01 (r.normalisationGain + (loudness.target - r.normalisationGain) * coefficient);

    auto x = (0.025f * g.depthBipolar + 1.0f + 0.018f * g.space) * g.driveCompensation * mixSum * r.normalisationGain;

    r.softClipMix = k::clamp01 (r.softClipMix + ((a.softClipEnabled ? 1.0f : 0.0f) - r.softClipMix) * 0.0018f);

    float y = 0.0f;

    if (std::isfinite (x))
    {
        x = k::clamp (x, -4.0f, 4.0f);
        const auto ax = std::abs (x);
        const auto clipped = ax <= 0.98f ? x : k::signOf (x) * (0.98f + 0.27f * k::fastTanh ((ax - 0.98f) / 0.27f));
        y = x + (clipped - x) * r.softClipMix;
    }

    const auto engineGain = k::clamp (a.engineGain, 0.0f, 2.0f);
    r.engineGainInUse += (engineGain - r.engineGainInUse) * (r.engineGainInUse > engineGain ? 0.0045f : 0.0015f);

    if (engineGain <= 0.000001f && r.engineGainInUse < 0.000001f)
        r.engineGainInUse = 0.0f;

    return y * r.engineGainInUse * 1.18f;
}
} // namespace

//==============================================================================
void VoiceEngine::renderPadVoices (juce::AudioBuffer<float>& buffer, const PresetData& currentPad, ModulationMatrix& matrix) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    PadVoice* list[numVoices];
    int listed = 0;

    for (auto& v : voices)
        if (v.active)
            list[listed++] = &v;

    const auto loudness = loudnessFor (list, listed, sampleRate);

    updateAudioSidePreset (audioPad, audioPadInitialised, currentPad, matrix.getVoiceSums(), numSamples, sampleRate, listed > 0);

    const auto& a = audioPad;
    auto& r = rendererState;

    if (k::clamp (a.performanceMode, 0, 3) >= 2)
        r.glintTarget = 0.0f;

    if (listed == 0 && r.glintLevel <= 0.00001f && r.glintTarget <= 0.00001f)
        return;

    RenderSegment g;
    computeRenderSegment (g, a, matrix.getVoiceSums(), matrix.getSampleSums(), matrix.getRawSums(), sampleRate);
    updateNoiseFilterCutoff (noiseSource, a, numSamples, sampleRate);

    auto* const* channels = buffer.getArrayOfWritePointers();
    RenderSample s;
    finishStage::beginSegment (list, listed, finishLanes);

    for (int i = 0; i < numSamples; ++i)
    {
        renderSharedSample (r, noiseSource, matrix, g, a, s, i);

        auto anyAudible = false;
        auto mixSum = renderVoicesSample (list, listed, g, s, anyAudible);
        mixSum += renderGlintSample (r, g, s, a, anyAudible);

        const auto out = renderOutputSample (r, g, a, loudness, mixSum);

        if (numChannels == 1)
        {
            channels[0][i] += (out + out) * 0.7071f;
        }
        else
        {
            for (int ch = 0; ch < numChannels; ++ch)
                channels[ch][i] += out;
        }
    }

    finishStage::endSegment (list, listed, finishLanes);
}

// The voices, in list order, in stages: every voice's control step, the oscillators of all of them, each
// voice's first sources, the sub, shimmer and texture layers of all of them, the aura, glow and air layers
// of all of them, then the finish stage of all of them in the lanes of their places in the list.
// A voice's steps touch only that voice and run in their own order (the deferred starts' random draws keep
// their order among the control steps), and the mix is summed in list order, so this is the same as taking
// each voice from start to end in turn.
float VoiceEngine::renderVoicesSample (PadVoice* const* list, int listed, const RenderSegment& g, const RenderSample& s,
                                       bool& anyAudible) noexcept
{
    auto mixSum = 0.0f;
    PadVoice* live[numVoices];
    VoiceScratch<VoiceControlOutputs, numVoices> controlScratch;
    int lanes[numVoices];
    int liveCount = 0;

    for (int n = 0; n < listed; ++n)
    {
        auto& voice = *list[n];

        if (! voice.active)
            continue;

        if (renderVoiceControlInLane (voice, n, g, controlScratch.make (liveCount)))
        {
            lanes[liveCount] = n;
            live[liveCount++] = &voice;
        }
    }

    auto* const controls = controlScratch.data();

    if (liveCount == 0)
        return mixSum;

    if (s.controlTick)
    {
        tickVoiceControls (live, controls, liveCount, g, s);
        finishStage::takeCoefficients (live, lanes, liveCount, finishLanes);
    }

    float osc1[numVoices], osc2[numVoices];
    renderVoiceOscillators (live, controls, liveCount, g, s, osc1, osc2);

    VoiceScratch<VoiceSources, numVoices> sourceScratch;

    for (int n = 0; n < liveCount; ++n)
        sourceScratch.make (n);

    auto* const sources = sourceScratch.data();
    renderVoiceSources (live, liveCount, g, s, controls, osc1, osc2, sources, anyAudible);

    renderSourceLayers (live, liveCount, g, controls, sources);

    float aura[numVoices], glow[numVoices], airTexture[numVoices];
    renderBatchedLayers (live, liveCount, g, s, aura, glow, airTexture);

    finishVoices (live, lanes, liveCount, g, controls, sources, aura, glow, airTexture, mixSum);

    return mixSum;
}
} // namespace halvane
