/*
 * Paints antialiased strokes and discs straight into the pixels of the picture StillLayer is
 * making, bypassing the Graphics object. A ScopedClip must be open on the same Graphics: it works
 * out the clip in device pixels, and Target::find hands that clip and the canvas to strokeAcross
 * and fillDisc. Those map their geometry to device pixels and pick the pixel type, and strokeInto
 * or discInto then blends. Both return false with no pixel touched when they cannot take the job,
 * so the caller can still draw it through the Graphics; true means drawn, or nothing to draw.
 */
#include "editor/pages/generic/XPageRaster.h"

#include "editor/look/StillLayer.h"

#include <cmath>
#include <vector>

namespace halvane::editor::xpage::raster
{
namespace
{
// Innermost first; message thread only, as painting is.
const ScopedClip* currentClip = nullptr;

// Horizontal samples per pixel column of a stroke: enough that an edge crossing a column lands within
// an eighth of a pixel's coverage.
constexpr int strokeSamples = 4;

// A pixel's coverage in JUCE's 0..255 levels.
juce::uint32 levelOf (float coverage) noexcept { return (juce::uint32) juce::jlimit (0, 255, (int) (coverage * 255.0f + 0.5f)); }

template <typename Pixel>
void blendPixel (Pixel* pixel, const juce::PixelARGB& colour, juce::uint32 level) noexcept
{
    // Full coverage takes the plain blend, because the one with a level multiplies by it and
    // shifts down by 8: at 255 a channel of 255 would become 254, and an opaque colour would let
    // the background through.
    if (level >= 255)
        pixel->blend (colour);
    else if (level > 0)
        pixel->blend (colour, level);
}

// One segment of a stroke in device pixels: the line y = a + m x from x0 to x1, and the offsets of the
// lower and upper edges of its band (the capsule without its end discs).
struct Segment
{
    float x0, x1, a, m;
    // For m = 0.75 and r = 2 the root is 1.25, so k = 2.5 and w = 1.2.
    float k; // r sqrt (1 + m^2): the band's half height
    float w; // m r / sqrt (1 + m^2): how far the band's edges are shifted along x
};

// Rows grow downward, so lo is the upper rim on screen and hi the lower one. Unless lo < hi,
// nothing is covered.
struct Span
{
    float lo, hi;
};

// The covered span of column x: the union of every segment's band and every vertex's disc that reaches it.
Span spanAt (float x, float r, const std::vector<juce::Point<float>>& p, const std::vector<Segment>& segments, size_t first, size_t last)
{
    // Starts inside out, so a column that nothing reaches fails the lo < hi test in strokeInto.
    Span s { std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest() };
    const auto r2 = r * r;

    for (auto i = first; i <= last && i < segments.size(); ++i)
    {
        const auto& seg = segments[i];
        const auto y = seg.a + seg.m * x;

        // The band's edges are the segment moved by r at right angles to itself. On a slope this
        // slides the lo edge by +w and the hi edge by -w along x, so each has its own x range; the
        // vertex discs close the ends and joints.
        if (x >= seg.x0 + seg.w && x <= seg.x1 + seg.w)
            s.lo = juce::jmin (s.lo, y - seg.k);

        if (x >= seg.x0 - seg.w && x <= seg.x1 - seg.w)
            s.hi = juce::jmax (s.hi, y + seg.k);
    }

    // Runs to last + 1 because segment i joins points i and i + 1.
    for (auto i = first; i <= last + 1 && i < p.size(); ++i)
    {
        const auto dx = x - p[i].x;

        if (dx * dx < r2)
        {
            const auto h = std::sqrt (r2 - dx * dx);
            s.lo = juce::jmin (s.lo, p[i].y - h);
            s.hi = juce::jmax (s.hi, p[i].y + h);
        }
    }

    return s;
}

template <typename Pixel>
void strokeInto (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& p, float r,
                 const juce::PixelARGB& colour)
{
    // Scratch buffers kept between calls to save allocations, which ties this to one thread and
    // rules out re-entry.
    static std::vector<Segment> segments;
    static std::vector<float> coverage;

    segments.clear();

    // The slope divides by the step in x, so x must strictly increase; strokeAcross has checked
    // that.
    for (size_t i = 0; i + 1 < p.size(); ++i)
    {
        const auto m = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x);
        const auto root = std::sqrt (1.0f + m * m);
        segments.push_back ({ p[i].x, p[i + 1].x, p[i].y - m * p[i].x, m, r * root, m * r / root });
    }

