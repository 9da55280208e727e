#pragma once

// Direct access to the pixels a JUCE software renderer draws into, for the few places that write them
// with JUCE's own arithmetic rather than through a fill.

#include "editor/render/SoftwareTargetWide.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#if ! (defined(__SSE2__) || defined(_M_X64))
 #error "the pixel blends need SSE2 (every x86-64 processor has it)"
#endif

#include <emmintrin.h>

namespace halvane::editor::softwaretarget
{
// The current state of a software renderer (its transform, the image it draws into, its clip) and the
// clip's rectangles when the clip is a list of them. JUCE keeps the states in a protected member; a
// pointer to that member, formed through a derived class, reads them.
struct Access : juce::LowLevelGraphicsSoftwareRenderer
{
    using State = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleListRegion = juce::RenderingHelpers::ClipRegions<State>::RectangleListRegion;

    static const State* stateOf (juce::Graphics& g)
    {
        auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

        if (renderer == nullptr)
            return nullptr;

        auto& states = renderer->*(&Access::stack);
        return states.operator->();
    }

    static const juce::RectangleList<int>* clipRectangles (const State& state)
    {
        if (auto* region = dynamic_cast<const RectangleListRegion*> (state.clip.get()))
            return &region->clip;

        return nullptr;
    }
};

// PixelARGB::blend of four source pixels over four target pixels, in 16-bit lanes: each channel of the
// target times 256 minus the source's alpha, shifted down and added to the source's, held at 255.
struct Over
{
    __m128i colour, alphaLow, alphaHigh; // the alphas spread over the channels of pixels 0-1 and 2-3

    explicit Over (__m128i source) : colour (source)
    {
        const auto alpha = _mm_sub_epi32 (_mm_set1_epi32 (0x100), _mm_srli_epi32 (source, 24));
        const auto pairs = _mm_or_si128 (alpha, _mm_slli_epi32 (alpha, 16));
        alphaLow = _mm_unpacklo_epi32 (pairs, pairs);
        alphaHigh = _mm_unpackhi_epi32 (pairs, pairs);
    }

    __m128i over (__m128i target) const noexcept
    {
        const auto zero = _mm_setzero_si128();
        const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (target, zero), alphaLow), 8);
        const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (target, zero), alphaHigh), 8);
        return _mm_adds_epu8 (colour, _mm_packus_epi16 (low, high));
    }
};

// Up to four target pixels as native ARGB words, and back. Three-byte pixels are widened with an opaque
// alpha (PixelRGB::blend gives the colour channels of blending over the same colour made opaque) and
// stored four bytes at a time, each overwriting the next one's first byte, the last as three.
static_assert (juce::PixelARGB::indexB == 0 && juce::PixelARGB::indexG == 1 && juce::PixelARGB::indexR == 2 && juce::PixelARGB::indexA == 3
               && juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexG == 1 && juce::PixelRGB::indexR == 2);

template <typename DestPixel>
inline __m128i loadPixels (const juce::uint8* line, int count) noexcept
{
    if constexpr (std::is_same_v<DestPixel, juce::PixelARGB>)
    {
        if (count == 4)
            return _mm_loadu_si128 (reinterpret_cast<const __m128i*> (line));

        alignas (16) std::uint32_t words[4] = {};
        std::memcpy (words, line, (size_t) count * 4);
        return _mm_load_si128 (reinterpret_cast<const __m128i*> (words));
    }
    else
    {
        const auto opaque = _mm_set1_epi32 ((int) 0xff000000u);

        if (count == 4)
        {
            // Twelve bytes read as two words and built into a vector in registers: loaded from words just
            // stored one by one, it would wait for the stores.
            std::uint64_t low;
            std::uint32_t high;
            std::memcpy (&low, line, 8);
            std::memcpy (&high, line + 8, 4);
            const auto word = [] (std::uint64_t w) { return _mm_cvtsi32_si128 ((int) (std::uint32_t) w); };
            const auto first = _mm_unpacklo_epi32 (word (low), word (low >> 24));
            const auto second = _mm_unpacklo_epi32 (word ((low >> 48) | ((std::uint64_t) high << 16)), word (high >> 8));
            return _mm_or_si128 (_mm_unpacklo_epi64 (first, second), opaque);
        }

        std::uint32_t w[4] = {};

        for (int i = 0; i < count; ++i)
            std::memcpy (&w[i], line + 3 * i, i + 1 < count ? 4 : 3);

        return _mm_or_si128 (_mm_set_epi32 ((int) w[3], (int) w[2], (int) w[1], (int) w[0]), opaque);
    }
}

