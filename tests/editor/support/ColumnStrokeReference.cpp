#include "editor/support/ColumnStrokeReference.h"

#include <cmath>
#include <limits>

#include <emmintrin.h>

namespace halvane::test
{
namespace
{
// A pixel's coverage in JUCE's 0..255 levels.
juce::uint32 levelOf (float coverage) noexcept { return (juce::uint32) juce::jlimit (0, 255, (int) (coverage * 255.0f + 0.5f)); }

template <typename Pixel>
forcedinline void blendPixel (Pixel* pixel, const juce::PixelARGB& colour, juce::uint32 level) noexcept
{
    if (level >= 255)
        pixel->blend (colour);
    else if (level > 0)
        pixel->blend (colour, level);
}

// One segment of a stroke in device pixels: the line y = a + m x between two points, and where along x the
// lower and upper edges of its band (the capsule without its end discs) lie: the band's edges are the line
// moved by k up and down, and shifted by w along x. Each edge is stretched to meet the next segment's
// where they would leave a sliver between them at a shallow joint; sharp joints and the two ends take a
// disc instead.
struct Segment
{
    float a, m, k;
    float loFrom, loTo, hiFrom, hiTo;
};

struct Span
{
    float lo, hi;
};

// Where the stroke covers each of a column's sample columns xs (up to four, one per lane): the lowest
// lower edge and highest upper edge of the segments and discs that reach it.
void spansAt (const float* xs, int count, float r, const std::vector<Segment>& segments, size_t first, size_t end,
              const juce::Point<float>* discs, const juce::Point<float>* discsEnd, Span* spans)
{
    const auto x = _mm_loadu_ps (xs);
    auto lo = _mm_set1_ps (std::numeric_limits<float>::max());
    auto hi = _mm_set1_ps (std::numeric_limits<float>::lowest());
    const auto select = [] (__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps (_mm_and_ps (mask, yes), _mm_andnot_ps (mask, no)); };

    for (auto i = first; i < end; ++i)
    {
        const auto& seg = segments[i];
        const auto y = _mm_add_ps (_mm_set1_ps (seg.a), _mm_mul_ps (_mm_set1_ps (seg.m), x));
        const auto k = _mm_set1_ps (seg.k);
        const auto onLo = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (seg.loFrom)), _mm_cmple_ps (x, _mm_set1_ps (seg.loTo)));
        const auto onHi = _mm_and_ps (_mm_cmpge_ps (x, _mm_set1_ps (seg.hiFrom)), _mm_cmple_ps (x, _mm_set1_ps (seg.hiTo)));
        lo = select (onLo, _mm_min_ps (_mm_sub_ps (y, k), lo), lo);
        hi = select (onHi, _mm_max_ps (_mm_add_ps (y, k), hi), hi);
    }

    const auto r2 = r * r;
    const auto rightmost = xs[count - 1];

    for (auto* centre = discs; centre != discsEnd && centre->x - r <= rightmost; ++centre)
    {
        const auto dx = _mm_sub_ps (x, _mm_set1_ps (centre->x));
        const auto dx2 = _mm_mul_ps (dx, dx);
        const auto inside = _mm_and_ps (_mm_cmple_ps (_mm_set1_ps (centre->x - r), x), _mm_cmplt_ps (dx2, _mm_set1_ps (r2)));

        if (_mm_movemask_ps (inside) == 0)
            continue;

        const auto h = _mm_sqrt_ps (_mm_sub_ps (_mm_set1_ps (r2), dx2));
        const auto cy = _mm_set1_ps (centre->y);
        lo = select (inside, _mm_min_ps (_mm_sub_ps (cy, h), lo), lo);
        hi = select (inside, _mm_max_ps (_mm_add_ps (cy, h), hi), hi);
    }

    alignas (16) float los[4], his[4];
    _mm_store_ps (los, lo);
    _mm_store_ps (his, hi);

    for (int j = 0; j < count; ++j)
        spans[j] = { los[j], his[j] };
}

