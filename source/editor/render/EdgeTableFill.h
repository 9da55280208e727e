#pragma once

// JUCE's edge-table fillers for a plain colour and for linear and radial gradients, step for step,
// writing straight into an image's pixels: the pixels JUCE's renderer gives, but runs of fully covered
// pixels are blended four at a time (the same arithmetic as PixelARGB::blend). Large soft shapes spend
// most of their time in those runs.

#include "editor/render/LinearGradientRows.h"
#include "editor/render/RadialGradientIndex.h"
#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <optional>

namespace halvane::editor::edgefill
{
// Which of JUCE's fillers to follow: they differ in how a partly covered run is blended.
enum class Paint
{
    colour,  // EdgeTableFillers::SolidColour (blending)
    gradient // EdgeTableFillers::Gradient
};

// Fills an edge table moved by `offset` and cut to the target's pixels; `rowColour (y)` gives the
// premultiplied colour of target row y (set once a row, as JUCE's vertical gradient does).
template <typename Pixel, Paint paint, typename RowColour>
class Filler
{
public:
    Filler (const juce::Image::BitmapData& target, RowColour rowColourToUse, juce::Point<int> offsetToUse = {})
        : data (target), rowColour (rowColourToUse), offset (offsetToUse)
    {}

    void setEdgeTableYPos (int y) noexcept
    {
        y += offset.y;
        line = y >= 0 && y < data.height ? data.getLinePointer (y) : nullptr;

        if (line != nullptr)
            colour = rowColour (y);
    }

    void handleEdgeTablePixel (int x, int level) const noexcept
    {
        if (auto* p = pixel (x))
            p->blend (colour, (juce::uint32) level);
    }

    void handleEdgeTablePixelFull (int x) const noexcept
    {
        if (auto* p = pixel (x))
            p->blend (colour);
    }

    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        if constexpr (paint == Paint::colour)
        {
            auto c = colour;
            c.multiplyAlpha (level);
            run (x, width, c);
        }
        else
        {
            if (level >= 0xff)
                return run (x, width, colour);

            // Pixel::blend (c, level) is the blend of c's channels times level, shifted down.
            const auto scaled = [level] (juce::uint8 v) { return (juce::uint8) (((juce::uint32) level * v) >> 8); };
            run (x, width,
                 juce::PixelARGB (scaled (colour.getAlpha()), scaled (colour.getRed()), scaled (colour.getGreen()),
                                  scaled (colour.getBlue())));
        }
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept { run (x, width, colour); }

private:
    Pixel* pixel (int x) const noexcept
    {
        x += offset.x;
        return line != nullptr && x >= 0 && x < data.width ? reinterpret_cast<Pixel*> (line + x * (int) sizeof (Pixel)) : nullptr;
    }

    void run (int x, int width, juce::PixelARGB c) const noexcept
    {
        if (line == nullptr)
            return;

        x += offset.x;
        const auto end = juce::jmin (x + width, data.width);
        x = juce::jmax (x, 0);

        if (end - x < 4)
        {
            for (; x < end; ++x)
                reinterpret_cast<Pixel*> (line + x * (int) sizeof (Pixel))->blend (c);

            return;
        }

        const softwaretarget::Over over (_mm_set1_epi32 ((int) c.getNativeARGB()));

        for (auto* p = line + x * (int) sizeof (Pixel); x < end; x += 4, p += 4 * sizeof (Pixel))
        {
            const auto count = juce::jmin (4, end - x);
            softwaretarget::storePixels<Pixel> (p, over.over (softwaretarget::loadPixels<Pixel> (p, count)), count);
        }
    }

