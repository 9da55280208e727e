// The batched voice stages (oscillators, sources, layers, control tick, finish) in AVX2 lanes. Only this file's lane code is built for AVX2: everything it
// shares with the rest of the program (the scalar kernels, the standard library) is included first and
// built for the baseline, so no AVX2 copy of a shared inline function can stand in for the baseline one
// at link time. The program calls in here only after cpu::hasAvx2().

#include "processor/engine/kernels/VoiceControlLanes.h"
#include "processor/engine/kernels/VoiceFinishLanes.h"
#include "processor/engine/kernels/VoiceKernels.h"
#include "processor/engine/kernels/VoiceLayerLanes.h"
#include "processor/engine/kernels/VoiceSourceLanes.h"

#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(_M_X64)
 #define HALVANE_AVX2_BUILD 1
 #include <immintrin.h>
 #if defined(_MSC_VER) && ! defined(__clang__)
  #include <intrin.h>
 #endif
#else
 // With no AVX2 to build, the forwarders at the end of the file are compiled instead and run the
 // ordinary lanes under the same names, so code that refers to them still links.
 #define HALVANE_AVX2_BUILD 0
#endif

#if HALVANE_AVX2_BUILD
 #if defined(__clang__)
  #pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
 #elif defined(__GNUC__)
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif
 #define HALVANE_VOICE_AVX2 1
#endif

#include "processor/engine/kernels/VoiceControlBatch.h"
#include "processor/engine/kernels/VoiceFinishBatch.h"
#include "processor/engine/kernels/VoiceLayerBatch.h"
#include "processor/engine/kernels/VoiceSourceBatch.h"

#if HALVANE_AVX2_BUILD
namespace halvane::kernels
{
// Writes one float per voice to out and moves the phases behind each voice's pointers, so no two
// entries may share a phase array. numUnison must lie between 1 and 16.
void renderOscillatorVoicesAvx2 (const OscillatorVoice* voices, int numVoices, int numUnison, int wave, float shape, float* out) noexcept
{
    // The namespace is spelled out so that the call reaches the copy compiled in this stretch of
    // the file, under the AVX2 target.
    avx2Lanes::renderOscillatorVoicesInLanes (voices, numVoices, numUnison, wave, shape, out);
}

// The phases arrive as pointers to const, so moving them on by the increments is left to the
// caller.
void renderSubLanesAvx2 (const double* phases, const double* increments, const float* gain, const float* level, int count, float b,
                         float subLevel, float* out) noexcept
{
    avx2Lanes::layers::renderSubLanes (phases, increments, gain, level, count, b, subLevel, out);
}

void renderShimmerLanesAvx2 (const double* phases, const double* increments, const float* level, int count, float colourBipolar,
                             float shimmerLevel, float* out) noexcept
{
    avx2Lanes::layers::renderShimmerLanes (phases, increments, level, count, colourBipolar, shimmerLevel, out);
}

// Takes no increments, unlike the sub and shimmer forms.
void renderTextureLanesAvx2 (const double* phases, const float* gain, const float* level, int count, float colour, float textureLevel,
                             float* out) noexcept
{
    avx2Lanes::layers::renderTextureLanes (phases, gain, level, count, colour, textureLevel, out);
}

// Run this before the glow for the same voices: it steps auraMotionPhase in v, which the glow then
// reads. The output needs room for v.padded() floats, not just v.count; 5 voices write 8.
void renderAuraLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    avx2Lanes::layers::renderAuraLanes (v, p, in, sampleRate, out);
}

void renderGlowLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    avx2Lanes::layers::renderGlowLanes (v, p, in, sampleRate, out);
}

// Needs no sample rate, because the layer's filters and noise move by fixed amounts per sample.
void renderAirLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, float* out) noexcept
{
    avx2Lanes::layers::renderAirLanes (v, p, in, out);
}

// There is no output pointer here or in the control and finish forms below, so results come back
// through v.
void renderSourceLanesAvx2 (SourceVoices& v, const SourceSettings& s) noexcept { avx2Lanes::sources::renderSourceLanes (v, s); }

void tickControlLanesAvx2 (ControlVoices& v, const ControlTickSettings& s) noexcept { avx2Lanes::controls::tickControlLanes (v, s); }

void renderFinishLanesAvx2 (FinishVoices& v, const FinishSettings& s) noexcept { avx2Lanes::finish::renderFinishLanes (v, s); }
} // namespace halvane::kernels

 #if defined(__clang__)
  #pragma clang attribute pop
 #elif defined(__GNUC__)
  #pragma GCC pop_options
 #endif
#endif

namespace halvane::kernels
{
#if ! HALVANE_AVX2_BUILD
// Unqualified, the call finds the ordinary lanes through their inline namespace. The signature has
// to stay identical to the AVX2 one above, as callers see a single declaration for both.
void renderOscillatorVoicesAvx2 (const OscillatorVoice* voices, int numVoices, int numUnison, int wave, float shape, float* out) noexcept
{
    renderOscillatorVoicesInLanes (voices, numVoices, numUnison, wave, shape, out);
}

void renderSubLanesAvx2 (const double* phases, const double* increments, const float* gain, const float* level, int count, float b,
                         float subLevel, float* out) noexcept
{
    layers::renderSubLanes (phases, increments, gain, level, count, b, subLevel, out);
}

void renderShimmerLanesAvx2 (const double* phases, const double* increments, const float* level, int count, float colourBipolar,
                             float shimmerLevel, float* out) noexcept
{
    layers::renderShimmerLanes (phases, increments, level, count, colourBipolar, shimmerLevel, out);
}

void renderTextureLanesAvx2 (const double* phases, const float* gain, const float* level, int count, float colour, float textureLevel,
                             float* out) noexcept
{
    layers::renderTextureLanes (phases, gain, level, count, colour, textureLevel, out);
}

// The order rule of the AVX2 build holds here too: aura first, then glow on the same v, because
// the motion phase passes between them inside that record.
void renderAuraLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    layers::renderAuraLanes (v, p, in, sampleRate, out);
}

void renderGlowLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, double sampleRate, float* out) noexcept
{
    layers::renderGlowLanes (v, p, in, sampleRate, out);
}

void renderAirLanesAvx2 (LayerVoices& v, const LayerSettings& p, const LayerInputs& in, float* out) noexcept
{
    layers::renderAirLanes (v, p, in, out);
}

// As in the AVX2 build, v carries both the input and the result.
void renderSourceLanesAvx2 (SourceVoices& v, const SourceSettings& s) noexcept { sources::renderSourceLanes (v, s); }

void renderFinishLanesAvx2 (FinishVoices& v, const FinishSettings& s) noexcept { finish::renderFinishLanes (v, s); }
#endif
} // namespace halvane::kernels