// Joints turning less than this keep no disc: the stretched edges stray from the true round joint by
// r (1 / cos (angle / 2) - 1), at most a few hundredths of a pixel for the widest glows.
constexpr float shallowJoint = 0.12f;

void buildSegments (const std::vector<juce::Point<float>>& p, float r, std::vector<Segment>& segments,
                    std::vector<juce::Point<float>>& discs)
{
    segments.clear();
    discs.clear();
    discs.push_back (p.front());

    for (size_t i = 0; i + 1 < p.size(); ++i)
    {
        const auto m = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x);
        const auto root = std::sqrt (1.0f + m * m);
        const auto w = m * r / root;
        segments.push_back ({ p[i].y - m * p[i].x, m, r * root, p[i].x + w, p[i + 1].x + w, p[i].x - w, p[i + 1].x - w });
    }

    // tan of the turn between slopes m1 and m2 is (m2 - m1) / (1 + m1 m2); past a right angle it is sharp.
    const auto turnLimit = std::tan (shallowJoint);

    for (size_t i = 0; i + 1 < segments.size(); ++i)
    {
        auto& here = segments[i];
        auto& next = segments[i + 1];

        const auto along = 1.0f + here.m * next.m;

        if (along <= 0.0f || std::abs (next.m - here.m) > turnLimit * along)
        {
            discs.push_back (p[i + 1]);
            continue;
        }

        // Close the sliver between the two edges at the joint, on whichever side it opens.
        const auto loGap = next.loFrom - here.loTo;
        const auto hiGap = next.hiFrom - here.hiTo;

        if (loGap > 0.0f)
            here.loTo = next.loFrom;

        if (hiGap > 0.0f)
            here.hiTo = next.hiFrom;
    }

    discs.push_back (p.back());
}

// Samples across a pixel column for edges of this steepness (device pixels down per pixel across). One
// sample at the column's middle is exact for an edge staying within a row and off by at most slope / 8 of a
// pixel's coverage where it crosses into the next; n samples divide that by n squared. Steep flanks (ribbon
// peaks) and the sides of the discs take four, as they looked stepped with fewer.
int samplesForSlope (float slope) noexcept { return slope <= 0.5f ? 1 : (slope <= 2.0f ? 2 : 4); }

// Where along x each segment's edges can reach: up to it, the furthest right; from it on, the furthest
// left. A column's samples look only at segments between, fewer than its neighbourhood holds.
void findReaches (const std::vector<Segment>& segments, std::vector<float>& reachRight, std::vector<float>& reachLeft)
{
    reachRight.resize (segments.size());
    reachLeft.resize (segments.size());

    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& seg = segments[i];
        reachRight[i] = juce::jmax (i > 0 ? reachRight[i - 1] : std::numeric_limits<float>::lowest(), seg.loTo, seg.hiTo);
    }

    for (auto i = segments.size(); i-- > 0;)
    {
        const auto& seg = segments[i];
        reachLeft[i] = juce::jmin (i + 1 < segments.size() ? reachLeft[i + 1] : std::numeric_limits<float>::max(), seg.loFrom, seg.hiFrom);
    }
}

// The segments and discs near one column, moved along column by column from the left.
struct ColumnWindow
{
    const std::vector<juce::Point<float>>& p;
    const std::vector<Segment>& segments;
    const std::vector<juce::Point<float>>& discs;
    const std::vector<float>& reachRight;
    const std::vector<float>& reachLeft;
    float r;

    // Segments whose bands may reach the column (they set the sampling): from `first` to `last`; discs from
    // `firstDisc`; segments whose edges may reach it from `firstReaching` up to `endReaching`.
    size_t first = 0, last = 0, firstDisc = 0, firstReaching = 0, endReaching = 0;

