#include "editor/render/XPageRaster.h"

#include "editor/render/SoftwareTarget.h"
#include "editor/render/StillLayer.h"
#include "editor/render/XPageRasterBlend.h"
#include "editor/render/XPageRasterLanes.h"

#include <cmath>
#include <utility>
#include <vector>

#if ! (defined(__SSE2__) || defined(_M_X64))
 #error "the raster needs SSE2 (every x86-64 processor has it)"
#endif

#include <emmintrin.h>

#if defined(_MSC_VER) && ! defined(__clang__)
 #include <intrin.h>
#endif

namespace halvane::editor::xpage::raster
{
namespace
{
// Innermost first, per thread: a page's visuals may be drawn on several at once (VisualWorkers).
thread_local const ScopedClip* currentClip = nullptr;

// How many ScopedExactStrokes are alive; set on the message thread while no visual is drawn elsewhere.
int exactStrokes = 0;

// A pixel's coverage in JUCE's 0..255 levels.
juce::uint32 levelOf (float coverage) noexcept { return (juce::uint32) juce::jlimit (0, 255, (int) (coverage * 255.0f + 0.5f)); }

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

// A segment's numbers as the column sweep reads them, each already in every lane.
struct SegmentLanes
{
    __m128 a, m, k, loFrom, loTo, hiFrom, hiTo;
};

// Where the stroke covers each of a column's sample columns xs (up to four, one per lane): the lowest
// lower edge and highest upper edge of the segments and discs that reach it, in lanes.
forcedinline void spanLanes (const float* xs, int count, float r, const SegmentLanes* segments, size_t first, size_t end,
                             const juce::Point<float>* discs, const juce::Point<float>* discsEnd, __m128& lo, __m128& hi)
{
    const auto x = _mm_loadu_ps (xs);
    lo = _mm_set1_ps (std::numeric_limits<float>::max());
    hi = _mm_set1_ps (std::numeric_limits<float>::lowest());
    const auto select = [] (__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps (_mm_and_ps (mask, yes), _mm_andnot_ps (mask, no)); };

    for (auto i = first; i < end; ++i)
    {
        const auto& seg = segments[i];
        const auto y = _mm_add_ps (seg.a, _mm_mul_ps (seg.m, x));
        const auto onLo = _mm_and_ps (_mm_cmpge_ps (x, seg.loFrom), _mm_cmple_ps (x, seg.loTo));
        const auto onHi = _mm_and_ps (_mm_cmpge_ps (x, seg.hiFrom), _mm_cmple_ps (x, seg.hiTo));
        lo = select (onLo, _mm_min_ps (_mm_sub_ps (y, seg.k), lo), lo);
        hi = select (onHi, _mm_max_ps (_mm_add_ps (y, seg.k), hi), hi);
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
}

// The same spans, one per sample column.
forcedinline void spansAt (const float* xs, int count, float r, const SegmentLanes* segments, size_t first, size_t end,
                           const juce::Point<float>* discs, const juce::Point<float>* discsEnd, Span* spans)
{
    __m128 lo, hi;
    spanLanes (xs, count, r, segments, first, end, discs, discsEnd, lo, hi);
    alignas (16) float los[4], his[4];
    _mm_store_ps (los, lo);
    _mm_store_ps (his, hi);

    for (int j = 0; j < count; ++j)
        spans[j] = { los[j], his[j] };
}

// Joints turning less than this keep no disc: the stretched edges stray from the true round joint by
// r (1 / cos (angle / 2) - 1), at most a few hundredths of a pixel for the widest glows.
constexpr float shallowJoint = 0.12f;

// How far (device pixels) a glow's outline may stray from its true one where it is thinned out or its
// joints are stretched (see thinOut).
constexpr float glowTolerance = 0.2f;

void buildSegments (const std::vector<juce::Point<float>>& p, float r, float jointLimit, std::vector<Segment>& segments,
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
    const auto turnLimit = std::tan (jointLimit);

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

// The rows each column of a tile was given levels in, so that the blend passes over those pixels only: a
// sloping stroke's tile is much taller than any one column's span.
struct TileRows
{
    int left = 0, clipTop = 0, rowMin = 0, rowMax = -1;

    // Per column, from the clip's top; none where top > bottom.
    alignas (16) juce::int16 top[tileColumns];
    alignas (16) juce::int16 bottom[tileColumns];

    void start (int tileLeft, juce::Rectangle<int> clip) noexcept
    {
        left = tileLeft;
        clipTop = clip.getY();
        rowMin = clip.getBottom();
        rowMax = clip.getY() - 1;
        std::fill (std::begin (top), std::end (top), std::numeric_limits<juce::int16>::max());
        std::fill (std::begin (bottom), std::end (bottom), std::numeric_limits<juce::int16>::min());
    }

    forcedinline void add (int column, int y0, int y1) noexcept
    {
        rowMin = juce::jmin (rowMin, y0);
        rowMax = juce::jmax (rowMax, y1);
        auto& t = top[column - left];
        auto& b = bottom[column - left];
        t = (juce::int16) juce::jmin ((int) t, y0 - clipTop);
        b = (juce::int16) juce::jmax ((int) b, y1 - clipTop);
    }
};

// A tile's columns holding levels in row `at` (from the clip's top), one bit each.
forcedinline int columnsAt (const juce::int16* top, const juce::int16* bottom, int at) noexcept
{
    const auto row = _mm_set1_epi16 ((short) at);
    const auto* t = reinterpret_cast<const __m128i*> (top);
    const auto* b = reinterpret_cast<const __m128i*> (bottom);
    const auto outLo = _mm_or_si128 (_mm_cmpgt_epi16 (t[0], row), _mm_cmplt_epi16 (b[0], row));
    const auto outHi = _mm_or_si128 (_mm_cmpgt_epi16 (t[1], row), _mm_cmplt_epi16 (b[1], row));
    return _mm_movemask_epi8 (_mm_packs_epi16 (outLo, outHi)) ^ 0xffff;
}

static_assert (tileColumns == 16, "columnsAt reads sixteen columns");

// The opacity a coverage level lays a colour over at, as JUCE's blend with an extra alpha takes it; a
// whole pixel's 255 becomes 256, which gives exactly the plain blend, and 0 leaves the pixel as it was.
forcedinline juce::uint16 extraFor (juce::uint32 level) noexcept { return (juce::uint16) (level + ((level + 1) >> 8)); }

// extraFor (levelOf (coverage)) in lanes: clamping before truncating gives levelOf's clamp after it.
forcedinline __m128i extrasOf (__m128 coverage) noexcept
{
    const auto scaled = _mm_add_ps (_mm_mul_ps (coverage, _mm_set1_ps (255.0f)), _mm_set1_ps (0.5f));
    const auto level = _mm_cvttps_epi32 (_mm_min_ps (_mm_max_ps (scaled, _mm_setzero_ps()), _mm_set1_ps (255.0f)));
    return _mm_add_epi32 (level, _mm_srli_epi32 (_mm_add_epi32 (level, _mm_set1_epi32 (1)), 8));
}

// Four one-sample columns' spans as rows: each covered column's first and last rows and their levels.
struct SingleColumns
{
    alignas (16) juce::int32 y0[4], y1[4], first[4], last[4];
    int covered; // one bit per column
};

// One pen's stroke over a polyline, covered column by column from left to right: each column's samples,
// spans and coverage, written as levels into a tile that is blended afterwards.
class StrokeCover
{
public:
    // With oneSample, every column takes one sample, whatever the slopes and discs (see softPen).
    void start (const std::vector<juce::Point<float>>& points, float radius, juce::Rectangle<int> clipArea, bool oneSample)
    {
        p = &points;
        r = radius;
        single = oneSample;
        clip = clipArea;
        // A glow's joints keep no disc while the stretched edges stray from the round joint by less than
        // the tolerance its outline is thinned to.
        const auto jointLimit = oneSample ? juce::jmax (shallowJoint, 2.0f * std::acos (r / (r + glowTolerance))) : shallowJoint;
        buildSegments (points, r, jointLimit, segments, discs);
        segmentLanes.resize (segments.size());

        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto& seg = segments[i];
            segmentLanes[i] = { _mm_set1_ps (seg.a),    _mm_set1_ps (seg.m),      _mm_set1_ps (seg.k),   _mm_set1_ps (seg.loFrom),
                                _mm_set1_ps (seg.loTo), _mm_set1_ps (seg.hiFrom), _mm_set1_ps (seg.hiTo) };
        }

        // Where along x each segment's edges can reach: up to it, the furthest right; from it on, the
        // furthest left. A column's samples look only at segments between, fewer than its neighbourhood holds.
        reachRight.resize (segments.size() + 1);
        reachLeft.resize (segments.size() + 1);

        for (size_t i = 0; i < segments.size(); ++i)
        {
            const auto& seg = segments[i];
            reachRight[i] = juce::jmax (i > 0 ? reachRight[i - 1] : std::numeric_limits<float>::lowest(), seg.loTo, seg.hiTo);
        }

        for (auto i = segments.size(); i-- > 0;)
        {
            const auto& seg = segments[i];
            reachLeft[i] =
                juce::jmin (i + 1 < segments.size() ? reachLeft[i + 1] : std::numeric_limits<float>::max(), seg.loFrom, seg.hiFrom);
        }

        left = juce::jmax (clip.getX(), (int) std::floor (points.front().x - r));
        right = juce::jmin (clip.getRight(), (int) std::ceil (points.back().x + r));

        if (single)
        {
            startColumnSpans();
            return;
        }

        startSweep();

        // Per row of the column: coverage of rows a sample's span crosses in part, and (as differences) the
        // number of samples covering rows whole.
        partial.assign ((size_t) clip.getHeight() + 2, 0.0f);
        runs.assign ((size_t) clip.getHeight() + 2, 0.0f);
        sweep = {};
    }

    int getLeft() const noexcept { return left; }
    int getRight() const noexcept { return right; }

    // Writes the levels of columns from..to (within getLeft()..getRight(), after those covered before) into
    // levels (one row of the tile per stride, `lanes` copies per pixel; rows from the clip's top), adding the
    // rows written to `touched`.
    template <int lanes>
    void cover (int from, int to, juce::uint16* levels, int stride, TileRows& touched)
    {
        if (single)
        {
            coverColumnSpans<lanes> (from, to, levels, stride, touched);
            return;
        }

        auto at = sweep;

        for (int column = from; column < to; column += 4)
        {
            const auto count = juce::jmin (4, to - column);
            int samples[4];
            size_t reachingFrom[4], reachingEnd[4], discFrom[4];
            auto allSingle = true;

            for (int j = 0; j < count; ++j)
            {
                samples[j] = advanceTo (at, column + j);
                reachingFrom[j] = at.firstReaching;
                reachingEnd[j] = at.endReaching;
                discFrom[j] = at.firstDisc;
                allSingle = allSingle && samples[j] == 1;
            }

            if (allSingle)
            {
                // Shallow columns take one sample each: four of them find their spans together.
                float xs[4];

                for (int j = 0; j < 4; ++j)
                    xs[j] = (float) (column + juce::jmin (j, count - 1)) + 0.5f;

                __m128 lo, hi;
                spanLanes (xs, count, r, segmentLanes.data(), reachingFrom[0], reachingEnd[count - 1], discs.data() + discFrom[0],
                           discs.data() + discs.size(), lo, hi);
                const auto rows = singleRows (lo, hi);

                for (int j = 0; j < count; ++j)
                    if ((rows.covered & (1 << j)) != 0)
                        coverSingle<lanes> (column + j, rows.y0[j], rows.y1[j], rows.first[j], rows.last[j],
                                            levels + (column + j - from) * lanes, stride, touched);
            }
            else
            {
                for (int j = 0; j < count; ++j)
                    coverSampled<lanes> (column + j, samples[j], reachingFrom[j], reachingEnd[j], discFrom[j],
                                         levels + (column + j - from) * lanes, stride, touched);
            }
        }

        sweep = at;
    }

private:
    // The spans of one-sample columns, found by passing over each segment's and disc's own columns rather
    // than each column's segments and discs: a glow reaches many segments from each column. The same sums
    // and comparisons as spanLanes, so the same spans.
    void startColumnSpans()
    {
        const auto width = (size_t) juce::jmax (0, right - left);
        columnLo.assign (width + 4, std::numeric_limits<float>::max());
        columnHi.assign (width + 4, std::numeric_limits<float>::lowest());

        // The columns whose middles may lie within from..to, kept to left..right.
        const auto columnsOf = [this] (float from, float to, int& first, int& end)
        {
            first = (int) std::floor (juce::jlimit ((float) left, (float) right, from - 0.5f));
            end = (int) std::ceil (juce::jlimit ((float) left, (float) right, to - 0.5f)) + 1;
            end = juce::jmin (end, right);
        };

        auto* lo = columnLo.data() - left;
        auto* hi = columnHi.data() - left;
        int first, end;

        for (const auto& seg : segments)
        {
            columnsOf (seg.loFrom, seg.loTo, first, end);

            for (auto c = first; c < end; ++c)
                if (const auto x = (float) c + 0.5f; x >= seg.loFrom && x <= seg.loTo)
                    lo[c] = juce::jmin (lo[c], (seg.a + seg.m * x) - seg.k);

            columnsOf (seg.hiFrom, seg.hiTo, first, end);

            for (auto c = first; c < end; ++c)
                if (const auto x = (float) c + 0.5f; x >= seg.hiFrom && x <= seg.hiTo)
                    hi[c] = juce::jmax (hi[c], (seg.a + seg.m * x) + seg.k);
        }

        const auto r2 = r * r;

        for (const auto& centre : discs)
        {
            columnsOf (centre.x - r, centre.x + r, first, end);

            for (auto c = first; c < end; ++c)
            {
                const auto x = (float) c + 0.5f;
                const auto dx = x - centre.x;
                const auto dx2 = dx * dx;

                if (centre.x - r <= x && dx2 < r2)
                {
                    const auto h = std::sqrt (r2 - dx2);
                    lo[c] = juce::jmin (lo[c], centre.y - h);
                    hi[c] = juce::jmax (hi[c], centre.y + h);
                }
            }
        }
    }

    // Levels of one-sample columns from their spans, four at a time.
    template <int lanes>
    void coverColumnSpans (int from, int to, juce::uint16* levels, int stride, TileRows& touched) const
    {
        for (int column = from; column < to; column += 4)
        {
            const auto count = juce::jmin (4, to - column);
            const auto rows =
                singleRows (_mm_loadu_ps (columnLo.data() + (column - left)), _mm_loadu_ps (columnHi.data() + (column - left)));

            for (int j = 0; j < count; ++j)
                if ((rows.covered & (1 << j)) != 0)
                    coverSingle<lanes> (column + j, rows.y0[j], rows.y1[j], rows.first[j], rows.last[j],
                                        levels + (column + j - from) * lanes, stride, touched);
        }
    }

    const std::vector<juce::Point<float>>* p = nullptr;
    float r = 0.0f;
    bool single = false;
    juce::Rectangle<int> clip;
    int left = 0, right = 0;
    std::vector<Segment> segments;
    std::vector<SegmentLanes> segmentLanes;
    std::vector<juce::Point<float>> discs;
    std::vector<float> partial, runs, reachRight, reachLeft, columnLo, columnHi;

    // Where the sweep moves on, for each of its indices (see Sweep): ascending, ending in infinity.
    std::vector<float> leaving, entering, discLeaving, discEntering;

    // From each segment on, the first whose steepness takes 2 or more samples, and 4 (none: the count).
    std::vector<size_t> steepFrom2, steepFrom4;

    void startSweep()
    {
        const auto segmentCount = segments.size();
        const auto reach = r + 1.0f;
        const auto& points = *p;
        constexpr auto never = std::numeric_limits<float>::infinity();
        leaving.resize (segmentCount);
        entering.resize (segmentCount);

        for (size_t i = 0; i + 1 < segmentCount; ++i)
        {
            leaving[i] = points[i + 1].x + reach;
            entering[i] = points[i + 1].x - reach;
        }

        leaving[segmentCount - 1] = entering[segmentCount - 1] = never;
        reachRight[segmentCount] = reachLeft[segmentCount] = never;
        discLeaving.resize (discs.size() + 1);
        discEntering.resize (discs.size() + 1);

        for (size_t i = 0; i < discs.size(); ++i)
        {
            discLeaving[i] = discs[i].x + r;
            discEntering[i] = discs[i].x - r;
        }

        discLeaving[discs.size()] = discEntering[discs.size()] = never;
        steepFrom2.resize (segmentCount + 1);
        steepFrom4.resize (segmentCount + 1);
        steepFrom2[segmentCount] = steepFrom4[segmentCount] = segmentCount;

        for (auto i = segmentCount; i-- > 0;)
        {
            const auto samples = samplesForSlope (std::abs (segments[i].m));
            steepFrom2[i] = samples >= 2 ? i : steepFrom2[i + 1];
            steepFrom4[i] = samples >= 4 ? i : steepFrom4[i + 1];
        }
    }

    // Where the column sweep stands (segments whose bands may reach the column, which set the sampling,
    // from `first` to `last`; discs from `firstDisc`; segments whose edges reach it from `firstReaching` to
    // before `endReaching`). Held in a local while covering, or the compiler writes each index back on
    // every step.
    struct Sweep
    {
        size_t first, last, firstDisc, firstReaching, endReaching;
    };

    Sweep sweep {};

    // Moves index on while its threshold lies below (or at) limit: one step without a branch, as on these
    // curves an index moves on by one a column at most, then any further.
    template <bool orAt>
    static forcedinline void stepPast (size_t& index, const float* thresholds, float limit) noexcept
    {
        const auto past = [&] { return orAt ? thresholds[index] <= limit : thresholds[index] < limit; };
        index += past() ? 1u : 0u;

        while (past())
            ++index;
    }

    // Moves the sweep on to the column and returns how many samples it takes: four where a disc reaches
    // it, else as many as the steepest segment in reach takes.
    forcedinline int advanceTo (Sweep& at, int column) const noexcept
    {
        const auto columnLeft = (float) column;
        const auto columnRight = columnLeft + 1.0f;

        stepPast<false> (at.first, leaving.data(), columnLeft);
        at.last = juce::jmax (at.last, at.first);
        stepPast<true> (at.last, entering.data(), columnRight);
        stepPast<false> (at.firstReaching, reachRight.data(), columnLeft);
        at.endReaching = juce::jmax (at.endReaching, at.firstReaching);
        stepPast<true> (at.endReaching, reachLeft.data(), columnRight);
        stepPast<false> (at.firstDisc, discLeaving.data(), columnLeft);

        if (single)
            return 1;

        const auto steep = steepFrom4[at.first] <= at.last ? 4 : (steepFrom2[at.first] <= at.last ? 2 : 1);
        return discEntering[at.firstDisc] <= columnRight ? 4 : steep;
    }

    template <int lanes>
    static forcedinline void put (juce::uint16* level, juce::uint16 extra) noexcept
    {
        for (int i = 0; i < lanes; ++i)
            level[i] = extra;
    }

    // Four one-sample columns' spans cut to the clip, as rows y0..y1 and the levels of the first (all of
    // it where y0 is y1) and the last.
    SingleColumns singleRows (__m128 lo, __m128 hi) const noexcept
    {
        SingleColumns rows;
        lo = _mm_max_ps (lo, _mm_set1_ps ((float) clip.getY()));
        hi = _mm_min_ps (hi, _mm_set1_ps ((float) clip.getBottom()));
        rows.covered = _mm_movemask_ps (_mm_cmplt_ps (lo, hi));

        // Neither is negative where covered (the clip lies within the picture): truncating floors them.
        const auto y0 = _mm_cvttps_epi32 (lo);
        const auto y1 = _mm_cvttps_epi32 (_mm_min_ps (hi, _mm_set1_ps ((float) (clip.getBottom() - 1))));
        const auto oneRow = _mm_castsi128_ps (_mm_cmplt_epi32 (y0, y1));
        const auto top = _mm_sub_ps (_mm_add_ps (_mm_cvtepi32_ps (y0), _mm_set1_ps (1.0f)), lo);
        const auto first = _mm_or_ps (_mm_and_ps (oneRow, top), _mm_andnot_ps (oneRow, _mm_sub_ps (hi, lo)));

        _mm_store_si128 (reinterpret_cast<__m128i*> (rows.y0), y0);
        _mm_store_si128 (reinterpret_cast<__m128i*> (rows.y1), y1);
        _mm_store_si128 (reinterpret_cast<__m128i*> (rows.first), extrasOf (first));
        _mm_store_si128 (reinterpret_cast<__m128i*> (rows.last), extrasOf (_mm_sub_ps (hi, _mm_cvtepi32_ps (y1))));
        return rows;
    }

    // A column of one sample: its edge rows take the part they cover, the rows between the colour whole.
    template <int lanes>
    void coverSingle (int column, int y0, int y1, int first, int last, juce::uint16* levels, int stride, TileRows& touched) const
    {
        auto* row = levels + (y0 - clip.getY()) * stride;
        touched.add (column, y0, y1);
        put<lanes> (row, (juce::uint16) first);

        if (y0 >= y1)
            return;

        for (int y = y0 + 1; y < y1; ++y)
            put<lanes> (row += stride, 256);

        put<lanes> (row + stride, (juce::uint16) last);
    }

    // Rows a sampled column touches: rowMin..rowMax (none if rowMin > rowMax), of which every sample
    // covers fullFrom..fullTo whole.
    struct ColumnRows
    {
        int rowMin, rowMax, fullFrom, fullTo;
    };

    // A column of 2 or 4 samples: the rows every sample covers take the colour whole, the others their
    // samples' coverage summed in sample order.
    template <int lanes>
    void coverSampled (int column, int samples, size_t reachingFrom, size_t reachingEnd, size_t discFrom, juce::uint16* levels, int stride,
                       TileRows& touched)
    {
        const auto scale = 1.0f / (float) samples;
        auto rows = tallySamples (column, samples, reachingFrom, reachingEnd, discFrom, scale);

        if (rows.rowMin > rows.rowMax)
            return;

        if (rows.fullFrom > rows.fullTo)
        {
            rows.fullFrom = rows.rowMax + 1;
            rows.fullTo = rows.rowMax;
        }

        touched.add (column, rows.rowMin, rows.rowMax);
        writeSampledLevels<lanes> (rows, scale, levels, stride);
    }

    // Adds each sample's span to the tables: the part of its edge rows it covers, and (as differences) the
    // rows it covers whole.
    forcedinline ColumnRows tallySamples (int column, int samples, size_t reachingFrom, size_t reachingEnd, size_t discFrom, float scale)
    {
        const auto columnLeft = (float) column;
        const auto top = (float) clip.getY();
        const auto bottom = (float) clip.getBottom();
        auto* edge = partial.data() - clip.getY();
        auto* run = runs.data() - clip.getY();
        auto rowMin = clip.getBottom(), rowMax = clip.getY() - 1;

        // Rows inside every sample's span (none if a sample misses the column) take the colour whole.
        auto fullFrom = clip.getY(), fullTo = clip.getBottom() - 1;

        float xs[4];

        for (int j = 0; j < 4; ++j)
            xs[j] = columnLeft + ((float) juce::jmin (j, samples - 1) + 0.5f) * scale;

        Span spans[4];
        spansAt (xs, samples, r, segmentLanes.data(), reachingFrom, reachingEnd, discs.data() + discFrom, discs.data() + discs.size(),
                 spans);

        for (int j = 0; j < samples; ++j)
        {
            auto [lo, hi] = spans[j];
            lo = juce::jmax (lo, top);
            hi = juce::jmin (hi, bottom);

            if (! (lo < hi))
            {
                fullTo = fullFrom - 1;
                continue;
            }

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

            fullFrom = juce::jmax (fullFrom, y0 + 1);
            fullTo = juce::jmin (fullTo, y1 - 1);
            rowMin = juce::jmin (rowMin, y0);
            rowMax = juce::jmax (rowMax, y1);
        }

        return { rowMin, rowMax, fullFrom, fullTo };
    }

    // Turns the tallied rows into levels, the whole rows at 256, and leaves the tables cleared.
    template <int lanes>
    forcedinline void writeSampledLevels (const ColumnRows& rows, float scale, juce::uint16* levels, int stride)
    {
        auto* edge = partial.data() - clip.getY();
        auto* run = runs.data() - clip.getY();
        const auto rowMax = rows.rowMax, fullFrom = rows.fullFrom, fullTo = rows.fullTo;
        auto whole = 0.0f;
        auto* level = levels + (rows.rowMin - clip.getY()) * stride;

        // Rows a sample's span covers in part: their coverage weighed. Nothing is left in the tables of the
        // rows inside the whole rows but the first's count of samples starting there.
        const auto coverPartly = [&] (int rowFrom, int rowTo)
        {
            for (int y = rowFrom; y < rowTo; ++y, level += stride)
            {
                whole += run[y];
                const auto partly = edge[y];
                run[y] = 0.0f;
                edge[y] = 0.0f;
                put<lanes> (level, extraFor (levelOf ((whole + partly) * scale)));
            }
        };

        coverPartly (rows.rowMin, fullFrom);

        if (fullFrom <= fullTo)
        {
            whole += run[fullFrom];
            run[fullFrom] = 0.0f;

            for (int y = fullFrom; y <= fullTo; ++y, level += stride)
                put<lanes> (level, 256);

            coverPartly (fullTo + 1, rowMax + 1);
        }

        run[rowMax + 1] = 0.0f;
    }
};
} // namespace

struct Scratch::Buffers
{
    StrokeCover covers[2];
    std::vector<juce::uint16> levels[2], discLevels;
    std::vector<juce::Point<float>> thinned[2], device;
    std::vector<juce::int32> discExtras;
};

namespace
{
// The buffers installed on this thread, if any; a plain pointer (a thread's own buffers, with their
// destructors, would outlive a plug-in unloaded before the host's thread ends).
thread_local Scratch::Buffers* installedScratch = nullptr;

Scratch::Buffers& scratchHere()
{
    static Scratch::Buffers unshared;
    return installedScratch != nullptr ? *installedScratch : unshared;
}

template <typename Pixel>
PenBytes penBytesFor (const juce::PixelARGB& colour)
{
    PenBytes pen {};
    Pixel pixel;
    pixel.set (colour);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (&pixel);

    for (int i = 0; i < 24; ++i)
        pen.source[i] = bytes[i % (int) sizeof (Pixel)];

    pen.alpha = colour.getAlpha();
    return pen;
}

// Blends the pens' tiles of levels (in order) over the pixels of rows rowMin..rowMax from `origin` (the
// first byte in row 0), `bytes` bytes a row (of each row only the columns top and bottom hold, if given),
// and clears the tiles.
template <int bytesPerPixel, int penCount>
void blendTile (juce::uint8* origin, int lineStride, int bytes, int rowMin, int rowMax, int clipTop, const juce::int16* top,
                const juce::int16* bottom, juce::uint16* const* tiles, const PenBytes* pens, int stride)
{
    // Eight bytes start at a pixel's byte i % bytesPerPixel: the pens' colours for each such start.
    __m128i source[(size_t) penCount][(size_t) bytesPerPixel], alpha[(size_t) penCount];

    for (int k = 0; k < penCount; ++k)
    {
        alpha[k] = _mm_set1_epi16 ((short) pens[k].alpha);

        for (int phase = 0; phase < bytesPerPixel; ++phase)
            source[k][phase] = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (pens[k].source + phase));
    }