    const auto left = juce::jmax (clip.getX(), (int) std::floor (p.front().x - r));
    const auto right = juce::jmin (clip.getRight(), (int) std::ceil (p.back().x + r));
    const auto top = (float) clip.getY();
    const auto bottom = (float) clip.getBottom();

    // One sum per clip row, all zero again whenever a new column starts. A column's samples are
    // summed first and each pixel blended once, so a translucent colour does not build up where
    // segments overlap.
    coverage.assign ((size_t) clip.getHeight() + 1, 0.0f);
    size_t first = 0;

    for (int column = left; column < right; ++column)
    {
        auto rowMin = clip.getBottom(), rowMax = clip.getY() - 1;

        for (int j = 0; j < strokeSamples; ++j)
        {
            const auto x = (float) column + ((float) j + 0.5f) / (float) strokeSamples;

            // x only grows, so segments left behind by more than r are dropped for good; the last
            // one is kept so that the end cap is still found.
            while (first + 1 < segments.size() && segments[first].x1 + r < x)
                ++first;

            auto last = first;

            while (last + 1 < segments.size() && segments[last + 1].x0 - r <= x)
                ++last;

            auto [lo, hi] = spanAt (x, r, p, segments, first, last);
            lo = juce::jmax (lo, top);
            hi = juce::jmin (hi, bottom);

            if (! (lo < hi))
                continue;

            // A span from 2.25 to 5.5 adds 0.75 to row 2, 1 to rows 3 and 4, and 0.5 to row 5.
            // When hi lies exactly on the clip's bottom, its floor would be a row outside, so y1
            // is held at the last row, which then gets its full 1.
            const auto y0 = (int) std::floor (lo);
            const auto y1 = juce::jmin ((int) std::floor (hi), clip.getBottom() - 1);
            auto* c = coverage.data() - clip.getY();

            if (y0 >= y1)
            {
                c[y0] += hi - lo;
            }
            else
            {
                c[y0] += (float) (y0 + 1) - lo;

                for (int y = y0 + 1; y < y1; ++y)
                    c[y] += 1.0f;

                c[y1] += hi - (float) y1;
            }

            rowMin = juce::jmin (rowMin, y0);
            rowMax = juce::jmax (rowMax, y1);
        }

        // Sums of 1, 1, 0.5 and 0 give 2.5 / 4 = 0.625, which is level 159.
        for (int y = rowMin; y <= rowMax; ++y)
        {
            auto& c = coverage[(size_t) (y - clip.getY())];
            blendPixel (reinterpret_cast<Pixel*> (data.getPixelPointer (column, y)), colour, levelOf (c / (float) strokeSamples));
            c = 0.0f;
        }
    }
}

// alpha only chooses the sampling grid; colour already carries it.
template <typename Pixel>
void discInto (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, float cx, float cy, float r, const juce::PixelARGB& colour,
               float alpha)
{
    const auto area = clip.getIntersection (juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r).getSmallestIntegerContainer());

    // Large discs: the distance to the rim decides the coverage. Small ones are sampled, more finely when
    // bright, where an error in coverage shows most.
    const auto samples = r >= 2.0f ? 0 : (alpha >= 0.25f ? 8 : 4);
    const auto r2 = r * r;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* row = reinterpret_cast<Pixel*> (data.getLinePointer (y));

        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            float covered = 0.0f;

            if (samples == 0)
            {
                const auto dx = (float) x + 0.5f - cx;
                const auto dy = (float) y + 0.5f - cy;
                // A ramp one pixel wide centred on the rim: with r = 3, a pixel centre 2.9 away
                // gets 0.6, full coverage ends at 2.5 and none is left at 3.5.
                covered = juce::jlimit (0.0f, 1.0f, r + 0.5f - std::sqrt (dx * dx + dy * dy));
            }
            else
            {
                int inside = 0;

                for (int sy = 0; sy < samples; ++sy)
                {
                    const auto dy = (float) y + ((float) sy + 0.5f) / (float) samples - cy;

                    for (int sx = 0; sx < samples; ++sx)
                    {
                        const auto dx = (float) x + ((float) sx + 0.5f) / (float) samples - cx;
                        inside += dx * dx + dy * dy <= r2 ? 1 : 0;
                    }
                }

                covered = (float) inside / (float) (samples * samples);
            }

            blendPixel (reinterpret_cast<Pixel*> (reinterpret_cast<juce::uint8*> (row) + x * data.pixelStride), colour, levelOf (covered));
        }
    }
}
} // namespace

