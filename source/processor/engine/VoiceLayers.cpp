/*
 * Computes one sample per call for a voice's aura, glow and air layers and one of its oscillators,
 * and for the noise the voices share. Phases, filter states and the pulse width live in the voice,
 * so calls must follow sample order. The aura moves a slow phase that the glow also reads, which
 * makes their order matter. A layer whose amount is negligible returns zero before it touches any
 * state, and later resumes from where it stopped. The noise methods draw from one white generator,
 * so each extra draw shifts what follows.
 */
#include "processor/engine/VoiceLayers.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/engine/VoiceEngine.h"
#include "processor/engine/kernels/VoiceKernels.h"

// The scalar forms of the layers, the oscillator and the ladder, and the shared noise source.

namespace halvane
{
namespace k = kernels;

float renderHiddenWavetableAura (PadVoice& v, const PresetData& p, double sampleRate, float halvane, float drift, float tone, float air,
                                 float glow, float motion, float driftMotion, float amount) noexcept
{
    const auto o = v.auraOffset;
    // Even the largest inputs cannot push the level past 1, because the sum is capped below. At
    // amount 0.5 with the other controls and the offset at zero, it is 0.5 * 0.58 = 0.29.
    auto q = amount * (0.46f * halvane + 0.58f + 0.24f * air + 0.42f * glow + 0.1f * std::abs (o));

    if (q < 0.0f || q <= 0.0005f)
        return 0.0f;

    q = std::min (q, 1.0f);

    // The rate is in cycles per second. At the upper limit of 3 and a sample rate of 48000, one
    // cycle takes 16000 samples.
    const auto rate = k::clamp (
        (0.18f * motion + 1.3f * p.internalMotion2 + 0.65f + 0.4f * drift) * p.auraRate * (0.2f * v.motionRateOffset + 1.0f), 0.005f, 3.0f);
    v.auraMotionPhase = k::foldFreePhase (v.auraMotionPhase + k::twoPi * (double) rate / sampleRate);

    const auto b = k::fastSine (0.9 * v.driftCurrent + v.auraMotionPhase) * 0.5f + 0.5f;
    // Everything here scales with auraMorph, so at zero the ratios below stay at their base
    // values.
    const auto dm = (0.08f * drift + 0.22f * b + 0.1f + 0.12f * driftMotion) * p.auraMorph;

    int typeA, typeB;
    float ratioA, ratioB;

    // Each character picks two wave types and their frequency ratios to the note. Values below 0
    // act as 0 and values above 2 share the last case.
    if (p.auraCharacter <= 0)
    {
        typeA = 4;
        ratioA = 2.0f + 0.3f * dm;
        typeB = 0;
        ratioB = 1.0f + 0.12f * dm;
    }
    else if (p.auraCharacter == 1)
    {
        typeA = 2;
        ratioA = 1.0f + 0.1f * dm;
        typeB = 1;
        ratioB = 0.5f + 0.08f * dm;
    }
    else if (p.auraCharacter == 2)
    {
        typeA = 0;
        ratioA = 1.25f + 0.18f * dm;
        typeB = 4;
        ratioB = 2.0f + 0.26f * dm;
    }
    else
    {
        typeA = 1;
        ratioA = 1.5f + 0.22f * dm;
        typeB = 2;
        ratioB = 2.0f + 0.16f * dm;
    }

    const auto toIncrement = v.currentFrequency * k::twoPi / sampleRate;
    const auto incrementA = (double) ratioA * toIncrement;
    const auto incrementB = (double) ratioB * toIncrement;
    // Each wave keeps its own phase because the ratios are fractional and drift. A changed ratio
    // then alters only the step, whereas multiplying one wrapped phase by it would make the wave
    // jump.
    v.auraPhaseA = k::advancePhase (v.auraPhaseA, incrementA);
    v.auraPhaseB = k::advancePhase (v.auraPhaseB, incrementB);

    const auto w = k::clamp01 (0.44f * air + 0.3f * tone + 0.22f * halvane + 0.3f * glow);
    const auto vb = k::clamp01 (0.62f * (1.0f - tone) + 0.1f * halvane);
    const auto waveA = k::waveByType (typeA, v.auraPhaseA, w, vb, halvane, incrementA);
    // The voice's offset is added only as the phase is read. Storing it would add it again every
    // sample and detune the wave.
    const auto waveB = k::waveByType (typeB, k::pi * o + v.auraPhaseB, w * (0.14f * b + 0.86f), vb, halvane, incrementB);
    // The constant 0.16 keeps part of the layer sounding when the envelope is at zero.
    const auto weight = ((0.42f * p.auraEnvAmount + 0.48f) * v.auraEnvelope + 0.16f) * q;

    return (0.68f * waveA + 0.32f * waveB) * (0.16f * glow + 0.26f * p.auraMorph + 0.48f) * weight;
}

float renderHiddenHarmonicGlow (PadVoice& v, const PresetData& p, double sampleRate, float halvane, float drift, float tone, float air,
                                float glow, float motion, float driftMotion, float amount) noexcept
{
    // Glow alone can open this layer: amount 0 and glow 0.4 give 0.3, then 0.15 with halvane, air
    // and glowMix at zero.
    const auto r = k::clamp01 (k::clamp01 (amount + 0.75f * glow) * (0.32f * halvane + 0.5f + 0.18f * air + 0.56f * p.glowMix));

    if (r <= 0.0005f)
        return 0.0f;

    const auto delta = v.currentFrequency * k::twoPi / sampleRate;
    v.glowPhase = k::advancePhase (v.glowPhase, delta);
    const auto ph = v.glowPhase;

    const auto a = k::clamp (0.85f * driftMotion + (0.45f * p.internalMotion3 + 0.55f) * v.driftCurrent, -1.0f, 1.0f);
    const auto a5 = 0.2f * a, a7 = 0.14f * a, a1 = 0.08f * a;

    // The tilt is limited to 0..1, then split into three weights. At 0.5, e is 0.03, f is 0.21 and
    // x becomes 0.1, moving weight from the second partial to the fifth. The outer branches hold
    // the same formulas worked out at 0 and 1, so the three must change together.
    auto x = 0.26f * air + 0.58f * p.harmonicTilt + 0.1f * drift + a1 + 0.22f * p.glowBloom - 0.16f * p.glowWarmth;
    float e, f;

    if (x < 0.0f)
    {
        x = 0.0f;
        e = 0.0f;
        f = 0.24f;
    }
    else if (x > 1.0f)
    {
        x = 0.2f;
        e = 0.06f;
        f = 0.18f;
    }
    else
    {
        e = 0.06f * x;
        f = 0.24f - e;
        x = 0.2f * x;
    }

    // This wobble follows the aura's motion phase, so it stops advancing while the aura is
    // skipped. It shifts partials 2 and 3 in opposite directions and also varies the level of the
    // third.
    const auto j = k::fastSine ((0.22 * p.internalMotion2 + 0.34) * v.auraMotionPhase + 1.7 * v.phaseOffset)
                   * (0.04f * motion + 0.04f + 0.04f * drift);

    // Whole multiples of one phase keep the partials locked to the note, and a wrap by a full turn
    // leaves each of them continuous.
    const auto h1 = k::fastSine (ph) * k::partialFade (1, delta);
    const auto h2 = k::fastSine (2.0 * ph + 0.12 + j) * k::partialFade (2, delta);
    const auto h3 = k::fastSine (3.0 * ph + 0.58 - 0.8 * j) * k::partialFade (3, delta);
    const auto h5 = k::fastSine (5.0 * ph + 1.04 + a5) * k::partialFade (5, delta);
    const auto h7 = k::fastSine (7.0 * ph + 1.77 - a7) * k::partialFade (7, delta);

    const auto c = (0.03f * (1.0f - tone) + 0.03f + 0.035f * p.glowWarmth) * h1 + (0.04f * halvane + f + 0.04f * p.glowWarmth) * h2
                   + (0.2f * j + 0.16f + 0.08f * halvane + 0.06f * p.glowBloom) * h3 + (0.12f * air + 0.08f + e + 0.07f * p.glowBloom) * h5
                   + (0.02f * drift + 0.04f * air + 0.01f + 0.035f * p.glowBloom) * h7;

    return (0.44f * p.glowMix + 0.56f + x + 0.12f * glow) * ((0.3f * p.auraEnvAmount + 0.56f) * v.auraEnvelope + 0.1f) * r * c;
}

float renderAirTextureLayer (PadVoice& v, const PresetData& p, float halvane, float tone, float air, float glow, float motion,
                             float airSquared, float driftMotion, float amount) noexcept
{
    if (amount < 0.0f || amount <= 0.0005f)
        return 0.0f;

    // The amount counts twice, here and in the level below, so loudness rises faster than
    // linearly: 0.5 gives 0.5 * 3.025 = 1.51, and 1 gives 4.5. Above 1, both factors are held at
    // their values for 1.
    auto boost = 2.95f * amount + 1.55f;

    if (amount > 1.0f)
    {
        amount = 1.0f;
        boost = 4.5f;
    }

    // As with the glow's tilt, the outer branches are the limits of the middle one. At y = 0.5, t
    // is 1.04 and y becomes 0.17.
    auto y = 0.14f * glow + 0.38f * airSquared + 0.24f * air + 0.12f * halvane;
    float t;

    if (y < 0.0f)
    {
        y = 0.0f;
        t = 0.88f;
    }
    else if (y > 1.0f)
    {
        y = 0.34f;
        t = 1.2f;
    }
    else
    {
        t = 0.32f * y + 0.88f;
        y = 0.34f * y;
    }

    const auto u = k::clamp01 (0.78f * p.airTextureColor + 0.1f * tone + y);
    const auto beta = 0.022f * u + 0.0035f;
    const auto gain = 1.08f * u + 0.72f;
    const auto windShare = 0.18f * u + 0.28f;
    const auto kappa = 0.017f * u + 0.0075f;

    const auto n = k::nextUniform (v.noiseState);
    const auto alpha = 0.0045f * motion + beta;
    // Two one-pole lowpass filters run in series. The second reads the value just written by the
    // first, so swapping the lines would add a sample of delay.
    v.airFilterState[0] += alpha * (n - v.airFilterState[0]);
    v.airFilterState[1] += kappa * (v.airFilterState[0] - v.airFilterState[1]);

    // The wind phase and wind noise are only read here, so they must be brought up to date before
    // this call.
    const auto shimmer = k::fastSine (0.47 * v.windPhase + 2.1 * v.phaseOffset + 5.0 * driftMotion) * 0.26f + 0.74f;
    const auto level = ((0.38f * p.airEnvAmount + 0.68f) * v.airEnvelope + 0.34f) * amount * boost * gain * t;

    return shimmer * (windShare * v.windNoise + 0.34f * v.airFilterState[0] + 1.16f * v.airFilterState[1]) * level * 1.18f;
}

//==============================================================================
float renderHalvaneOscillator (PadVoice& voice, const PresetData& preset, bool secondOscillator, float lfo1Value, float lfo2Value,
                               float tone, float body, float edge) noexcept
{
    const auto wave = secondOscillator ? preset.osc2Wave : preset.osc1Wave;
    const auto shape = secondOscillator ? preset.osc2Shape : preset.osc1Shape;
    // A shape of 0.5 is neutral. 0.75 gives 0.5, which adds 0.39 to tone, 0.03 to body and 0.12 to
    // edge; 0.25 gives -0.5, which takes 0.08 from tone and adds 0.32 to body and 0.12 to edge.
    const auto kShape = 2.0f * shape - 1.0f;

    auto t = tone, u = body;

    if (kShape > 0.0f)
    {
        t = tone + 0.78f * kShape;
        u = body + 0.06f * kShape;
    }
    else if (kShape < 0.0f)
    {
        t = tone - 0.16f * std::abs (kShape);
        u = body + 0.64f * std::abs (kShape);
    }

    t = k::clamp01 (t);
    u = k::clamp01 (u);
    const auto e = k::clamp01 (edge + 0.24f * std::abs (kShape));

    // A count of zero or less still plays one voice; higher counts are held to the performance
    // mode's cap.
    const auto n = preset.unisonVoices >= 1 ? std::min (getPerformanceUnisonCap (preset.performanceMode), preset.unisonVoices) : 1;

    auto pulseTarget = secondOscillator ? preset.osc2PulseWidth : preset.osc1PulseWidth;

    if (secondOscillator ? preset.osc2PwmEnabled : preset.osc1PwmEnabled)
    {
        // The second oscillator falls back to LFO 1, with that LFO's depth, when LFO 2 is off. The
        // first always uses LFO 1.
        const auto useLfo2 = secondOscillator && preset.lfo2Enabled;
        const auto m = useLfo2 ? lfo2Value : lfo1Value;
        const auto d = useLfo2 ? preset.lfo2Depth : preset.lfo1Depth;
        pulseTarget += m * d * (secondOscillator ? preset.osc2PwmDepth : preset.osc1PwmDepth) * 0.42f;
    }

    // Full modulation can leave the valid range: a width of 0.6 plus 0.42 is 1.02, held here to
    // 0.95.
    pulseTarget = k::clamp (pulseTarget, 0.05f, 0.95f);

    auto* phases = secondOscillator ? voice.osc2Phases : voice.osc1Phases;
    const auto* increments = secondOscillator ? voice.osc2PhaseDeltas : voice.osc1PhaseDeltas;
    // A reference, so a width changed by the kernel carries over to the voice's next sample.
    auto& width = secondOscillator ? voice.osc2PulseWidth : voice.osc1PulseWidth;

    return k::renderUnisonOscillator (phases, increments, n, wave, shape, t, u, e, width, pulseTarget);
}

//==============================================================================
float NoiseSource::getNextWhiteNoiseSample() noexcept { return k::nextUniform (whiteNoiseState); }

// Each pink sample uses up one white draw, so mixing both colours takes two draws and they never
// share a value.
float NoiseSource::getNextPinkNoiseSample() noexcept { return k::pinkFromWhite (pinkNoiseState, getNextWhiteNoiseSample()); }

float NoiseSource::getNextHalvaneNoiseSample (const PresetData& preset) noexcept
{
    const auto whiteMix = preset.whiteNoiseMix;
    const auto pinkMix = preset.pinkNoiseMix;

    if (whiteMix <= 0.00001f && pinkMix <= 0.00001f)
        return 0.0f;

    auto x = 0.0f;

    if (whiteMix > 0.00001f)
        x = whiteMix * getNextWhiteNoiseSample();

    if (pinkMix > 0.00001f)
        x += pinkMix * getNextPinkNoiseSample();

    // The colour gain comes before the filter and the limit after it, so the result stays within
    // -1..1 whatever the mixes add up to.
    return k::clamp (noiseFilter.processSample (0, (1.5f * preset.noiseColor + 0.25f) * x), -1.0f, 1.0f);
}

void NoiseSource::updateHalvaneNoiseFilter (const PresetData& preset, double sampleRate) noexcept
{
    noiseFilter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    // The stored cutoff jumps straight to the preset's value, whereas the renderer glides the same
    // field once per segment. It is kept without the sample rate's limit, which applies only to
    // what the filter receives.
    noiseFilterCutoff = k::clamp (preset.noiseFilterCutoff, 20.0f, 20000.0f);
    noiseFilter.setCutoffFrequency (k::cutoffBelowNyquist (noiseFilterCutoff, sampleRate));
    noiseFilter.setResonance (0.7f);
}
} // namespace halvane