    const auto zero = _mm_setzero_si128();
    const auto whole = bytes & ~7;

    for (int y = rowMin; y <= rowMax; ++y)
    {
        auto begin = 0, end = bytes;

        if (top != nullptr)
        {
            const auto columns = columnsAt (top, bottom, y - clipTop);

            if (columns == 0)
                continue;

            // From the eight bytes holding the first such column's to the last's end.
            begin = (lowestBit ((juce::uint32) columns) * bytesPerPixel) & ~7;
            end = juce::jmin (bytes, (highestBit ((juce::uint32) columns) + 1) * bytesPerPixel);
        }

        auto* out = origin + (size_t) y * (size_t) lineStride;
        const auto row = (y - clipTop) * stride;

        for (int i = begin; i < juce::jmin (whole, end); i += 8)
        {
            __m128i e[(size_t) penCount];
            auto any = zero;

            for (int k = 0; k < penCount; ++k)
            {
                e[k] = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (tiles[k] + row + i));
                any = _mm_or_si128 (any, e[k]);
            }

            // Within a stroke's columns nearly every group holds levels: no test, whose outcome a sloping edge
            // makes hard to foresee (a zero level leaves the bytes as they are).
            if (top == nullptr && _mm_movemask_epi8 (_mm_cmpeq_epi16 (any, zero)) == 0xffff)
                continue;

            auto d = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (out + i)), zero);

