#include "editor/render/StrokeStamps.h"

#include "editor/render/EdgeTableFill.h"
#include "editor/render/StillLayer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halvane::editor::stamps
{
namespace
{
// A stroke's coverage as JUCE's renderer would fill it: its edge table in device pixels, whose origin
// lies at `offset` from the whole pixel the stroke's first point falls in. (Made with an origin of its
// own, as a table with negative coordinates iterates its left edges a pixel off.)
struct Outline
{
    juce::Path path;
    juce::Rectangle<int> bounds;
    juce::AffineTransform toBounds;
};

// What the colour filler does to each pixel of a table, as a factor on the colour's channels: a partly
// covered pixel blends the colour at its level (channels times level, shifted down), a run at level l
// multiplies the colour's alpha first (channels times l + 1, shifted down), a full pixel or run blends it
// whole (times 256). 0 leaves the pixel alone. The table visits each pixel once, so one factor a pixel.
class Scales
{
public:
    explicit Scales (const juce::EdgeTable& table)
        : width (table.getMaximumBounds().getWidth()), height (table.getMaximumBounds().getHeight()), stride (width + 4),
          factors ((size_t) (stride * height), 0)
    {
        table.iterate (*this);
    }

    void setEdgeTableYPos (int y) noexcept
    {
        rowIndex = y;
        row = factors.data() + y * stride;
    }

    void handleEdgeTablePixel (int x, int level) noexcept { set (x, 1, (std::uint16_t) level); }
    void handleEdgeTablePixelFull (int x) noexcept { set (x, 1, 256); }
    void handleEdgeTableLine (int x, int count, int level) noexcept { set (x, count, (std::uint16_t) (level + 1)); }
    void handleEdgeTableLineFull (int x, int count) noexcept { set (x, count, 256); }

    // Rows run on in four 0s, so four factors can be read from any pixel of them.
    const std::uint16_t* rowAt (int y) const noexcept { return factors.data() + y * stride; }

    // The covered stretches of each row. They lie at least eight pixels apart, so a stamp may write
    // whole fours past a stretch's end (leaving those pixels as they were) without reaching the next.
    struct Span
    {
        int y, begin, end;
    };

    const std::vector<Span>& spans() const noexcept { return covered; }

    const int width, height, stride;

private:
    // The table calls in rising x along each row.
    void set (int x, int count, std::uint16_t factor) noexcept
    {
        std::fill_n (row + x, count, factor);

        if (! covered.empty() && covered.back().y == rowIndex && x - covered.back().end < 8)
            covered.back().end = x + count;
        else
            covered.push_back ({ rowIndex, x, x + count });
    }

    std::vector<std::uint16_t> factors;
    std::vector<Span> covered;
    std::uint16_t* row = nullptr;
    int rowIndex = 0;
};

struct Mask
{
    // Made in place in the store: an edge table is copied, not moved.
    explicit Mask (const Outline& outline)
        : table (outline.bounds.withZeroOrigin(), outline.path, outline.toBounds), scales (table), offset (outline.bounds.getPosition())
    {}

    juce::EdgeTable table;
    Scales scales;
    juce::Point<int> offset;
};

// Four target pixels blended with the colour scaled by each pixel's factor: PixelARGB::blend (colour, k)
// for each, in 16-bit lanes (the same arithmetic, so the same pixels).
inline __m128i blendScaled (__m128i colourPair, __m128i target, const std::uint16_t* factors) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto full = _mm_set1_epi16 (0x100);
    const auto k = _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (factors));
    const auto pairs = _mm_unpacklo_epi16 (k, k);
    const auto scaledLow = _mm_srli_epi16 (_mm_mullo_epi16 (colourPair, _mm_unpacklo_epi32 (pairs, pairs)), 8);
    const auto scaledHigh = _mm_srli_epi16 (_mm_mullo_epi16 (colourPair, _mm_unpackhi_epi32 (pairs, pairs)), 8);
    const auto alphas = [&] (__m128i scaled)
    { return _mm_sub_epi16 (full, _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (scaled, 0xff), 0xff)); };
    const auto low = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (target, zero), alphas (scaledLow)), 8);
    const auto high = _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (target, zero), alphas (scaledHigh)), 8);
    return _mm_packus_epi16 (_mm_add_epi16 (scaledLow, low), _mm_add_epi16 (scaledHigh, high));
}

