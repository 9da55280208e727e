// The pixel blends of SoftwareTarget.h, PanelFill and RadialFill in AVX2 lanes, eight pixels at a time, all
// on one blend (`over`). Only this file is built for AVX2, and it shares no inline function with the rest of
// the program (no JUCE header), so no AVX2 copy of one can stand in for the baseline one at link time.
// Called only after wideBlends() (blendGradientRowWide: after cpu::hasAvx2()).

#include "editor/render/SoftwareTargetWide.h"
#include "common/CpuFeatures.h"

#include <atomic>
#include <cstdint>

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
 #define HALVANE_EDITOR_AVX2 1
 #include <immintrin.h>
#else
 #define HALVANE_EDITOR_AVX2 0
#endif

namespace halvane::editor::softwaretarget
{
namespace
{
std::atomic<bool> wideAllowed { true };
} // namespace

bool wideBlends() noexcept { return cpu::hasAvx2() && wideAllowed.load (std::memory_order_relaxed); }

bool allowWideBlends (bool allow) noexcept { return wideAllowed.exchange (allow); }

#if HALVANE_EDITOR_AVX2
 #if defined(__clang__)
  #pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
 #else
  #pragma GCC push_options
  #pragma GCC target("avx2")
 #endif

namespace
{
// Over: each target channel times 256 minus the source's alpha, shifted down, added to the source's with
// saturation. The unpacks work within 128-bit halves, alike for alphas and pixels.
inline __m256i over (__m256i pixels, __m256i target) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto alpha = _mm256_sub_epi32 (_mm256_set1_epi32 (0x100), _mm256_srli_epi32 (pixels, 24));
    const auto pairs = _mm256_or_si256 (alpha, _mm256_slli_epi32 (alpha, 16));
    const auto low = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (target, zero), _mm256_unpacklo_epi32 (pairs, pairs)), 8);
    const auto high = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (target, zero), _mm256_unpackhi_epi32 (pairs, pairs)), 8);
    return _mm256_adds_epu8 (pixels, _mm256_packus_epi16 (low, high));
}
} // namespace

int blendPictureRowWide (std::uint8_t* dest, const std::uint8_t* source, int width) noexcept
{
    const auto opaque = _mm256_set1_epi32 ((int) 0xff000000u);
    int i = 0;

    for (; i + 8 <= width; i += 8, dest += 32, source += 32)
    {
        const auto pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source));

        if (_mm256_testz_si256 (pixels, pixels))
            continue;

        if (_mm256_movemask_epi8 (_mm256_cmpeq_epi32 (_mm256_and_si256 (pixels, opaque), opaque)) == -1)
        {
            _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest), pixels);
            continue;
        }

        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest),
                             over (pixels, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dest))));
    }

    return i;
}

int blendRowAtWide (std::uint8_t* dest, const std::uint8_t* source, int width, std::uint32_t extra) noexcept
{
    const auto zero = _mm256_setzero_si256();
    const auto full = _mm256_set1_epi16 (0x100);
    const auto scale = _mm256_set1_epi16 ((short) extra);
    const auto alphas = [&] (__m256i scaled)
    { return _mm256_sub_epi16 (full, _mm256_shufflehi_epi16 (_mm256_shufflelo_epi16 (scaled, 0xff), 0xff)); };
    int i = 0;

    for (; i + 8 <= width; i += 8, dest += 32, source += 32)
    {
        const auto pixels = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (source));
        const auto target = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dest));
        const auto scaledLow = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (pixels, zero), scale), 8);
        const auto scaledHigh = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (pixels, zero), scale), 8);
        const auto low = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpacklo_epi8 (target, zero), alphas (scaledLow)), 8);
        const auto high = _mm256_srli_epi16 (_mm256_mullo_epi16 (_mm256_unpackhi_epi8 (target, zero), alphas (scaledHigh)), 8);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest),
                             _mm256_packus_epi16 (_mm256_add_epi16 (scaledLow, low), _mm256_add_epi16 (scaledHigh, high)));
    }

    return i;
}

