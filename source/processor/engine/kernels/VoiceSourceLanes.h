#pragma once

// The values the batched source stage works on (VoiceSourceBatch.h), and the entry point of its AVX2
// form. Plain data: no lane code, so the AVX2 source file can take it in its baseline part.

#include <cstdint>

namespace halvane::kernels
{
// One sample's terms of the source stage that every voice shares, each computed as the scalar stage
// computes it (engine/VoiceSourceStage.h).
struct SourceSettings
{
    // Mix and tone: the oscillators' weights, then the tone lift's and cut's shaping while either acts.
    float keep1 = 0.0f, blend = 0.0f, level1 = 0.0f, level2 = 0.0f;
    bool toneOn = false;
    float toneLiftDrive = 1.0f, toneLiftGain = 1.0f, softDrive = 0.0f, liftShare = 0.0f, cutShare = 0.0f, cutGain = 1.0f;

    // Wind: its phase rate, its own noise's share, the shared noise's term and the gains it is multiplied
    // by in turn.
    bool windOn = false;
    double windRate = 0.0;
    float windOwnShare = 0.0f, windSharedTerm = 0.0f, windAmount = 0.0f, windGainA = 0.0f, windGainB = 0.0f, windGainC = 0.0f;

    // Drive.
    float noiseSample = 0.0f, driveGain = 1.0f, driveNorm = 1.0f, driveBlend = 0.0f;

    // Gain.
    float envAmpVelocity = 0.0f;

    // Layer phases and noise.
    bool subOn = false, shimmerOn = false, layerPhasesOn = false, layerNoiseOn = false, textureNoiseOn = false;
    double halfStep = 0.0, fullStep = 0.0, shimmerRatio = 0.0, shimmerMotion = 1.0, windStep = 0.0;
    float textureRate = 0.0f;

    // Tremolo.
    float tremoloDepth = 0.0f, motionDepth = 0.0f;
};

// The voices' values the source stage reads and moves, one lane per voice. Lanes past `count` up to the
// next multiple of eight hold harmless values and are never written back.
struct SourceVoices
{
    static constexpr int capacity = 32;

    int count = 0;
    float osc1[capacity], osc2[capacity], ampShaped[capacity], velocity[capacity], phaseOffset[capacity], motionRateOffset[capacity];
    float windNoise[capacity], textureNoise[capacity], fadeGain[capacity], fadeTarget[capacity], smoothedGain[capacity];
    float envelopeActive[capacity]; // all bits set while the amplitude envelope runs
    double currentFrequency[capacity], windPhase[capacity], subPhase[capacity], shimmerPhase[capacity];
    std::uint32_t noiseState[capacity];

    // Results: the driven source, the tremolo, the shimmer's increment and whether the voice is audible.
    float oscOut[capacity], trem[capacity], audible[capacity];
    double shimmerIncrement[capacity];

    int padded() const noexcept { return (count + 7) & ~7; }
};

// The AVX2 form of renderSourceLanes; call it only when cpu::hasAvx2().
void renderSourceLanesAvx2 (SourceVoices& v, const SourceSettings& s) noexcept;
} // namespace halvane::kernels