// The mask's factors laid over an ARGB image with its top-left at `origin`, cut to the image.
void stampScales (const juce::Image::BitmapData& target, const Scales& scales, juce::Point<int> origin, juce::PixelARGB colour)
{
    const auto firstX = juce::jmax (0, -origin.x), endX = target.width - origin.x;
    const auto firstY = juce::jmax (0, -origin.y), endY = target.height - origin.y;
    const auto colourPair = _mm_unpacklo_epi8 (_mm_set1_epi32 ((int) colour.getNativeARGB()), _mm_setzero_si128());

    for (const auto& span : scales.spans())
    {
        if (span.y < firstY || span.y >= endY)
            continue;

        const auto* factors = scales.rowAt (span.y);
        const auto end = juce::jmin (span.end, endX);
        auto x = juce::jmax (span.begin, firstX);
        auto* line = target.getLinePointer (origin.y + span.y) + (origin.x + x) * 4;

        for (; x < end; x += 4, line += 16)
        {
            if (const auto count = endX - x; count < 4)
            {
                const auto pixels = softwaretarget::loadPixels<juce::PixelARGB> (line, count);
                softwaretarget::storePixels<juce::PixelARGB> (line, blendScaled (colourPair, pixels, factors + x), count);
                break;
            }

            auto* four = reinterpret_cast<__m128i*> (line);
            _mm_storeu_si128 (four, blendScaled (colourPair, _mm_loadu_si128 (four), factors + x));
        }
    }
}

// Bounded: a few hundred masks serve every knob and orb of a window at one scale.
constexpr size_t maximumMasks = 4096;

std::unordered_map<std::uint64_t, Mask>& masks()
{
    static std::unordered_map<std::uint64_t, Mask> kept;
    return kept;
}

// The geometry in device pixels relative to `anchor`, to 1/1024 of a pixel: strokes that differ by whole
// pixels share a key.
std::uint64_t keyFor (const juce::Path& path, const juce::AffineTransform& toPixels, float thickness, juce::Point<int> anchor)
{
    StillKey key;
    key.add (toPixels.mat00).add (toPixels.mat11).add (thickness);

    const auto addPoint = [&] (float x, float y)
    {
        toPixels.transformPoint (x, y);
        key.add ((int) std::lround ((x - (float) anchor.x) * 1024.0f)).add ((int) std::lround ((y - (float) anchor.y) * 1024.0f));
    };

    for (juce::Path::Iterator it (path); it.next();)
    {
        key.add ((int) it.elementType);

        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            addPoint (it.x1, it.y1);
        else if (it.elementType == juce::Path::Iterator::quadraticTo)
            addPoint (it.x1, it.y1), addPoint (it.x2, it.y2);
        else if (it.elementType == juce::Path::Iterator::cubicTo)
            addPoint (it.x1, it.y1), addPoint (it.x2, it.y2), addPoint (it.x3, it.y3);
    }

    return key.get();
}

Outline outlineOf (const juce::Path& path, const juce::AffineTransform& toPixels, float thickness, juce::Point<int> anchor)
{
    // As Graphics::strokePath does: the outline in the path's own units, its curves as fine as the
    // device scale asks, then rasterised through the transform.
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, path, {}, std::sqrt (std::abs (toPixels.getDeterminant())));

    const auto relative = toPixels.translated ((float) -anchor.x, (float) -anchor.y);
    const auto bounds = outline.getBoundsTransformed (relative).getSmallestIntegerContainer().expanded (1);
    const auto local = relative.translated ((float) -bounds.getX(), (float) -bounds.getY());
    return { std::move (outline), bounds, local };
}

} // namespace

void strokeInto (juce::Image& picture, const juce::AffineTransform& toPixels, const juce::Path& path, float thickness, juce::Colour colour)
{
    if (path.isEmpty())
        return;

    juce::Path::Iterator first (path);
    first.next();
    auto startX = first.x1, startY = first.y1;
    toPixels.transformPoint (startX, startY);
    const juce::Point<int> anchor ((int) std::floor (startX), (int) std::floor (startY));
    const auto key = keyFor (path, toPixels, thickness, anchor);

    auto& kept = masks();
    auto found = kept.find (key);

    if (found == kept.end())
    {
        if (kept.size() >= maximumMasks)
            kept.clear();

        found = kept.emplace (key, outlineOf (path, toPixels, thickness, anchor)).first;
    }

    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
    const auto& mask = found->second;
    const auto origin = anchor + mask.offset;

    const auto pixel = colour.getPixelARGB();

    if (target.pixelFormat == juce::Image::ARGB && target.pixelStride == 4)
        return stampScales (target, mask.scales, origin, pixel);

    edgefill::fill<edgefill::Paint::colour> (
        target, mask.table, [pixel] (int) { return pixel; }, origin);
}

int keptMasks() { return (int) masks().size(); }

void forgetMasks() { masks().clear(); }
} // namespace halvane::editor::stamps