int blendRadialRowWide (std::uint8_t* dest, int x, int width, const RadialRow& row, const void* table) noexcept
{
    const auto steps = _mm256_setr_pd (0.0, 1.0, 2.0, 3.0);
    const auto maxDist = _mm256_set1_pd (row.maxDist);
    const auto invScale = _mm256_set1_pd (row.invScale);
    const auto last = _mm_set1_epi32 (row.last);

    // The renderer's arithmetic in each lane, in its order (no fused multiplies), so the same doubles.
    const auto distances = [&] (int from) noexcept
    {
        const auto px = _mm256_add_pd (_mm256_set1_pd ((double) from), steps);

        if (row.transformed)
        {
            const auto ty = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (row.m10), px), _mm256_set1_pd (row.c1));
            const auto tx = _mm256_add_pd (_mm256_mul_pd (_mm256_set1_pd (row.m00), px), _mm256_set1_pd (row.c0));
            return _mm256_add_pd (_mm256_mul_pd (tx, tx), _mm256_mul_pd (ty, ty));
        }

        const auto dx = _mm256_sub_pd (px, _mm256_set1_pd (row.cx));
        return _mm256_add_pd (_mm256_mul_pd (dx, dx), _mm256_set1_pd (row.dySquared));
    };

    // At maxDist the root times invScale rounds to the last entry (the renderer asserts no more), so a
    // distance held there gives the last entry, as any from maxDist on must, and no far one overflows.
    const auto entries = [&] (__m256d d) noexcept
    { return _mm_min_epi32 (_mm256_cvtpd_epi32 (_mm256_mul_pd (_mm256_sqrt_pd (_mm256_min_pd (d, maxDist)), invScale)), last); };

    const auto* words = static_cast<const int*> (table);
    int i = 0;

    for (; i + 8 <= width; i += 8, dest += 32)
    {
        const auto index = _mm256_set_m128i (entries (distances (x + i + 4)), entries (distances (x + i)));
        const auto pixels = _mm256_i32gather_epi32 (words, index, 4);
        _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest),
                             over (pixels, _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (dest))));
    }

    return i;
}

namespace
{
// The whole groups of eight of blendGradientRowWide, with Layers (-1 to 2) known.
template <int Layers>
int blendGradientEights (std::uint8_t* line, int width, const std::uint32_t* under, const GradientRow& row, int x) noexcept
{
    __m256i layers[2] {};

    for (int l = 0; l < Layers; ++l)
        layers[l] = _mm256_set1_epi32 ((int) under[l]);

    // Copies of what the loop reads: its stores could otherwise be taken to change the row.
    const auto* table = reinterpret_cast<const int*> (row.words);
    const auto vertical = row.vertical;
    const auto flat = _mm256_set1_epi32 ((int) row.words[vertical ? row.rowIndex : 0]);
    auto positions =
        _mm256_add_epi32 (_mm256_set1_epi32 ((int) ((std::uint32_t) x * row.scale - row.start)),
                          _mm256_mullo_epi32 (_mm256_set1_epi32 ((int) row.scale), _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7)));
    const auto advance = _mm256_set1_epi32 ((int) (8u * row.scale));

    // Where a step is at most one entry, eight pixels read eight entries or fewer in a row: one load of
    // them and a permute, much cheaper than a gather (the last few near the table's end gather still).
    const auto step = (std::int32_t) row.scale;
    const auto fewEntries = ! vertical && step >= -(1 << GradientRow::shift) && step <= (1 << GradientRow::shift);
    const auto lowestLane = step < 0 ? 7u : 0u;
    const auto entriesAfterBase = row.numEntries + 1 - 8;
    auto lowest = (std::uint32_t) x * row.scale - row.start + lowestLane * row.scale;
    auto i = 0;

    for (; i + 8 <= width; i += 8, line += 32)
    {
        const auto index = _mm256_srli_epi32 (positions, GradientRow::shift);
        const auto base = (int) (lowest >> GradientRow::shift);
        const auto words = vertical ? flat
                           : fewEntries && base <= entriesAfterBase
                               ? _mm256_permutevar8x32_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (table + base)),
                                                              _mm256_sub_epi32 (index, _mm256_set1_epi32 (base)))
                               : _mm256_i32gather_epi32 (table, index, 4);
        positions = _mm256_add_epi32 (positions, advance);
        lowest += 8u * row.scale;
        auto* pixels = reinterpret_cast<__m256i*> (line);

        if constexpr (Layers < 0)
        {
            _mm256_storeu_si256 (pixels, words);
        }
        else
        {
            auto target = _mm256_loadu_si256 (pixels);

            for (int l = 0; l < Layers; ++l)
                target = over (layers[l], target);

            _mm256_storeu_si256 (pixels, over (words, target));
        }
    }

    return i;
}
} // namespace

