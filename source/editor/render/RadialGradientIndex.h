#pragma once

// JUCE's radial gradient, as its software renderer samples it, for the fills that write pixels themselves.

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace halvane::editor::edgefill
{
// JUCE's radial gradient iterators, step for step (juce_RenderingHelpers.h, GradientPixelIterators::Radial,
// and TransformedRadial where the fill's transform does more than move), so each pixel gets the
// renderer's table entry: the same double operations in the same order.
struct RadialGradientIndex
{
    // `transform`: the fill's, read only when `isTransformed` (else the end points are already in pixels).
    // `numEntries`: the table's last entry, one less than its size, as the renderer's filler passes it.
    RadialGradientIndex (const juce::ColourGradient& gradient, const juce::AffineTransform& transform, int numEntries, bool isTransformed)
        : entries (numEntries), transformed (isTransformed), gx1 (gradient.point1.x), gy1 (gradient.point1.y)
    {
        const auto diff = gradient.point1 - gradient.point2;
        maxDist = diff.x * diff.x + diff.y * diff.y; // squares of floats, summed in float, as JUCE's
        invScale = entries / std::sqrt (maxDist);

        if (transformed)
        {
            inverse = transform.inverted();
            tM10 = inverse.mat10;
            tM00 = inverse.mat00;
        }
    }

    // Row y's terms. Without a transform, besides Radial's dy, the terms of a transform of one (tM00 1,
    // tM10 0), with which transformedDistanceAt gives Radial's distances exactly: one lane form serves both.
    void setY (int y) noexcept
    {
        if (transformed)
        {
            const auto floatY = (float) y; // as JUCE: the row's products are taken in float
            lineYM01 = inverse.mat01 * floatY + inverse.mat02 - gx1;
            lineYM11 = inverse.mat11 * floatY + inverse.mat12 - gy1;
        }
        else
        {
            lineYM01 = -gx1;
            lineYM11 = y - gy1;
            dy = lineYM11 * lineYM11;
        }
    }

    // The squared distance the renderer takes pixel px's entry from, by its own iterator's operations.
    double distanceAt (int px) const noexcept { return transformed ? transformedDistanceAt (px) : plainDistanceAt (px); }

    // TransformedRadial's squared distance; without a transform, Radial's (see setY).
    double transformedDistanceAt (int px) const noexcept
    {
        double x = px;
        const auto y = tM10 * x + lineYM11;
        x = tM00 * x + lineYM01;
        x *= x;
        x += y * y;
        return x;
    }

    // Radial's squared distance, without a transform only.
    double plainDistanceAt (int px) const noexcept
    {
        auto x = px - gx1;
        x *= x;
        x += dy;
        return x;
    }

    // The table entry of a squared distance.
    int entryFor (double distance) const noexcept
    {
        return distance >= maxDist ? entries : juce::jmin (entries, juce::roundToInt (std::sqrt (distance) * invScale));
    }

    int entries;
    bool transformed;
    double gx1, gy1;
    double maxDist = 0.0, invScale = 0.0;
    juce::AffineTransform inverse;
    double tM10 = 0.0, tM00 = 1.0;
    double lineYM01 = 0.0, lineYM11 = 0.0, dy = 0.0; // set by setY
};

// A software renderer's radial gradient fill under `toPixels`, as its fillShape sets it up at full opacity:
// sampled at pixel centres; under a move only, the end points moved into pixels (Radial), else the transform
// kept (TransformedRadial). Its lookup table goes into `table`.
inline RadialGradientIndex radialIndexFor (const juce::ColourGradient& gradient, const juce::AffineTransform& toPixels,
                                           juce::HeapBlock<juce::PixelARGB>& table)
{
    auto t = toPixels.translated (-0.5f, -0.5f);
    auto placed = gradient;
    const auto moveOnly = t.isOnlyTranslation();

    if (moveOnly)
    {
        placed.point1.applyTransform (t);
        placed.point2.applyTransform (t);
        t = {};
    }

    const auto entries = placed.createLookupTable (t, table);
    return RadialGradientIndex (placed, t, entries - 1, ! moveOnly);
}
} // namespace halvane::editor::edgefill
