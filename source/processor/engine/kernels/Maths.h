#pragma once

// The arithmetic every part of the processor shares: constants, the one set of clamp helpers and the
// fast tanh. Plain C++: no framework header, no state.
//
// The NaN rule of the clamps: a NaN passes through unchanged (every comparison with it is false), as with
// juce::jlimit and std::clamp, and a zero keeps its sign. Code that must not hand a NaN on says so where
// it stands, with finiteOr or an explicit test; the voice guards and the output stage catch what is left.

#include <cmath>

// The primitives run many times per voice and sample; the compiler must not leave them as calls when a
// source file grows large.
#if defined(_MSC_VER)
 #define HALVANE_INLINE __forceinline
#else
 #define HALVANE_INLINE inline __attribute__ ((always_inline))
#endif

namespace halvane::kernels
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.28318530717958647692;
constexpr double halfPi = 1.57079632679489661923;
// Phases are turned into turns by this product rather than a division by 2 pi.
constexpr double inverseTwoPi = 1.0 / twoPi;
constexpr float inverseSqrt2 = 0.70710677f; // a half-power gain

HALVANE_INLINE float clamp (float x, float lo, float hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
HALVANE_INLINE double clamp (double x, double lo, double hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
HALVANE_INLINE int clamp (int x, int lo, int hi) noexcept { return x < lo ? lo : (x > hi ? hi : x); }
HALVANE_INLINE float clamp01 (float x) noexcept { return clamp (x, 0.0f, 1.0f); }

// The value when it is finite, else the fallback.
HALVANE_INLINE float finiteOr (float x, float fallback) noexcept { return std::isfinite (x) ? x : fallback; }

// A 0..1 control as -1..1 around its middle.
HALVANE_INLINE float bipolar (float x) noexcept { return (x - 0.5f) * 2.0f; }
HALVANE_INLINE float signOf (float x) noexcept { return x < 0.0f ? -1.0f : 1.0f; }

// Pade tanh, saturated to exactly +-1 from |x| = 4 on.
HALVANE_INLINE float fastTanh (float x) noexcept
{
    if (x >= 4.0f)
        return 1.0f;
    if (x <= -4.0f)
        return -1.0f;

    const auto x2 = x * x;
    const auto numerator = x * (135135.0f + x2 * (17325.0f + x2 * (378.0f + x2)));
    const auto denominator = 135135.0f + x2 * (62370.0f + x2 * (3150.0f + 28.0f * x2));
    return numerator / denominator;
}
} // namespace halvane::kernels
