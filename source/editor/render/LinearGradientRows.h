#pragma once

// JUCE's linear gradient, as its software renderer samples it, for the fills that write pixels themselves.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace halvane::editor::edgefill
{
// JUCE's linear gradient iterator, step for step (juce_RenderingHelpers.h, GradientPixelIterators::Linear),
// so the pixels are its own: positions along the gradient in 1/4096 of a table entry.
struct LinearGradientRows
{
    LinearGradientRows (juce::Point<float> p1, juce::Point<float> p2, int entries) : numEntries (entries)
    {
        vertical = std::abs (p1.x - p2.x) < 0.001f;
        horizontal = std::abs (p1.y - p2.y) < 0.001f;

        if (vertical)
        {
            scale = juce::roundToInt ((double) ((juce::int64) numEntries << numScaleBits) / (double) (p2.y - p1.y));
            start = juce::roundToInt (p1.y * (float) scale);
        }
        else if (horizontal)
        {
            scale = juce::roundToInt ((double) ((juce::int64) numEntries << numScaleBits) / (double) (p2.x - p1.x));
            start = juce::roundToInt (p1.x * (float) scale);
        }
        else
        {
            grad = (p2.getY() - p1.y) / (double) (p1.x - p2.x);
            yTerm = p1.getY() - p1.x / grad;
            scale = juce::roundToInt ((double) ((juce::int64) numEntries << numScaleBits) / (yTerm * grad - (p2.y * grad - p2.x)));
            grad *= scale;
        }
    }

    // The table index of every pixel x of row y in [from, to): clamp ((x * scale - rowStart) >> 12), the
    // position stepping by `scale` a pixel.
    template <typename Store>
    void writeRow (int y, int from, int to, Store&& store) const noexcept
    {
        if (vertical)
        {
            const auto index = juce::jlimit (0, numEntries, (y * scale - start) >> numScaleBits);

            for (int x = from; x < to; ++x)
                store (x, index);

            return;
        }

        const auto rowStart = rowStartOf (y);
        auto position = from * scale - rowStart;

        for (int x = from; x < to; ++x, position += scale)
            store (x, juce::jlimit (0, numEntries, position >> numScaleBits));
    }

    // As writeRow, but `storeRun (from, to, position, step)` gets the run of pixels whose position lies
    // inside the table, found by division, so that they step through it unclamped (pixel x's index is
    // (position + (x - from) * step) >> 12); `store` gets the others.
    template <typename Store, typename StoreRun>
    void writeRowSplit (int y, int from, int to, Store&& store, StoreRun&& storeRun) const noexcept
    {
        if (vertical)
            return writeRow (y, from, to, store);

        const auto rowStart = rowStartOf (y);
        const auto limit = (numEntries + 1) << numScaleBits; // positions in [0, limit) need no clamp
        auto position = from * scale - rowStart;
        const auto outside = [limit] (int p) { return p < 0 || p >= limit; };
        auto x = from;

        for (; x < to && outside (position); ++x, position += scale)
            store (x, juce::jlimit (0, numEntries, position >> numScaleBits));

        if (x >= to)
            return;

        // Positions move one way only: the inside ends after this many more steps.
        const auto steps = scale > 0 ? (limit - 1 - position) / scale + 1 : scale < 0 ? position / -scale + 1 : to - x;
        const auto insideEnd = juce::jmin (to, x + steps);

        storeRun (x, insideEnd, position, scale);
        position += (insideEnd - x) * scale;
        x = insideEnd;

        for (; x < to; ++x, position += scale)
            store (x, juce::jlimit (0, numEntries, position >> numScaleBits));
    }

    // A vertical gradient's table index for row y.
    int rowIndex (int y) const noexcept { return juce::jlimit (0, numEntries, (y * scale - start) >> numScaleBits); }

    // A gradient that is not vertical: the position row y subtracts from x * scale.
    int rowStartOf (int y) const noexcept { return horizontal ? start : juce::roundToInt ((y - yTerm) * grad); }

    // Pixel x's table index in a row starting at rowStart.
    int indexAt (int x, int rowStart) const noexcept { return juce::jlimit (0, numEntries, (x * scale - rowStart) >> numScaleBits); }

    static constexpr int numScaleBits = 12;
    int numEntries, start = 0, scale = 0;
    double grad = 0.0, yTerm = 0.0;
    bool vertical = false, horizontal = false;
};

// The line a software renderer's linear gradient fill runs along, in pixel coordinates, and its lookup
// table, as RenderingHelpers' fillWithGradient sets them up: sampled at pixel centres, the end points carried
// through the transform (with its correction for unequal scales). `entries` gets the table's size.
struct LinearGradientLine
{
    juce::Point<float> p1, p2;
};

inline LinearGradientLine linearLineFor (const juce::ColourGradient& gradient, const juce::AffineTransform& toPixels,
                                         juce::HeapBlock<juce::PixelARGB>& table, int& entries)
{
    const auto t = toPixels.translated (-0.5f, -0.5f);
    entries = gradient.createLookupTable (t, table);
    auto p1 = gradient.point1;
    auto p2 = gradient.point2;

    if (t.isOnlyTranslation())
    {
        p1.applyTransform (t);
        p2.applyTransform (t);
    }
    else
    {
        auto p3 = juce::Line<float> (p2, p1).getPointAlongLine (0.0f, 100.0f);
        p1.applyTransform (t);
        p2.applyTransform (t);
        p3.applyTransform (t);
        p2 = juce::Line<float> (p2, p3).findNearestPointTo (p1);
    }

    return { p1, p2 };
}

// The rows of that fill, one table entry fewer for the positions.
inline LinearGradientRows linearRowsFor (const juce::ColourGradient& gradient, const juce::AffineTransform& toPixels,
                                         juce::HeapBlock<juce::PixelARGB>& table, int& entries)
{
    const auto line = linearLineFor (gradient, toPixels, table, entries);
    return LinearGradientRows (line.p1, line.p2, entries - 1);
}
} // namespace halvane::editor::edgefill
