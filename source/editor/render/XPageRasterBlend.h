#pragma once

// The stroke raster's last step: a tile of coverage levels blended over the picture's pixels, row by row.
// Built for SSE2 and, in a source file of its own, for AVX2 (sixteen bytes a step), giving the same bytes.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage::raster
{
// A pen's colour as the blend reads it, per byte of consecutive bytes starting at a pixel's first byte.
struct PenBytes
{
    alignas (16) juce::uint16 source[24];
    juce::uint16 alpha;
};

// Columns a tile of levels spans.
constexpr int tileColumns = 16;

// One tile of one or two pens' levels (one 16-bit level per byte, `stride` a row, rows from clipTop)
// over the picture from the byte at origin, `bytes` bytes a row. Of each row y in rowMin..rowMax only
// the columns c with top[c] <= y - clipTop <= bottom[c] hold levels.
struct TileBlend
{
    juce::uint8* origin; // the tile's first byte in the picture's row 0
    int lineStride, bytesPerPixel, bytes;
    int rowMin, rowMax, clipTop;
    const juce::int16* top;
    const juce::int16* bottom;
    juce::uint16* const* tiles;
    int stride;
    const PenBytes* pens;
    int penCount;
};

// Blends the pens' levels (in order) and leaves the tiles cleared. The AVX2 form only where
// avx2BlendAvailable().
void blendTileSse2 (const TileBlend& tile) noexcept;
void blendTileAvx2 (const TileBlend& tile) noexcept;
bool avx2BlendAvailable() noexcept;
} // namespace halvane::editor::xpage::raster