struct Target
{
    // The picture being made for g under the innermost ScopedClip, if any.
    static const StillLayer::Canvas* find (const juce::Graphics& g, juce::Rectangle<int>& deviceClip)
    {
        // Only the innermost ScopedClip counts, so one opened on another Graphics hides those
        // outside it until it ends.
        if (currentClip == nullptr || ! currentClip->active || &currentClip->context != &g)
            return nullptr;

        const auto* canvas = StillLayer::canvasBeingMade();

        if (canvas == nullptr || canvas->context != &g)
            return nullptr;

        deviceClip = currentClip->deviceClip;
        return canvas;
    }
};

ScopedClip::ScopedClip (juce::Graphics& g, juce::Rectangle<int> clip) : context (g), state (g), outer (currentClip)
{
    g.reduceClipRegion (clip);

    if (const auto* canvas = StillLayer::canvasBeingMade(); canvas != nullptr && canvas->context == &g)
    {
        // The same rounding as the renderer's own clip to a rectangle under a scale.
        deviceClip = clip.transformedBy (canvas->transform).getIntersection (canvas->image.getBounds());

        // The outer clip was already cut by its own outer one on this Graphics, so one step is
        // enough. Clips set on g by other means are not included in deviceClip.
        if (outer != nullptr && outer->active && &outer->context == &g)
            deviceClip = deviceClip.getIntersection (outer->deviceClip);

        active = true;
    }

    currentClip = this;
}

// Scopes must end in the reverse order of their creation, or currentClip would point at a dead
// one.
ScopedClip::~ScopedClip() { currentClip = outer; }

bool strokeAcross (juce::Graphics& g, const juce::Point<float>* points, int count, float width, juce::Colour colour)
{
    juce::Rectangle<int> clip;
    const auto* canvas = Target::find (g, clip);

    if (canvas == nullptr || count < 2)
        return false;

    static std::vector<juce::Point<float>> device;
    device.clear();

    for (int i = 0; i < count; ++i)
    {
        auto p = points[i];
        canvas->transform.transformPoint (p.x, p.y);

        // Repeated or falling x, also after a mirroring transform, is refused here, since
        // strokeInto's slopes and its sliding window depend on rising x.
        if (! std::isfinite (p.x) || ! std::isfinite (p.y) || (! device.empty() && ! (p.x > device.back().x)))
            return false;

        device.push_back (p);
    }

    // The root of the determinant is the mean scale: at a scale of 2 it is 2, so a width of 3
    // gives r = 3.
    const auto r = 0.5f * width * std::sqrt (std::abs (canvas->transform.getDeterminant()));

    // Written as a negation so that a NaN radius also ends here.
    if (clip.isEmpty() || ! (r > 0.0f))
        return true;

    const juce::Image::BitmapData data (canvas->image, juce::Image::BitmapData::readWrite);
    const auto argb = colour.getPixelARGB();

    if (canvas->image.getFormat() == juce::Image::RGB)
        strokeInto<juce::PixelRGB> (data, clip, device, r, argb);
    else if (canvas->image.getFormat() == juce::Image::ARGB)
        strokeInto<juce::PixelARGB> (data, clip, device, r, argb);
    else
        return false;

    return true;
}

bool fillDisc (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour)
{
    juce::Rectangle<int> clip;
    const auto* canvas = Target::find (g, clip);

    if (canvas == nullptr)
        return false;

    canvas->transform.transformPoint (cx, cy);
    const auto r = radius * std::sqrt (std::abs (canvas->transform.getDeterminant()));

    // Unlike strokeAcross, a centre that is not finite counts as nothing to draw, so the caller
    // does not try again.
    if (clip.isEmpty() || ! (r > 0.0f) || ! std::isfinite (cx) || ! std::isfinite (cy))
        return true;

    const juce::Image::BitmapData data (canvas->image, juce::Image::BitmapData::readWrite);
    const auto argb = colour.getPixelARGB();

    if (canvas->image.getFormat() == juce::Image::RGB)
        discInto<juce::PixelRGB> (data, clip, cx, cy, r, argb, colour.getFloatAlpha());
    else if (canvas->image.getFormat() == juce::Image::ARGB)
        discInto<juce::PixelARGB> (data, clip, cx, cy, r, argb, colour.getFloatAlpha());
    else
        return false;

    return true;
}
} // namespace halvane::editor::xpage::raster