int blendGradientRowWide (std::uint8_t* line, int width, const std::uint32_t* under, int layers, const GradientRow& row, int x) noexcept
{
    switch (layers)
    {
        case -1: return blendGradientEights<-1> (line, width, under, row, x);
        case 0: return blendGradientEights<0> (line, width, under, row, x);
        case 1: return blendGradientEights<1> (line, width, under, row, x);
        default: return blendGradientEights<2> (line, width, under, row, x);
    }
}

namespace
{
// Eight table words at a time, the positions stepping along a run; `store (words, i)` writes pixels i to i + 7.
template <typename Store>
int gatherRun (const std::uint32_t* words, int width, int margin, int position, int step, int shift, Store&& store) noexcept
{
    const auto lanes = _mm256_mullo_epi32 (_mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32 (step));
    const auto eightSteps = _mm256_set1_epi32 (8 * step);
    const auto count = _mm_cvtsi32_si128 (shift);
    auto positions = _mm256_add_epi32 (_mm256_set1_epi32 (position), lanes);
    int i = 0;

    // Where a step is at most one word, eight pixels read eight words or fewer in a row: one load of them
    // and a permute, much cheaper than a gather.
    if (step >= -(1 << shift) && step <= (1 << shift))
    {
        auto lowest = position + (step < 0 ? 7 * step : 0);

        for (; i + 8 + margin <= width; i += 8, positions = _mm256_add_epi32 (positions, eightSteps), lowest += 8 * step)
        {
            const auto base = lowest >> shift;
            const auto eight = _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (words + base));
            store (_mm256_permutevar8x32_epi32 (eight, _mm256_sub_epi32 (_mm256_sra_epi32 (positions, count), _mm256_set1_epi32 (base))),
                   i);
        }

        return i;
    }

    for (; i + 8 + margin <= width; i += 8, positions = _mm256_add_epi32 (positions, eightSteps))
        store (_mm256_i32gather_epi32 (reinterpret_cast<const int*> (words), _mm256_sra_epi32 (positions, count), 4), i);

    return i;
}
} // namespace

int storeIndexedRunWide (std::uint8_t* dest, const std::uint32_t* words, int width, int position, int step, int shift) noexcept
{
    return gatherRun (words, width, 0, position, step, shift,
                      [dest] (__m256i pixels, int i) { _mm256_storeu_si256 (reinterpret_cast<__m256i*> (dest + 4 * i), pixels); });
}

int storeIndexedRunWide3 (std::uint8_t* dest, const std::uint32_t* words, int width, int position, int step, int shift) noexcept
{
    // Each half's four pixels packed into its first twelve bytes; the second half's sixteen bytes, stored
    // after the first's, cover the first's last four.
    const auto pack =
        _mm256_setr_epi8 (0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    return gatherRun (words, width, 2, position, step, shift,
                      [dest, pack] (__m256i pixels, int i)
                      {
                          const auto packed = _mm256_shuffle_epi8 (pixels, pack);
                          _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + 3 * i), _mm256_castsi256_si128 (packed));
                          _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + 3 * i + 12), _mm256_extracti128_si256 (packed, 1));
                      });
}

 #if defined(__clang__)
  #pragma clang attribute pop
 #else
  #pragma GCC pop_options
 #endif
#else
int blendPictureRowWide (std::uint8_t*, const std::uint8_t*, int) noexcept { return 0; }
int blendRowAtWide (std::uint8_t*, const std::uint8_t*, int, std::uint32_t) noexcept { return 0; }
int blendRadialRowWide (std::uint8_t*, int, int, const RadialRow&, const void*) noexcept { return 0; }
int blendGradientRowWide (std::uint8_t*, int, const std::uint32_t*, int, const GradientRow&, int) noexcept { return 0; }
int storeIndexedRunWide (std::uint8_t*, const std::uint32_t*, int, int, int, int) noexcept { return 0; }
int storeIndexedRunWide3 (std::uint8_t*, const std::uint32_t*, int, int, int, int) noexcept { return 0; }
#endif
} // namespace halvane::editor::softwaretarget