            for (int k = 0; k < penCount; ++k)
            {
                d = blendLanes<Narrow> (d, e[k], source[k][i % bytesPerPixel], alpha[k]);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (tiles[k] + row + i), zero);
            }

            _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + i), _mm_packus_epi16 (d, zero));
        }

        for (int i = juce::jmax (whole, begin); i < end; ++i)
        {
            juce::uint32 d = out[i];

            for (int k = 0; k < penCount; ++k)
            {
                d = blendByte (d, tiles[k][row + i], pens[k], i % bytesPerPixel);
                tiles[k][row + i] = 0;
            }

            out[i] = (juce::uint8) d;
        }
    }
}

template <int bytesPerPixel>
void blendTileOf (const TileBlend& t) noexcept
{
    if (t.penCount == 2)
        blendTile<bytesPerPixel, 2> (t.origin, t.lineStride, t.bytes, t.rowMin, t.rowMax, t.clipTop, t.top, t.bottom, t.tiles, t.pens,
                                     t.stride);
    else
        blendTile<bytesPerPixel, 1> (t.origin, t.lineStride, t.bytes, t.rowMin, t.rowMax, t.clipTop, t.top, t.bottom, t.tiles, t.pens,
                                     t.stride);
}

// The levels of one row of a disc's pixels x0 .. x0 + width - 1 into extras, four pixels at a time where
// the distance to the rim decides the coverage, four samples a step where the pixel is sampled (dx2: the
// squared distances across of each pixel's sample columns, `samples` per pixel; dy: those down of the
// row's sample rows). The same float operations as one pixel at a time.
void discRowLevels (int x0, int width, float cx, float r, int samples, const float* dx2, const float* dy2, float dy,
                    juce::int32* extras) noexcept
{
    if (samples == 0)
    {
        const auto rim = _mm_set1_ps (r + 0.5f);
        const auto dySquared = _mm_set1_ps (dy * dy);

        for (int i = 0; i < width; i += 4)
        {
            const auto x = _mm_cvtepi32_ps (_mm_add_epi32 (_mm_set1_epi32 (x0 + i), _mm_setr_epi32 (0, 1, 2, 3)));
            const auto dx = _mm_sub_ps (_mm_add_ps (x, _mm_set1_ps (0.5f)), _mm_set1_ps (cx));
            const auto covered = _mm_sub_ps (rim, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (dx, dx), dySquared)));
            const auto clamped = _mm_min_ps (_mm_max_ps (covered, _mm_setzero_ps()), _mm_set1_ps (1.0f));
            const auto level = _mm_cvttps_epi32 (_mm_add_ps (_mm_mul_ps (clamped, _mm_set1_ps (255.0f)), _mm_set1_ps (0.5f)));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (extras + i), level);
        }
    }
    else
    {
        const auto r2 = _mm_set1_ps (r * r);
        const auto steps = samples / 4;
        constexpr int bitsIn[16] = { 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4 };

        for (int i = 0; i < width; ++i)
        {
            int inside = 0;

            for (int sy = 0; sy < samples; ++sy)
            {
                const auto down = _mm_set1_ps (dy2[sy]);

                for (int k = 0; k < steps; ++k)
                {
                    const auto across = _mm_loadu_ps (dx2 + i * samples + 4 * k);
                    inside += bitsIn[_mm_movemask_ps (_mm_cmple_ps (_mm_add_ps (across, down), r2))];
                }
            }

            extras[i] = (juce::int32) levelOf ((float) inside / (float) (samples * samples));
        }
    }

    for (int i = 0; i < width; ++i)
        extras[i] = extraFor ((juce::uint32) extras[i]);
}

