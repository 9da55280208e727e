// The envelopes' lane step in AVX2 lanes. As in VoiceOscillatorBatchAvx2.cpp, everything shared with the
// rest of the program is included first and built for the baseline; only the lane code below is built for
// AVX2, and the program calls in here only after avx2LanesAvailable().

#include "processor/engine/kernels/EnvelopeLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(_M_X64)
 #define HALVANE_AVX2_BUILD 1
 #include <immintrin.h>
#else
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

#include "processor/engine/kernels/EnvelopeBatch.h"

namespace halvane::kernels
{
#if HALVANE_AVX2_BUILD
void stepEnvelopeLanesAvx2 (EnvelopeLanes& e) noexcept { avx2Lanes::envelopes::stepEnvelopeLanes (e); }
#else
void stepEnvelopeLanesAvx2 (EnvelopeLanes& e) noexcept { envelopes::stepEnvelopeLanes (e); }
#endif
} // namespace halvane::kernels

#if HALVANE_AVX2_BUILD
 #if defined(__clang__)
  #pragma clang attribute pop
 #elif defined(__GNUC__)
  #pragma GCC pop_options
 #endif
#endif
