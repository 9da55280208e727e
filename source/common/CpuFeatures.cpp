#include "common/CpuFeatures.h"

#if (defined(__x86_64__) || defined(_M_X64))
 #define HALVANE_CPU_X64 1
 #if defined(_MSC_VER) && ! defined(__clang__)
  #include <intrin.h>
 #endif
#else
 #define HALVANE_CPU_X64 0
#endif

namespace halvane::cpu
{
namespace
{
bool detectAvx2() noexcept
{
#if ! HALVANE_CPU_X64
    return false;
#elif defined(_MSC_VER) && ! defined(__clang__)
    int info[4] {};
    __cpuid (info, 0);

    if (info[0] < 7)
        return false;

    __cpuid (info, 1);
    const auto osSavesYmm = (info[2] & (1 << 27)) != 0 && (info[2] & (1 << 28)) != 0 && (_xgetbv (0) & 6) == 6;
    __cpuidex (info, 7, 0);
    return osSavesYmm && (info[1] & (1 << 5)) != 0;
#else
    // libgcc counts AVX2 only where the system also saves the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
#endif
}

// Read once when the program loads, so the audio thread only reads a flag.
const bool avx2 = detectAvx2();
} // namespace

bool hasAvx2() noexcept { return avx2; }
} // namespace halvane::cpu
