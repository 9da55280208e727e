// The batched finish stage in AVX2 lanes. Only this file's lane code is built for AVX2: everything it shares
// with the rest of the program (the scalar kernels, the standard library) is included first and built for
// the baseline, so no AVX2 copy of a shared inline function can stand in for the baseline one at link
// time. The program calls in here only after avx2LanesAvailable().

#include "processor/engine/kernels/VoiceFinishLanes.h"
#include "processor/engine/kernels/VoiceKernels.h"

#include <cstdint>
#include <cstring>
#include <limits>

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

#include "processor/engine/kernels/VoiceFinishBatch.h"

#if HALVANE_AVX2_BUILD
namespace halvane::kernels
{
void renderFinishLanesAvx2 (FinishVoices& v, const FinishSettings& s) noexcept { avx2Lanes::finish::renderFinishLanes (v, s); }
} // namespace halvane::kernels

 #if defined(__clang__)
  #pragma clang attribute pop
 #elif defined(__GNUC__)
  #pragma GCC pop_options
 #endif
#else
namespace halvane::kernels
{
void renderFinishLanesAvx2 (FinishVoices& v, const FinishSettings& s) noexcept { finish::renderFinishLanes (v, s); }
} // namespace halvane::kernels
#endif