template <typename DestPixel>
inline void storePixels (juce::uint8* line, __m128i pixels, int count) noexcept
{
    if constexpr (std::is_same_v<DestPixel, juce::PixelARGB>)
    {
        if (count == 4)
            return _mm_storeu_si128 (reinterpret_cast<__m128i*> (line), pixels);

        alignas (16) std::uint32_t words[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (words), pixels);
        std::memcpy (line, words, (size_t) count * 4);
    }
    else
    {
        const std::uint32_t w[4] = { (std::uint32_t) _mm_cvtsi128_si32 (pixels),
                                     (std::uint32_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (pixels, 1)),
                                     (std::uint32_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (pixels, 2)),
                                     (std::uint32_t) _mm_cvtsi128_si32 (_mm_shuffle_epi32 (pixels, 3)) };

        if (count == 4)
        {
            const auto low = (std::uint64_t) (w[0] & 0xffffffu) | ((std::uint64_t) (w[1] & 0xffffffu) << 24) | ((std::uint64_t) w[2] << 48);
            const auto high = ((w[2] >> 16) & 0xffu) | (w[3] << 8);
            std::memcpy (line, &low, 8);
            std::memcpy (line + 8, &high, 4);
            return;
        }

        for (int i = 0; i < count; ++i)
            std::memcpy (line + 3 * i, &w[i], i + 1 < count ? 4 : 3);
    }
}

// PixelARGB::blend over a row of target pixels (PixelARGB or PixelRGB): the plain colours of `layers` in
// turn, then the row's own native ARGB words, four at a time from source (i) (pixels i to i + 3; lanes past
// the row's end are ignored); all the layers of four pixels in registers, in one pass. The same arithmetic
// as blending each pixel, so the same pixels.
template <typename DestPixel, typename Source>
void blendRowOverFrom (juce::uint8* line, int width, const std::vector<Over>& layers, Source&& source) noexcept
{
    for (int i = 0; i < width; i += 4, line += 4 * sizeof (DestPixel))
    {
        const auto count = juce::jmin (4, width - i);
        auto pixels = loadPixels<DestPixel> (line, count);

        for (const auto& layer : layers)
            pixels = layer.over (pixels);

        pixels = Over (source (i)).over (pixels);
        storePixels<DestPixel> (line, pixels, count);
    }
}

// The same with the row's words read from `row`.
template <typename DestPixel>
void blendRowOver (juce::uint8* line, const std::uint32_t* row, int width, const std::vector<Over>& layers = {}) noexcept
{
    blendRowOverFrom<DestPixel> (
        line, width, layers,
        [row, width] (int i)
        { return loadPixels<juce::PixelARGB> (reinterpret_cast<const juce::uint8*> (row + i), juce::jmin (4, width - i)); });
}

// PixelARGB::blend (source, extra) of four ARGB pixels over four ARGB pixels, in 16-bit lanes: the
// source's channels scaled by extra (below 256), the target's by 256 minus the scaled alpha, summed and
// held at 255. The same arithmetic as JUCE's on packed words.
inline __m128i overAt (__m128i source, __m128i target, __m128i extra) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (0x100);
    const auto scaledLow = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (source, zero), extra), 8);
    const auto scaledHigh = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (source, zero), extra), 8);
    const auto alphas = [&] (__m128i scaled)
    { return _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (scaled, 0xff), 0xff)); };
    const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (target, zero), alphas (scaledLow)), 8);
    const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (target, zero), alphas (scaledHigh)), 8);
    return _mm_packus_epi16 (_mm_add_epi16 (scaledLow, low), _mm_add_epi16 (scaledHigh, high));
}

