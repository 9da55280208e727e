// The stroke tile blend in AVX2 lanes, sixteen bytes a step: the same integer operations as the SSE2 form,
// so the same bytes. Only this file's code is built for AVX2; what it shares is included first, built for
// the baseline. Called only after avx2BlendAvailable().

#include "editor/render/XPageRasterBlend.h"
#include "common/CpuFeatures.h"

#include <immintrin.h>

#if defined(_MSC_VER) && ! defined(__clang__)
 #include <intrin.h>
#endif

#if defined(__clang__)
 #pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#elif defined(__GNUC__)
 #pragma GCC push_options
 #pragma GCC target("avx2")
#endif

namespace halvane::editor::xpage::raster
{
namespace
{
int lowestBit (juce::uint32 mask) noexcept
{
#if defined(_MSC_VER) && ! defined(__clang__)
    unsigned long index;
    _BitScanForward (&index, mask);
    return (int) index;
#else
    return __builtin_ctz (mask);
#endif
}

int highestBit (juce::uint32 mask) noexcept
{
#if defined(_MSC_VER) && ! defined(__clang__)
    unsigned long index;
    _BitScanReverse (&index, mask);
    return (int) index;
#else
    return 31 - __builtin_clz (mask);
#endif
}

// The tile's columns holding levels in row `at`, one bit each.
int columnsAt (const juce::int16* top, const juce::int16* bottom, int at) noexcept
{
    const auto row = _mm256_set1_epi16 ((short) at);
    const auto t = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (top));
    const auto b = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (bottom));
    const auto out = _mm256_or_si256 (_mm256_cmpgt_epi16 (t, row), _mm256_cmpgt_epi16 (row, b));
    const auto packed = _mm_packs_epi16 (_mm256_castsi256_si128 (out), _mm256_extracti128_si256 (out, 1));
    return _mm_movemask_epi8 (packed) ^ 0xffff;
}

// One pen's levels over bytes in 16-bit lanes: per byte min (255, (e c >> 8) + (d (256 - (e a >> 8)) >> 8)).
template <typename Lanes, typename Ops>
Lanes blendLanes (Lanes d, Lanes e, Lanes source, Lanes alpha) noexcept
{
    const auto s = Ops::shift (Ops::mul (e, source));
    const auto rest = Ops::sub (Ops::set (256), Ops::shift (Ops::mul (e, alpha)));
    return Ops::min (Ops::add (s, Ops::shift (Ops::mul (d, rest))), Ops::set (255));
}

struct Wide
{
    static __m256i mul (__m256i a, __m256i b) noexcept { return _mm256_mullo_epi16 (a, b); }
    static __m256i shift (__m256i a) noexcept { return _mm256_srli_epi16 (a, 8); }
    static __m256i sub (__m256i a, __m256i b) noexcept { return _mm256_sub_epi16 (a, b); }
    static __m256i add (__m256i a, __m256i b) noexcept { return _mm256_add_epi16 (a, b); }
    static __m256i min (__m256i a, __m256i b) noexcept { return _mm256_min_epi16 (a, b); }
    static __m256i set (short v) noexcept { return _mm256_set1_epi16 (v); }
};

struct Narrow
{
    static __m128i mul (__m128i a, __m128i b) noexcept { return _mm_mullo_epi16 (a, b); }
    static __m128i shift (__m128i a) noexcept { return _mm_srli_epi16 (a, 8); }
    static __m128i sub (__m128i a, __m128i b) noexcept { return _mm_sub_epi16 (a, b); }
    static __m128i add (__m128i a, __m128i b) noexcept { return _mm_add_epi16 (a, b); }
    static __m128i min (__m128i a, __m128i b) noexcept { return _mm_min_epi16 (a, b); }
    static __m128i set (short v) noexcept { return _mm_set1_epi16 (v); }
};

// Bytes begin..end of one row (whole groups of eight; sixteen while two fit before limit), then the bytes
// past the last whole group one at a time, as the SSE2 form does.
template <int bytesPerPixel, int penCount>
void blendRow (const TileBlend& t, juce::uint8* out, juce::uint16* const* levels, int begin, int end) noexcept
{
    const auto whole = t.bytes & ~7;
    const auto limit = end < whole ? end : whole;
    auto i = begin;

    for (; i + 8 < limit; i += 16)
    {
        auto d = _mm256_cvtepu8_epi16 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (out + i)));

        for (int k = 0; k < penCount; ++k)
        {
            auto* level = levels[k] + i;
            const auto e = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (level));
            const auto source = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (t.pens[k].source + i % bytesPerPixel));
            d = blendLanes<__m256i, Wide> (d, e, source, _mm256_set1_epi16 ((short) t.pens[k].alpha));
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (level), _mm256_setzero_si256());
        }

        const auto packed = _mm256_permute4x64_epi64 (_mm256_packus_epi16 (d, d), 0x08);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm256_castsi256_si128 (packed));
    }

    if (i < limit)
    {
        auto d = _mm_cvtepu8_epi16 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (out + i)));

        for (int k = 0; k < penCount; ++k)
        {
            auto* level = levels[k] + i;
            const auto e = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (level));
            const auto source = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (t.pens[k].source + i % bytesPerPixel));
            d = blendLanes<__m128i, Narrow> (d, e, source, _mm_set1_epi16 ((short) t.pens[k].alpha));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (level), _mm_setzero_si128());
        }

        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), _mm_packus_epi16 (d, d));
    }

    for (i = begin > whole ? begin : whole; i < end; ++i)
    {
        juce::uint32 d = out[i];

        for (int k = 0; k < penCount; ++k)
        {
            auto* level = levels[k] + i;
            const juce::uint32 e = *level;
            const auto rest = 256u - ((e * t.pens[k].alpha) >> 8);
            d = ((e * t.pens[k].source[i % bytesPerPixel]) >> 8) + ((d * rest) >> 8);
            d = d < 255u ? d : 255u;
            *level = 0;
        }

        out[i] = (juce::uint8) d;
    }
}

template <int bytesPerPixel, int penCount>
void blendRows (const TileBlend& t) noexcept
{
    for (int y = t.rowMin; y <= t.rowMax; ++y)
    {
        const auto columns = columnsAt (t.top, t.bottom, y - t.clipTop);

        if (columns == 0)
            continue;

        // From the eight bytes holding the first such column's to the last's end.
        const auto begin = (lowestBit ((juce::uint32) columns) * bytesPerPixel) & ~7;
        const auto last = (highestBit ((juce::uint32) columns) + 1) * bytesPerPixel;
        const auto end = last < t.bytes ? last : t.bytes;
        const auto row = (y - t.clipTop) * t.stride;
        juce::uint16* levels[2] = { t.tiles[0] + row, t.tiles[penCount - 1] + row };
        blendRow<bytesPerPixel, penCount> (t, t.origin + (size_t) y * (size_t) t.lineStride, levels, begin, end);
    }
}
} // namespace

void blendTileAvx2 (const TileBlend& tile) noexcept
{
    if (tile.bytesPerPixel == 3)
        tile.penCount == 2 ? blendRows<3, 2> (tile) : blendRows<3, 1> (tile);
    else
        tile.penCount == 2 ? blendRows<4, 2> (tile) : blendRows<4, 1> (tile);
}
} // namespace halvane::editor::xpage::raster

#if defined(__clang__)
 #pragma clang attribute pop
#elif defined(__GNUC__)
 #pragma GCC pop_options
#endif

namespace halvane::editor::xpage::raster
{
bool avx2BlendAvailable() noexcept { return cpu::hasAvx2(); }
} // namespace halvane::editor::xpage::raster