// A disc's levels worked out a row at a time, then blended as a stroke's are.
template <typename Pixel>
void discInto (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, float cx, float cy, float r, const juce::PixelARGB& colour,
               float alpha)
{
    const auto area = clip.getIntersection (juce::Rectangle<float> (cx - r, cy - r, 2.0f * r, 2.0f * r).getSmallestIntegerContainer());

    if (area.isEmpty())
        return;

    constexpr int bytesPerPixel = (int) sizeof (Pixel);

    // Left cleared by each blend: only grown here.
    auto& rowLevels = scratchHere().discLevels;
    auto& extras = scratchHere().discExtras;
    const auto bytes = area.getWidth() * bytesPerPixel;

    if (rowLevels.size() < (size_t) bytes + 8)
        rowLevels.resize ((size_t) bytes + 8, 0);

    if (extras.size() < (size_t) area.getWidth() + 4)
        extras.resize ((size_t) area.getWidth() + 4);

    auto* levels = rowLevels.data();
    const auto pen = penBytesFor<Pixel> (colour);

    // Large discs: the distance to the rim decides the coverage. Small ones (five pixels across at most)
    // are sampled, more finely when bright, where an error in coverage shows most.
    const auto samples = r >= 2.0f ? 0 : (alpha >= 0.25f ? 8 : 4);
    float offsets[8], dx2[5 * 8], dy2[8];

    for (int s = 0; s < samples; ++s)
        offsets[s] = ((float) s + 0.5f) / (float) samples;

    for (int i = 0; i < (samples > 0 ? area.getWidth() : 0); ++i)
        for (int s = 0; s < samples; ++s)
        {
            const auto dx = (float) (area.getX() + i) + offsets[s] - cx;
            dx2[i * samples + s] = dx * dx;
        }

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int s = 0; s < samples; ++s)
        {
            const auto dy = (float) y + offsets[s] - cy;
            dy2[s] = dy * dy;
        }

        discRowLevels (area.getX(), area.getWidth(), cx, r, samples, dx2, dy2, (float) y + 0.5f - cy, extras.data());

        for (int i = 0; i < area.getWidth(); ++i)
            for (int c = 0; c < bytesPerPixel; ++c)
                levels[i * bytesPerPixel + c] = (juce::uint16) extras[(size_t) i];

        blendTile<bytesPerPixel, 1> (data.getPixelPointer (area.getX(), 0), data.lineStride, bytes, y, y, y, nullptr, nullptr, &levels,
                                     &pen, bytes);
    }
}