// One picture faded into another, byte by byte, as JUCE lays an opaque picture (`to`) over another
// (`from`) at an opacity: per byte min (255, (to extra >> 8) + (from rest >> 8)), extra and rest at most 256.
// Sixteen bytes at a time in 16-bit lanes (neither product passes 16 bits; packing saturates the sum as the
// min does), the last few one by one.
inline void fadeBytes (juce::uint8* out, const juce::uint8* from, const juce::uint8* to, int bytes, std::uint32_t extra,
                       std::uint32_t rest) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto e = _mm_set1_epi16 ((short) extra);
    const auto r = _mm_set1_epi16 ((short) rest);
    const auto mix = [&] (__m128i a, __m128i b)
    { return _mm_add_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (b, e), 8), _mm_srli_epi16 (_mm_mullo_epi16 (a, r), 8)); };
    int i = 0;

    for (; i + 16 <= bytes; i += 16)
    {
        const auto a = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from + i));
        const auto b = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (to + i));
        const auto lo = mix (_mm_unpacklo_epi8 (a, zero), _mm_unpacklo_epi8 (b, zero));
        const auto hi = mix (_mm_unpackhi_epi8 (a, zero), _mm_unpackhi_epi8 (b, zero));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (out + i), _mm_packus_epi16 (lo, hi));
    }

    for (; i < bytes; ++i)
        out[i] = (juce::uint8) juce::jmin (255u, (((std::uint32_t) to[i] * extra) >> 8) + (((std::uint32_t) from[i] * rest) >> 8));
}

// A row of ARGB picture pixels laid over native ARGB target words at extra (below 256), as
// PixelARGB::blend (source, extra) does each; eight at a time where the processor has AVX2.
inline void blendRowAt (juce::uint8* dest, const juce::uint8* source, int width, std::uint32_t extra) noexcept
{
    static_assert (juce::PixelARGB::indexA == 3);

    if (width >= 8 && wideBlends())
    {
        const auto done = blendRowAtWide (dest, source, width, extra);
        dest += 4 * done;
        source += 4 * done;
        width -= done;
    }

    const auto scale = _mm_set1_epi16 ((short) extra);

    for (int i = 0; i < width; i += 4, dest += 16, source += 16)
    {
        const auto count = juce::jmin (4, width - i);
        const auto pixels = loadPixels<juce::PixelARGB> (source, count);
        storePixels<juce::PixelARGB> (dest, overAt (pixels, loadPixels<juce::PixelARGB> (dest, count), scale), count);
    }
}

// A row of an ARGB picture onto target pixels (PixelARGB or PixelRGB) at full opacity, as PixelARGB::blend
// does it: four clear pixels leave the target as it is and four opaque ones replace it (what blending them
// gives), others are blended. Onto ARGB, eight at a time where the processor has AVX2.
template <typename DestPixel>
void blendPictureRow (juce::uint8* dest, const juce::uint8* source, int width) noexcept
{
    if constexpr (std::is_same_v<DestPixel, juce::PixelARGB>)
    {
        if (width >= 8 && wideBlends())
        {
            const auto done = blendPictureRowWide (dest, source, width);
            dest += 4 * done;
            source += 4 * done;
            width -= done;
        }
    }

    const auto zero = _mm_setzero_si128();
    const auto alpha = _mm_set1_epi32 ((int) 0xff000000u);
    int i = 0;

    for (; i + 4 <= width; i += 4, dest += 4 * sizeof (DestPixel), source += 16)
    {
        const auto pixels = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (source));

        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (pixels, zero)) == 0xffff)
            continue;

        if constexpr (std::is_same_v<DestPixel, juce::PixelARGB>)
        {
            if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (pixels, alpha), alpha)) == 0xffff)
            {
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest), pixels);
                continue;
            }
        }

        storePixels<DestPixel> (dest, Over (pixels).over (loadPixels<DestPixel> (dest, 4)), 4);
    }

    if (i < width)
        blendRowOver<DestPixel> (dest, reinterpret_cast<const std::uint32_t*> (static_cast<const void*> (source)), width - i);
}
} // namespace halvane::editor::softwaretarget