    void moveTo (float columnLeft, float columnRight)
    {
        const auto reach = r + 1.0f;

        while (first + 1 < segments.size() && p[first + 1].x + reach < columnLeft)
            ++first;

        last = juce::jmax (last, first);

        while (last + 1 < segments.size() && p[last + 1].x - reach <= columnRight)
            ++last;

        while (firstReaching < segments.size() && reachRight[firstReaching] < columnLeft)
            ++firstReaching;

        endReaching = juce::jmax (endReaching, firstReaching);

        while (endReaching < segments.size() && reachLeft[endReaching] <= columnRight)
            ++endReaching;

        while (firstDisc < discs.size() && discs[firstDisc].x + r < columnLeft)
            ++firstDisc;
    }

    // As many samples as the steepest segment near the column needs, or a disc's side.
    int samples (float columnRight) const
    {
        auto steepest = 0.0f;

        for (auto i = first; i <= last; ++i)
            steepest = juce::jmax (steepest, std::abs (segments[i].m));

        if (firstDisc < discs.size() && discs[firstDisc].x - r <= columnRight)
            steepest = std::numeric_limits<float>::max();

        return samplesForSlope (steepest);
    }
};

// The rows of a column the samples' spans touch, and those inside every sample's span (none if a sample
// misses the column): they take the colour whole.
struct ColumnRows
{
    int rowMin, rowMax, fullFrom, fullTo;
};

// Adds the samples' spans to the column's tables: the coverage of rows a span crosses in part, and (as
// differences) the number of samples covering rows whole.
ColumnRows addSpans (const Span* spans, int samples, juce::Rectangle<int> clip, float* edge, float* run)
{
    const auto top = (float) clip.getY();
    const auto bottom = (float) clip.getBottom();
    ColumnRows rows { clip.getBottom(), clip.getY() - 1, clip.getY(), clip.getBottom() - 1 };

    for (int j = 0; j < samples; ++j)
    {
        auto [lo, hi] = spans[j];
        lo = juce::jmax (lo, top);
        hi = juce::jmin (hi, bottom);

        if (! (lo < hi))
        {
            rows.fullTo = rows.fullFrom - 1;
            continue;
        }

        // Neither is negative (the clip lies within the picture): truncating floors them.
        const auto y0 = (int) lo;
        const auto y1 = juce::jmin ((int) hi, clip.getBottom() - 1);

        if (y0 >= y1)
        {
            edge[y0] += hi - lo;
        }
        else
        {
            edge[y0] += (float) (y0 + 1) - lo;
            edge[y1] += hi - (float) y1;
            run[y0 + 1] += 1.0f;
            run[y1] -= 1.0f;
        }

        rows.fullFrom = juce::jmax (rows.fullFrom, y0 + 1);
        rows.fullTo = juce::jmin (rows.fullTo, y1 - 1);
        rows.rowMin = juce::jmin (rows.rowMin, y0);
        rows.rowMax = juce::jmax (rows.rowMax, y1);
    }

    return rows;
}

// Blends the column's rows by their coverage, leaving its tables clear for the next column.
template <typename Pixel>
void blendColumn (const juce::Image::BitmapData& data, int column, const ColumnRows& rows, float scale, float* edge, float* run,
                  const juce::PixelARGB& colour)
{
    const auto rowMin = rows.rowMin, rowMax = rows.rowMax;
    auto fullFrom = rows.fullFrom, fullTo = rows.fullTo;

    if (fullFrom > fullTo)
    {
        fullFrom = rowMax + 1;
        fullTo = rowMax;
    }

    auto whole = 0.0f;
    auto* pixel = data.getPixelPointer (column, rowMin);

    // Rows a sample's span covers in part: their coverage weighed. Nothing is left in the tables of the
    // rows inside the whole rows but the first's count of samples starting there.
    const auto blendPartly = [&] (int from, int to)
    {
        for (int y = from; y < to; ++y, pixel += data.lineStride)
        {
            whole += run[y];
            const auto partly = edge[y];
            run[y] = 0.0f;
            edge[y] = 0.0f;
            blendPixel (reinterpret_cast<Pixel*> (pixel), colour, levelOf ((whole + partly) * scale));
        }
    };

    blendPartly (rowMin, fullFrom);

    if (fullFrom <= fullTo)
    {
        whole += run[fullFrom];
        run[fullFrom] = 0.0f;

        for (int y = fullFrom; y <= fullTo; ++y, pixel += data.lineStride)
            reinterpret_cast<Pixel*> (pixel)->blend (colour);

        blendPartly (fullTo + 1, rowMax + 1);
    }

    run[rowMax + 1] = 0.0f;
}