    const juce::Image::BitmapData& data;
    RowColour rowColour;
    juce::Point<int> offset;
    juce::uint8* line = nullptr;
    juce::PixelARGB colour;
};

// Fills `table` into the image's pixels (ARGB or RGB, packed), moved by `offset`. False, with nothing
// drawn, for any other format.
template <Paint paint, typename RowColour>
bool fill (const juce::Image::BitmapData& target, const juce::EdgeTable& table, RowColour rowColour, juce::Point<int> offset = {})
{
    if (target.pixelFormat == juce::Image::ARGB && target.pixelStride == 4)
    {
        Filler<juce::PixelARGB, paint, RowColour> filler (target, rowColour, offset);
        table.iterate (filler);
        return true;
    }

    if (target.pixelFormat == juce::Image::RGB && target.pixelStride == 3)
    {
        Filler<juce::PixelRGB, paint, RowColour> filler (target, rowColour, offset);
        table.iterate (filler);
        return true;
    }

    return false;
}

// JUCE's radial gradient filler (EdgeTableFillers::Gradient over GradientPixelIterators::Radial, or
// TransformedRadial under a scale), two pixels at a time: the same table entries. Every pixel's distance
// is taken in TransformedRadial's form, which without a transform is Radial's exactly (see
// RadialGradientIndex::setY), so the lanes need no second form. Runs of fully covered pixels are blended
// four at a time.
template <typename Pixel>
class RadialFiller
{
public:
    RadialFiller (const juce::Image::BitmapData& target, const RadialGradientIndex& indexToUse, const juce::PixelARGB* table)
        : data (target), lookupTable (table), index (indexToUse)
    {}

    void setEdgeTableYPos (int y) noexcept
    {
        line = data.getLinePointer (y);
        index.setY (y);
    }

    void handleEdgeTablePixel (int x, int level) const noexcept { pixel (x)->blend (colourAt (x), (juce::uint32) level); }

    void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (colourAt (x)); }

    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        if (level >= 0xff)
            return handleEdgeTableLineFull (x, width);

        for (int end = x + width; x < end; ++x)
            pixel (x)->blend (colourAt (x), (juce::uint32) level);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        const auto end = x + width;

        for (; x + 4 <= end; x += 4)
        {
            int entries[4];
            indicesAt (x, entries);
            const auto colours =
                _mm_set_epi32 ((int) lookupTable[entries[3]].getNativeARGB(), (int) lookupTable[entries[2]].getNativeARGB(),
                               (int) lookupTable[entries[1]].getNativeARGB(), (int) lookupTable[entries[0]].getNativeARGB());
            auto* p = reinterpret_cast<juce::uint8*> (pixel (x));
            softwaretarget::storePixels<Pixel> (p, softwaretarget::Over (colours).over (softwaretarget::loadPixels<Pixel> (p, 4)), 4);
        }

        for (; x < end; ++x)
            pixel (x)->blend (colourAt (x));
    }

private:
    Pixel* pixel (int x) const noexcept { return reinterpret_cast<Pixel*> (line + x * (int) sizeof (Pixel)); }

    juce::PixelARGB colourAt (int px) const noexcept { return lookupTable[index.entryFor (index.transformedDistanceAt (px))]; }

    // colourAt's table entries for pixels px to px + 3: the same double operations, JUCE's rounding (a
    // large constant added, the low word taken).
    void indicesAt (int px, int* entries) const noexcept
    {
        const auto magic = _mm_set1_pd (6755399441055744.0);
        const auto numEntries = index.entries;

        for (int half = 0; half < 2; ++half)
        {
            const auto first = px + 2 * half;
            const auto p = _mm_set_pd ((double) (first + 1), (double) first);
            const auto y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (index.tM10), p), _mm_set1_pd (index.lineYM11));
            auto x = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (index.tM00), p), _mm_set1_pd (index.lineYM01));
            x = _mm_add_pd (_mm_mul_pd (x, x), _mm_mul_pd (y, y));
            const auto outside = _mm_movemask_pd (_mm_cmpge_pd (x, _mm_set1_pd (index.maxDist)));
            const auto rounded = _mm_castpd_si128 (_mm_add_pd (_mm_mul_pd (_mm_sqrt_pd (x), _mm_set1_pd (index.invScale)), magic));
            const auto low = _mm_cvtsi128_si32 (rounded);
            const auto high = _mm_cvtsi128_si32 (_mm_srli_si128 (rounded, 8));
            entries[2 * half] = (outside & 1) != 0 ? numEntries : juce::jmin (numEntries, low);
            entries[2 * half + 1] = (outside & 2) != 0 ? numEntries : juce::jmin (numEntries, high);
        }
    }

    const juce::Image::BitmapData& data;
    const juce::PixelARGB* lookupTable;
    RadialGradientIndex index;
    juce::uint8* line = nullptr;
};

