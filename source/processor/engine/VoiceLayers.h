#pragma once

// The scalar forms of a voice's aura, harmonic-glow and air-texture layers, of one oscillator and of the
// ladder filter. The renderer runs the batched forms (kernels/VoiceLayerBatch.h, kernels/VoiceOscillatorBatch.h),
// which give the very bits these give; the tests hold the batches against them.

#include "processor/engine/PadVoice.h"
#include "processor/preset/PresetData.h"

namespace halvane
{
float renderHiddenWavetableAura (PadVoice& voice, const PresetData& preset, double sampleRate, float halvane, float drift, float tone,
                                 float air, float glow, float motion, float driftMotion, float amount) noexcept;
float renderHiddenHarmonicGlow (PadVoice& voice, const PresetData& preset, double sampleRate, float halvane, float drift, float tone,
                                float air, float glow, float motion, float driftMotion, float amount) noexcept;
float renderAirTextureLayer (PadVoice& voice, const PresetData& preset, float halvane, float tone, float air, float glow, float motion,
                             float airSquared, float driftMotion, float amount) noexcept;

// One oscillator summed over its unison voices, with its pulse-width modulation from the given LFO values.
float renderHalvaneOscillator (PadVoice& voice, const PresetData& preset, bool secondOscillator, float lfo1Value, float lfo2Value,
                               float tone, float body, float edge) noexcept;
} // namespace halvane