template <typename Pixel>
void strokeInto (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& p, float r,
                 const juce::PixelARGB& colour)
{
    static std::vector<Segment> segments;
    static std::vector<juce::Point<float>> discs;
    static std::vector<float> partial, runs, reachRight, reachLeft;

    buildSegments (p, r, segments, discs);
    findReaches (segments, reachRight, reachLeft);

    const auto left = juce::jmax (clip.getX(), (int) std::floor (p.front().x - r));
    const auto right = juce::jmin (clip.getRight(), (int) std::ceil (p.back().x + r));

    // Per row of the column: coverage of rows a sample's span crosses in part, and (as differences) the
    // number of samples covering rows whole.
    partial.assign ((size_t) clip.getHeight() + 2, 0.0f);
    runs.assign ((size_t) clip.getHeight() + 2, 0.0f);
    auto* edge = partial.data() - clip.getY();
    auto* run = runs.data() - clip.getY();

    ColumnWindow window { p, segments, discs, reachRight, reachLeft, r };

    for (int column = left; column < right; ++column)
    {
        const auto columnLeft = (float) column;
        const auto columnRight = columnLeft + 1.0f;
        window.moveTo (columnLeft, columnRight);

        const auto samples = window.samples (columnRight);
        const auto scale = 1.0f / (float) samples;
        float xs[4];

        for (int j = 0; j < 4; ++j)
            xs[j] = columnLeft + ((float) juce::jmin (j, samples - 1) + 0.5f) * scale;

        Span spans[4];
        spansAt (xs, samples, r, segments, window.firstReaching, window.endReaching, discs.data() + window.firstDisc,
                 discs.data() + discs.size(), spans);

        const auto rows = addSpans (spans, samples, clip, edge, run);

        if (rows.rowMin <= rows.rowMax)
            blendColumn<Pixel> (data, column, rows, scale, edge, run, colour);
    }
}

template <typename Pixel>
void discInto (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, float cx, float cy, float r, const juce::PixelARGB& colour,
               float alpha)
{
    const auto area = clip.getIntersection (juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r).getSmallestIntegerContainer());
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

void discByPixels (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, float cx, float cy, float r, juce::Colour colour)
{
    if (clip.isEmpty() || ! (r > 0.0f) || ! std::isfinite (cx) || ! std::isfinite (cy))
        return;

    if (data.pixelFormat == juce::Image::RGB)
        discInto<juce::PixelRGB> (data, clip, cx, cy, r, colour.getPixelARGB(), colour.getFloatAlpha());
    else
        discInto<juce::PixelARGB> (data, clip, cx, cy, r, colour.getPixelARGB(), colour.getFloatAlpha());
}

void fadeByBytes (juce::uint8* out, const juce::uint8* from, const juce::uint8* to, int bytes, juce::uint8 alpha)
{
    const auto extra = (juce::uint32) alpha + 1;
    const auto rest = 256u - ((255u * extra) >> 8);

    for (int i = 0; i < bytes; ++i)
        out[i] = (juce::uint8) juce::jmin (255u, (((juce::uint32) to[i] * extra) >> 8) + (((juce::uint32) from[i] * rest) >> 8));
}

void strokeByColumns (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                      float r, juce::Colour colour)
{
    if (clip.isEmpty() || ! (r > 0.0f) || points.size() < 2)
        return;

    if (data.pixelFormat == juce::Image::RGB)
        strokeInto<juce::PixelRGB> (data, clip, points, r, colour.getPixelARGB());
    else
        strokeInto<juce::PixelARGB> (data, clip, points, r, colour.getPixelARGB());
}
} // namespace halvane::test