// JUCE's linear gradient filler (EdgeTableFillers::Gradient over GradientPixelIterators::Linear): the same
// table entries, runs of fully covered pixels blended four at a time.
template <typename Pixel>
class LinearFiller
{
public:
    LinearFiller (const juce::Image::BitmapData& target, const LinearGradientRows& rowsToUse, const juce::PixelARGB* table)
        : data (target), rows (rowsToUse), lookupTable (table)
    {}

    void setEdgeTableYPos (int y) noexcept
    {
        line = data.getLinePointer (y);

        if (rows.vertical)
            rowColour = lookupTable[rows.rowIndex (y)];
        else
            rowStart = rows.rowStartOf (y);
    }

    void handleEdgeTablePixel (int x, int level) const noexcept { pixel (x)->blend (colourAt (x), (juce::uint32) level); }

    void handleEdgeTablePixelFull (int x) const noexcept { pixel (x)->blend (colourAt (x)); }

    void handleEdgeTableLine (int x, int width, int level) const noexcept
    {
        if (level >= 0xff)
            return handleEdgeTableLineFull (x, width);

        for (int end = x + width; x < end; ++x)
            pixel (x)->blend (colourAt (x), (juce::uint32) level);
    }

    void handleEdgeTableLineFull (int x, int width) const noexcept
    {
        const auto end = x + width;

        for (; x + 4 <= end; x += 4)
        {
            const auto colours = _mm_set_epi32 ((int) colourAt (x + 3).getNativeARGB(), (int) colourAt (x + 2).getNativeARGB(),
                                                (int) colourAt (x + 1).getNativeARGB(), (int) colourAt (x).getNativeARGB());
            auto* p = reinterpret_cast<juce::uint8*> (pixel (x));
            softwaretarget::storePixels<Pixel> (p, softwaretarget::Over (colours).over (softwaretarget::loadPixels<Pixel> (p, 4)), 4);
        }

        for (; x < end; ++x)
            pixel (x)->blend (colourAt (x));
    }

private:
    Pixel* pixel (int x) const noexcept { return reinterpret_cast<Pixel*> (line + x * (int) sizeof (Pixel)); }

    juce::PixelARGB colourAt (int x) const noexcept { return rows.vertical ? rowColour : lookupTable[rows.indexAt (x, rowStart)]; }

    const juce::Image::BitmapData& data;
    const LinearGradientRows& rows;
    const juce::PixelARGB* lookupTable;
    juce::uint8* line = nullptr;
    juce::PixelARGB rowColour;
    int rowStart = 0;
};

// g's software target, where a shape can be filled straight into it: a clip of one rectangle within the
// image, a transform that only scales and moves, no transparency layer. Nothing while tests draw
// everything directly, so that they compare this with JUCE's own drawing.
struct Target
{
    const softwaretarget::Access::State* state = nullptr;
    juce::Rectangle<int> clip;

    // The edge table JUCE's renderer builds to fill the path under `transform` (added to g's).
    juce::EdgeTable tableFor (const juce::Path& path, const juce::AffineTransform& transform = {}) const
    {
        return juce::EdgeTable (clip, path, state->transform.getTransformWith (transform));
    }
};

inline std::optional<Target> targetOf (juce::Graphics& g)
{
    using Access = softwaretarget::Access;

    if (StillLayer::isBypassed())
        return {};

    const auto* state = Access::stateOf (g);

    if (state == nullptr || ! state->image.isValid() || state->transparencyLayerAlpha != 1.0f)
        return {};

    const auto* clip = Access::clipRectangles (*state);

    if (clip == nullptr || clip->getNumRectangles() != 1 || ! state->image.getBounds().contains (clip->getRectangle (0)))
        return {};

    const auto t = state->transform.getTransformWith ({});

    if (t.mat01 != 0.0f || t.mat10 != 0.0f)
        return {};

    return Target { state, clip->getRectangle (0) };
}