// The polyline in device pixels; false if a point is not finite or does not lie right of the one before.
bool toDevice (const juce::AffineTransform& transform, const juce::Point<float>* points, int count, std::vector<juce::Point<float>>& device)
{
    device.clear();

    for (int i = 0; i < count; ++i)
    {
        auto p = points[i];
        transform.transformPoint (p.x, p.y);

        if (! std::isfinite (p.x) || ! std::isfinite (p.y) || (! device.empty() && ! (p.x > device.back().x)))
            return false;

        device.push_back (p);
    }

    return true;
}

// The pens that draw something (`used` of them, in order), each with its cover, tile and colour bytes, and
// the columns they reach together.
struct StrokePens
{
    StrokeCover* covers = nullptr;
    PenBytes bytes[2];
    juce::uint16* tiles[2];
    int used = 0, left = 0, right = 0;
    TileRows touched;
};

// Wide faint pens (glows) take one sample per column: their sampled columns around joints and steep
// flanks cost most of a ribbon. One sample misjudges an edge pixel's coverage by up to a half (more only
// where the curve turns within the column), which at this opacity moves a channel by 20 levels at most
// (38 at worst). Thin or brighter pens (the cores) stay sampled.
bool softPen (const Pen& pen) noexcept { return exactStrokes == 0 && pen.width >= 3.0f && pen.colour.getFloatAlpha() <= 0.15f; }

