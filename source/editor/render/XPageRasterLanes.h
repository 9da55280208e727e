#pragma once

// The stroke tile blend's arithmetic, written once: one pen's levels over a pixel's bytes, in 16-bit lanes
// of any width and one byte at a time (and the bit scans that find a tile row's columns). JUCE's blend with an extra alpha, per byte
// min (255, (e c >> 8) + (d (256 - (e a >> 8)) >> 8)).
//
// Only for XPageRaster.cpp (SSE2 lanes) and XPageRasterAvx2.cpp, which includes it after setting its AVX2
// target. Everything is in an unnamed namespace, so each file's copy is built for its own target and none
// can stand in for the other's at link time.

#include "editor/render/XPageRasterBlend.h"

#include <emmintrin.h>

#if defined(_MSC_VER) && ! defined(__clang__)
 #include <intrin.h>
#endif

namespace halvane::editor::xpage::raster
{
namespace
{
// Indices of the lowest and highest set bits of a non-zero mask.
forcedinline int lowestBit (juce::uint32 mask) noexcept
{
#if defined(_MSC_VER) && ! defined(__clang__)
    unsigned long index;
    _BitScanForward (&index, mask);
    return (int) index;
#else
    return __builtin_ctz (mask);
#endif
}

forcedinline int highestBit (juce::uint32 mask) noexcept
{
#if defined(_MSC_VER) && ! defined(__clang__)
    unsigned long index;
    _BitScanReverse (&index, mask);
    return (int) index;
#else
    return 31 - __builtin_clz (mask);
#endif
}

// One pen's levels e over bytes d in 16-bit lanes, its colour's bytes in source and its alpha in alpha, with
// Ops's operations on Ops::Lanes.
template <typename Ops>
forcedinline typename Ops::Lanes blendLanes (typename Ops::Lanes d, typename Ops::Lanes e, typename Ops::Lanes source,
                                             typename Ops::Lanes alpha) noexcept
{
    const auto s = Ops::shift (Ops::mul (e, source));
    const auto rest = Ops::sub (Ops::set (256), Ops::shift (Ops::mul (e, alpha)));
    return Ops::min (Ops::add (s, Ops::shift (Ops::mul (d, rest))), Ops::set (255));
}

// Eight bytes in SSE2 lanes.
struct Narrow
{
    using Lanes = __m128i;
    static Lanes mul (Lanes a, Lanes b) noexcept { return _mm_mullo_epi16 (a, b); }
    static Lanes shift (Lanes a) noexcept { return _mm_srli_epi16 (a, 8); }
    static Lanes sub (Lanes a, Lanes b) noexcept { return _mm_sub_epi16 (a, b); }
    static Lanes add (Lanes a, Lanes b) noexcept { return _mm_add_epi16 (a, b); }
    static Lanes min (Lanes a, Lanes b) noexcept { return _mm_min_epi16 (a, b); }
    static Lanes set (short v) noexcept { return _mm_set1_epi16 (v); }
};

// The same over one byte d, the pen's level e, the byte's place in its pixel `phase`.
forcedinline juce::uint32 blendByte (juce::uint32 d, juce::uint32 e, const PenBytes& pen, int phase) noexcept
{
    const auto rest = 256u - ((e * pen.alpha) >> 8);
    const auto sum = ((e * pen.source[phase]) >> 8) + ((d * rest) >> 8);
    return sum < 255u ? sum : 255u;
}
} // namespace
} // namespace halvane::editor::xpage::raster