// g.setColour (colour); g.fillPath (path, transform): the same pixels, the covered runs blended four at
// a time where g's target allows (else JUCE draws it).
inline void fillPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, const juce::AffineTransform& transform = {})
{
    if (const auto target = targetOf (g))
    {
        const juce::Image::BitmapData pixels (target->state->image, juce::Image::BitmapData::readWrite);
        const auto pixel = colour.getPixelARGB();

        if (fill<Paint::colour> (pixels, target->tableFor (path, transform), [pixel] (int) { return pixel; }))
            return;
    }

    g.setColour (colour);
    g.fillPath (path, transform);
}

// g.setGradientFill (gradient); g.fillPath (path), for a radial gradient: JUCE's pixels, its fully covered
// runs blended four at a time where g's target allows and its transform only moves (else JUCE draws it).
inline void fillPathWithRadialGradient (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
    if (const auto target = gradient.isRadial ? targetOf (g) : std::nullopt)
    {
        juce::HeapBlock<juce::PixelARGB> table;
        const auto index = radialIndexFor (gradient, target->state->transform.getTransformWith ({}), table);
        const juce::Image::BitmapData pixels (target->state->image, juce::Image::BitmapData::readWrite);
        const auto edges = target->tableFor (path);

        if (pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == 4)
        {
            RadialFiller<juce::PixelARGB> filler (pixels, index, table);
            return edges.iterate (filler);
        }

        if (pixels.pixelFormat == juce::Image::RGB && pixels.pixelStride == 3)
        {
            RadialFiller<juce::PixelRGB> filler (pixels, index, table);
            return edges.iterate (filler);
        }
    }

    g.setGradientFill (gradient);
    g.fillPath (path);
}

// g.setGradientFill (gradient); g.fillPath (path), for a linear gradient: JUCE's pixels, its fully covered
// runs blended four at a time where g's target allows (else JUCE draws it).
inline void fillPathWithLinearGradient (juce::Graphics& g, const juce::Path& path, const juce::ColourGradient& gradient)
{
    if (const auto target = gradient.isRadial ? std::nullopt : targetOf (g))
    {
        juce::HeapBlock<juce::PixelARGB> table;
        int entries = 0;
        const auto rows = linearRowsFor (gradient, target->state->transform.getTransformWith ({}), table, entries);
        const juce::Image::BitmapData pixels (target->state->image, juce::Image::BitmapData::readWrite);
        const auto edges = target->tableFor (path);

        if (pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == 4)
        {
            LinearFiller<juce::PixelARGB> filler (pixels, rows, table);
            return edges.iterate (filler);
        }

        if (pixels.pixelFormat == juce::Image::RGB && pixels.pixelStride == 3)
        {
            LinearFiller<juce::PixelRGB> filler (pixels, rows, table);
            return edges.iterate (filler);
        }
    }

    g.setGradientFill (gradient);
    g.fillPath (path);
}

// g.setColour (colour); g.strokePath (path, type): the same outline, filled as fillPath does.
inline void strokePath (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type, juce::Colour colour)
{
    juce::Path outline;
    type.createStrokedPath (outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillPath (g, outline, colour);
}

// g.fillPath (path) with whatever fill g holds: a plain colour or a gradient (untransformed, opaque)
// filled as above, anything else drawn by JUCE.
inline void fillWithCurrentFill (juce::Graphics& g, const juce::Path& path)
{
    const auto* state = targetOf (g) ? softwaretarget::Access::stateOf (g) : nullptr;

    if (state == nullptr || path.isEmpty())
        return g.fillPath (path);

    const auto& fill = state->fillType;

    if (fill.isColour())
        return fillPath (g, path, fill.colour);

    if (fill.isGradient() && fill.transform.isIdentity() && fill.getOpacity() == 1.0f)
        return fill.gradient->isRadial ? fillPathWithRadialGradient (g, path, *fill.gradient)
                                       : fillPathWithLinearGradient (g, path, *fill.gradient);

    g.fillPath (path);
}

// g.strokePath (path, type) with g's fill, as fillWithCurrentFill fills.
inline void strokeWithCurrentFill (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& type)
{
    juce::Path outline;
    type.createStrokedPath (outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    fillWithCurrentFill (g, outline);
}
} // namespace halvane::editor::edgefill
