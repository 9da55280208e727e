#pragma once

// The AVX2 forms of SoftwareTarget.h's blends, in a file of their own built for AVX2. Free of JUCE's
// headers, so that nothing inline is shared with that file.

#include <cstdint>

namespace halvane::editor::softwaretarget
{
// Whether the processor has AVX2 (read once) and the wide blends are allowed.
bool wideBlends() noexcept;

// Tests only: with false, the SSE2 blends run everywhere (to pin both against JUCE). Returns what was set.
bool allowWideBlends (bool allow) noexcept;

// An ARGB picture's row over native ARGB target words, eight pixels at a time, as blendPictureRow does it;
// returns how many pixels it did (width rounded down to eight). Call it only when wideBlends().
int blendPictureRowWide (std::uint8_t* dest, const std::uint8_t* source, int width) noexcept;

// The same for blendRowAt (the picture's pixels laid over at extra, below 256).
int blendRowAtWide (std::uint8_t* dest, const std::uint8_t* source, int width, std::uint32_t extra) noexcept;

// Where a row's pixels fall along a radial gradient, as the software renderer finds each pixel x: the squared
// distance (x - cx)^2 + dySquared, or with a transform (m00 x + c0)^2 + (m10 x + c1)^2; its entry the root
// times invScale rounded, and the last entry from maxDist on.
struct RadialRow
{
    bool transformed;
    double cx, dySquared, m00, c0, m10, c1, maxDist, invScale;
    int last;
};

// Native ARGB words of table blended over target pixels x, x + 1... as PixelARGB::blend does each, the entry
// of each pixel as row gives it; eight at a time, returns how many it did. Call it only when wideBlends().
int blendRadialRowWide (std::uint8_t* dest, int x, int width, const RadialRow& row, const void* table) noexcept;

// A row of a linear gradient's table words as panelfill reads them: pixel x's word is
// words[(x * scale - start) >> shift] (wrapping as JUCE's int arithmetic does), or words[rowIndex] for every
// pixel of a vertical gradient; indices up to numEntries.
struct GradientRow
{
    static constexpr int shift = 12; // JUCE's linear gradient positions, in 1/4096 of an entry

    const std::uint32_t* words;
    std::uint32_t scale, start;
    int numEntries, rowIndex;
    bool vertical;
};

// Over four-byte target pixels x, x + 1...: PixelARGB::blend of the native ARGB words under[0..layers) in
// turn, then of each pixel's gradient word (with layers -1, the gradient's opaque words stored as they are);
// eight at a time, returns how many it did. Every position of the row's pixels must stay inside the table.
// Call it only when cpu::hasAvx2(); layers -1 to 2.
int blendGradientRowWide (std::uint8_t* line, int width, const std::uint32_t* under, int layers, const GradientRow& row, int x) noexcept;

// Opaque words stored to four-byte pixels 0, 1..., pixel k taking words[(position + k * step) >> shift]
// (every such position at least 0, and seven words readable after each index read); eight at a time,
// returns how many it did. Call it only when wideBlends().
int storeIndexedRunWide (std::uint8_t* dest, const std::uint32_t* words, int width, int position, int step, int shift) noexcept;

// The same for three-byte pixels, each word's low three bytes; the bytes of the two pixels after each eight
// are written too (the run's later pixels overwrite them), so it stops ten short of the end.
int storeIndexedRunWide3 (std::uint8_t* dest, const std::uint32_t* words, int width, int position, int step, int shift) noexcept;
} // namespace halvane::editor::softwaretarget
