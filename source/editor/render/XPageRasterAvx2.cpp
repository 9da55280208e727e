// The stroke tile blend in AVX2 lanes, sixteen bytes a step: the same integer operations as the SSE2 form,
// so the same bytes (the arithmetic of both is XPageRasterLanes.h's). Only this file's code is built for AVX2;
// what it shares with the rest of the program is included first, built for the baseline. Called only after
// avx2BlendAvailable().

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

// The blend's arithmetic, built here for AVX2 (its own copy: see the header).
#include "editor/render/XPageRasterLanes.h"

namespace halvane::editor::xpage::raster
{
namespace
{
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

// Sixteen bytes in AVX2 lanes.
struct Wide
{
    using Lanes = __m256i;
    static Lanes mul (Lanes a, Lanes b) noexcept { return _mm256_mullo_epi16 (a, b); }
    static Lanes shift (Lanes a) noexcept { return _mm256_srli_epi16 (a, 8); }
    static Lanes sub (Lanes a, Lanes b) noexcept { return _mm256_sub_epi16 (a, b); }
    static Lanes add (Lanes a, Lanes b) noexcept { return _mm256_add_epi16 (a, b); }
    static Lanes min (Lanes a, Lanes b) noexcept { return _mm256_min_epi16 (a, b); }
    static Lanes set (short v) noexcept { return _mm256_set1_epi16 (v); }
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
            d = blendLanes<Wide> (d, e, source, _mm256_set1_epi16 ((short) t.pens[k].alpha));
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
            d = blendLanes<Narrow> (d, e, source, _mm_set1_epi16 ((short) t.pens[k].alpha));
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
            d = blendByte (d, *level, t.pens[k], i % bytesPerPixel);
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