// The polyline without the points that lie within `tolerance` (device pixels) of the chord joining the
// points kept either side of them: a glow's outline moves by no more than that, over fewer segments.
void thinOut (const std::vector<juce::Point<float>>& in, float tolerance, std::vector<juce::Point<float>>& out)
{
    out.clear();
    out.push_back (in.front());
    size_t anchor = 0;

    for (size_t end = 2; end < in.size(); ++end)
    {
        const auto a = in[anchor];
        const auto dx = in[end].x - a.x, dy = in[end].y - a.y;
        const auto reach = tolerance * std::sqrt (dx * dx + dy * dy);
        auto fits = true;

        for (auto i = anchor + 1; i < end && fits; ++i)
            fits = std::abs ((in[i].x - a.x) * dy - (in[i].y - a.y) * dx) <= reach;

        if (! fits)
        {
            anchor = end - 1;
            out.push_back (in[anchor]);
        }
    }

    out.push_back (in.back());
}

// Starts a cover per pen over the device polyline; pens too thin to draw are left out.
void startPens (StrokePens& stroke, const std::vector<juce::Point<float>>& device, const Pen* pens, int penCount, juce::Rectangle<int> clip,
                float scale, juce::Image::PixelFormat format, int stride)
{
    auto& buffers = scratchHere();
    auto* covers = buffers.covers;
    auto* levels = buffers.levels;
    auto* thinned = buffers.thinned;
    auto used = 0, left = clip.getRight(), right = clip.getX();

    for (int k = 0; k < penCount; ++k)
    {
        const auto r = 0.5f * pens[k].width * scale;

        if (! (r > 0.0f))
            continue;

        const auto soft = softPen (pens[k]);

        if (soft)
            thinOut (device, glowTolerance, thinned[used]);

        covers[used].start (soft ? thinned[used] : device, r, clip, soft);
        left = juce::jmin (left, covers[used].getLeft());
        right = juce::jmax (right, covers[used].getRight());
        // Tiles are left cleared after each blend: only grown here.
        if (levels[used].size() < (size_t) (clip.getHeight() * stride))
            levels[used].resize ((size_t) (clip.getHeight() * stride), 0);

        stroke.tiles[used] = levels[used].data();
        const auto argb = pens[k].colour.getPixelARGB();
        stroke.bytes[used] = format == juce::Image::RGB ? penBytesFor<juce::PixelRGB> (argb) : penBytesFor<juce::PixelARGB> (argb);
        ++used;
    }

    stroke.covers = covers;
    stroke.used = used;
    stroke.left = left;
    stroke.right = right;
}

