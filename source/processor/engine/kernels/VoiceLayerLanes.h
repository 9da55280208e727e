#pragma once

// The values the batched aura, glow and air layers work on (VoiceLayerBatch.h), and the entry points of their
// AVX2 form. Plain data: no lane code, so the AVX2 source file can take it in its baseline part.

#include <cstdint>

namespace halvane::kernels
{
// The renderer's per-sample values handed to a layer (see the scalar routines' parameters).
struct LayerInputs
{
    float halvane = 0.0f, drift = 0.0f, tone = 0.0f, air = 0.0f, glow = 0.0f, motion = 0.0f, airSquared = 0.0f, driftMotion = 0.0f,
          amount = 0.0f;
};

// The record's settings the layers read.
struct LayerSettings
{
    int auraCharacter = 0;
    float internalMotion2 = 0.0f, internalMotion3 = 0.0f, auraRate = 0.0f, auraMorph = 0.0f, auraEnvAmount = 0.0f, glowMix = 0.0f,
          harmonicTilt = 0.0f, glowBloom = 0.0f, glowWarmth = 0.0f, airTextureColor = 0.0f, airEnvAmount = 0.0f;

    template <typename Preset>
    static LayerSettings of (const Preset& p) noexcept
    {
        return { p.auraCharacter, p.internalMotion2, p.internalMotion3, p.auraRate,   p.auraMorph,       p.auraEnvAmount,
                 p.glowMix,       p.harmonicTilt,    p.glowBloom,       p.glowWarmth, p.airTextureColor, p.airEnvAmount };
    }
};

// The voices' values the layers read and move, one lane per voice. Lanes past `count` up to the next
// multiple of eight hold harmless values and are never written back.
struct LayerVoices
{
    static constexpr int capacity = 32;

    int count = 0;
    double currentFrequency[capacity], auraMotionPhase[capacity], auraPhaseA[capacity], auraPhaseB[capacity], glowPhase[capacity],
        windPhase[capacity];
    float auraOffset[capacity], motionRateOffset[capacity], driftCurrent[capacity], auraEnvelope[capacity], phaseOffset[capacity],
        airEnvelope[capacity], windNoise[capacity], airState0[capacity], airState1[capacity];
    std::uint32_t noiseState[capacity];

    int padded() const noexcept { return (count + 7) & ~7; }
};
// The AVX2 forms of the lanes below; call them only when cpu::hasAvx2().
void renderAuraLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept;
void renderGlowLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept;
void renderAirLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, float* out) noexcept;

} // namespace halvane::kernels