// Covers the pens' columns a tile at a time and blends each tile's rows they reached.
void coverAndBlend (const juce::Image::BitmapData& data, StrokePens& stroke, juce::Rectangle<int> clip, int bytesPerPixel, int stride)
{
    auto* covers = stroke.covers;
    auto* tiles = stroke.tiles;
    const auto used = stroke.used, left = stroke.left, right = stroke.right;
    const auto blend = avx2BlendAvailable() ? &blendTileAvx2 : &blendTileSse2;

    for (int from = left; from < right; from += tileColumns)
    {
        const auto to = juce::jmin (right, from + tileColumns);
        auto& touched = stroke.touched;
        touched.start (from, clip);

        for (int k = 0; k < used; ++k)
        {
            const auto start = juce::jmax (from, covers[k].getLeft());
            const auto end = juce::jmin (to, covers[k].getRight());

            if (start >= end)
                continue;

            auto* tile = tiles[k] + (start - from) * bytesPerPixel;

            if (bytesPerPixel == 3)
                covers[k].cover<3> (start, end, tile, stride, touched);
            else
                covers[k].cover<4> (start, end, tile, stride, touched);
        }

        if (touched.rowMin > touched.rowMax)
            continue;

        blend ({ data.getPixelPointer (from, 0), data.lineStride, bytesPerPixel, (to - from) * bytesPerPixel, touched.rowMin,
                 touched.rowMax, touched.clipTop, touched.top, touched.bottom, tiles, stride, stroke.bytes, used });
    }
}
} // namespace

void blendTileSse2 (const TileBlend& tile) noexcept
{
    if (tile.bytesPerPixel == 3)
        blendTileOf<3> (tile);
    else
        blendTileOf<4> (tile);
}

struct Target
{
    // The picture being made for g under the innermost ScopedClip, if any.
    static const StillLayer::Canvas* find (const juce::Graphics& g, juce::Rectangle<int>& deviceClip)
    {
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

        if (outer != nullptr && outer->active && &outer->context == &g)
            deviceClip = deviceClip.getIntersection (outer->deviceClip);

        active = true;
    }

    currentClip = this;
}

ScopedClip::~ScopedClip() { currentClip = outer; }

Scratch::Scratch() : buffers (std::make_unique<Buffers>()) {}
Scratch::~Scratch() = default;

ScopedScratch::ScopedScratch (Scratch& scratch) noexcept : outer (std::exchange (installedScratch, scratch.buffers.get())) {}
ScopedScratch::~ScopedScratch() { installedScratch = outer; }

ScopedExactStrokes::ScopedExactStrokes() noexcept { ++exactStrokes; }
ScopedExactStrokes::~ScopedExactStrokes() { --exactStrokes; }

bool strokeAcross (juce::Graphics& g, const juce::Point<float>* points, int count, const Pen* pens, int penCount)
{
    juce::Rectangle<int> clip;
    const auto* canvas = Target::find (g, clip);

    if (canvas == nullptr || count < 2 || penCount < 1 || penCount > 2)
        return false;

    auto& device = scratchHere().device;

    if (! toDevice (canvas->transform, points, count, device))
        return false;

    const auto format = canvas->image.getFormat();

    // A tile's rows are counted in 16 bits.
    if ((format != juce::Image::RGB && format != juce::Image::ARGB) || clip.getHeight() >= std::numeric_limits<juce::int16>::max())
        return false;

    if (clip.isEmpty())
        return true;

    // Pens drawn in order, pixel by pixel, as separate strokes would: each pixel's blends are the same.
    const auto scale = std::sqrt (std::abs (canvas->transform.getDeterminant()));
    const auto bytesPerPixel = format == juce::Image::RGB ? 3 : 4;
    const auto stride = tileColumns * bytesPerPixel + 8;
    StrokePens stroke;
    startPens (stroke, device, pens, penCount, clip, scale, format, stride);

    if (stroke.used == 0)
        return true;

    const juce::Image::BitmapData data (canvas->image, juce::Image::BitmapData::readWrite);
    coverAndBlend (data, stroke, clip, bytesPerPixel, stride);
    return true;
}

bool strokeAcross (juce::Graphics& g, const juce::Point<float>* points, int count, float width, juce::Colour colour)
{
    const Pen pen { width, colour };
    return strokeAcross (g, points, count, &pen, 1);
}

bool fade (juce::Graphics& g, const juce::Image& from, const juce::Image& to, juce::Rectangle<float> area, float amount)
{
    juce::Rectangle<int> clip;
    const auto* canvas = Target::find (g, clip);

    // Opaque pictures in the canvas's own format: every byte faded alike (an opaque alpha stays opaque).
    const auto format = canvas != nullptr ? canvas->image.getFormat() : juce::Image::UnknownFormat;

    if ((format != juce::Image::RGB && format != juce::Image::ARGB) || from.getFormat() != format || to.getFormat() != format
        || from.getBounds() != to.getBounds())
        return false;

    // Where StillLayer places a picture of the area: its device rectangle out to whole pixels.
    const auto device = area.transformedBy (canvas->transform);
    const auto left = (int) std::floor (device.getX());
    const auto top = (int) std::floor (device.getY());
    const juce::Rectangle<int> placed (left, top, (int) std::ceil (device.getRight()) - left, (int) std::ceil (device.getBottom()) - top);

    if (placed.getWidth() != from.getWidth() || placed.getHeight() != from.getHeight())
        return false;

    const auto pixels = clip.getIntersection (placed);

    if (pixels.isEmpty())
        return true;

    // As JUCE lays an opaque picture over at an opacity: the source scaled by alpha + 1, the destination by
    // what is left of 256.
    const auto alpha = (juce::uint32) juce::Colours::black.withAlpha (juce::jlimit (0.0f, 1.0f, amount)).getAlpha();
    const auto extra = alpha + 1;
    const auto rest = 256u - ((255u * extra) >> 8);

    const juce::Image::BitmapData out (canvas->image, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData a (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (to, juce::Image::BitmapData::readOnly);

    const auto bytes = pixels.getWidth() * out.pixelStride;

    for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
    {
        auto* o = out.getPixelPointer (pixels.getX(), y);
        const auto* p = a.getPixelPointer (pixels.getX() - left, y - top);
        const auto* q = b.getPixelPointer (pixels.getX() - left, y - top);

        softwaretarget::fadeBytes (o, p, q, bytes, extra, rest);
    }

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
