#include "editor/render/RadialFill.h"

#include "editor/render/RadialGradientIndex.h"
#include "editor/render/SoftwareTarget.h"
#include "editor/render/SoftwareTargetWide.h"
#include "editor/render/StillLayer.h"
#include "editor/render/PanelFill.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace halvane::editor::xpage::radialfill
{
namespace
{
using RadialIndex = edgefill::RadialGradientIndex;

// The row set by setY, for the eight-at-a-time blend.
softwaretarget::RadialRow rowOf (const RadialIndex& i) noexcept
{
    return { i.transformed, i.gx1, i.dy, i.tM00, i.lineYM01, i.tM10, i.lineYM11, i.maxDist, i.invScale, i.entries };
}

// The entry grows with the squared distance, never shrinks: starts[k] is the least distance given entry k
// or more, found once per entry by stepping from its estimate through neighbouring doubles, so that a pixel
// finds its entry by comparing its distance with the starts next to its neighbour's, without a root.
struct EntryStarts
{
    explicit EntryStarts (const RadialIndex& index) : starts ((size_t) index.entries + 2)
    {
        const auto infinity = std::numeric_limits<double>::infinity();
        starts.front() = -infinity;
        starts.back() = infinity;

        for (int k = 1; k <= index.entries; ++k)
        {
            auto d = juce::jmax (0.0, ((double) k - 0.5) / index.invScale);
            d *= d;
            auto steps = 0;

            while (index.entryFor (d) >= k && d > 0.0 && steps++ < 256)
                d = std::nextafter (d, -infinity);

            while (index.entryFor (d) < k && d < index.maxDist && steps++ < 512)
                d = std::nextafter (d, infinity);

            if (steps >= 512 || index.entryFor (d) < k || (d > 0.0 && index.entryFor (std::nextafter (d, -infinity)) >= k))
                valid = false;

            starts[(size_t) k] = juce::jmax (d, starts[(size_t) k - 1]);
        }
    }

    std::vector<double> starts;
    bool valid = true;
};

template <typename DestPixel>
void blendRows (const juce::Image::BitmapData& dest, juce::Rectangle<int> area, RadialIndex& index, const EntryStarts& found,
                const juce::PixelARGB* table)
{
    static_assert (sizeof (juce::PixelARGB) == sizeof (std::uint32_t));
    const auto* starts = found.starts.data();
    const auto last = index.entries;
    const auto wide = std::is_same_v<DestPixel, juce::PixelARGB> && area.getWidth() >= 8 && softwaretarget::wideBlends();

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        index.setY (y);
        auto left = area.getX();
        auto width = area.getWidth();
        auto* line = dest.getPixelPointer (left, y);

        if (wide)
        {
            const auto done = softwaretarget::blendRadialRowWide (line, left, width, rowOf (index), table);
            left += done;
            width -= done;
            line += done * (int) sizeof (DestPixel);

            if (width == 0)
                continue;
        }

        auto k = index.entryFor (index.distanceAt (left));

        // Each pixel's entry, walked on from its left neighbour's; four at a time into JUCE's blend.
        const auto entryAt = [&] (int x) noexcept
        {
            const auto d = index.distanceAt (x);

            while (k < last && d >= starts[k + 1])
                ++k;

            while (k > 0 && d < starts[k])
                --k;

            return (int) table[d >= index.maxDist ? last : k].getNativeARGB();
        };

        softwaretarget::blendRowOverFrom<DestPixel> (line, width, {},
                                                     [&] (int i) noexcept
                                                     {
                                                         const auto x = left + i;
                                                         const auto e0 = entryAt (x);
                                                         const auto e1 = i + 1 < width ? entryAt (x + 1) : 0;
                                                         const auto e2 = i + 2 < width ? entryAt (x + 2) : 0;
                                                         const auto e3 = i + 3 < width ? entryAt (x + 3) : 0;
                                                         return _mm_set_epi32 (e3, e2, e1, e0);
                                                     });
    }
}

// The software renderer's state while its target can be written straight: a clip of rectangles over an
// ARGB or RGB image. Looked up afresh after each save and restore: restoring replaces it.
const softwaretarget::Access::State* writableState (juce::Graphics& g)
{
    const auto* state = softwaretarget::Access::stateOf (g);

    return state != nullptr && softwaretarget::Access::clipRectangles (*state) != nullptr && state->image.isValid()
                   && (state->image.getFormat() == juce::Image::ARGB || state->image.getFormat() == juce::Image::RGB)
               ? state
               : nullptr;
}

void fillPlainly (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const juce::ColourGradient& gradient)
{
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (shape, corner);
}

// The gradient as the renderer sets up its fill: its table, and where each pixel falls in it.
struct DeviceGradient
{
    DeviceGradient (const juce::ColourGradient& gradient, const juce::AffineTransform& device)
        : index (edgefill::radialIndexFor (gradient, device, table)), starts (index)
    {}

    juce::HeapBlock<juce::PixelARGB> table;
    RadialIndex index;
    EntryStarts starts;
};

// The covered middle, blended straight into the target inside its clip.
void blendCovered (const softwaretarget::Access::State& state, const juce::AffineTransform& device, const juce::RectangleList<int>& covered,
                   DeviceGradient& fill)
{
    auto image = state.image;
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::readWrite);
    const auto& clipRects = *softwaretarget::Access::clipRectangles (state);

    for (const auto& r : covered)
    {
        // The device pixels excluding r took from the rim's clip.
        const auto d = r.toFloat().transformedBy (device);
        const auto whole = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (d.getX()), (int) std::ceil (d.getY()),
                                                                     (int) std::floor (d.getRight()), (int) std::floor (d.getBottom()));

        for (const auto& c : clipRects)
        {
            const auto part = whole.getIntersection (c).getIntersection ({ dest.width, dest.height });

            if (part.isEmpty())
                continue;

            if (image.getFormat() == juce::Image::ARGB)
                blendRows<juce::PixelARGB> (dest, part, fill.index, fill.starts, fill.table);
            else
                blendRows<juce::PixelRGB> (dest, part, fill.index, fill.starts, fill.table);
        }
    }
}

// The shape filled plainly by JUCE but for `covered` (whole units of g's coordinates it covers completely),
// whose pixels are written here with the same table entries and blend.
template <typename Covered, typename Plain>
void fillShape (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::ColourGradient& gradient, Covered&& coveredPart,
                Plain&& plain)
{
    const auto device = StillLayer::isBypassed() ? std::nullopt : StillLayer::deviceTransformOf (g);

    if (! gradient.isRadial || ! device || writableState (g) == nullptr)
        return plain();

    DeviceGradient fill (gradient, *device);

    if (! fill.starts.valid)
        return plain();

    // Where a shape runs past the right of the clip's bounds, JUCE covers their last column a level short:
    // it is left to the rim.
    const auto lastColumn = g.getClipBounds().getRight() - 1;
    juce::RectangleList<int> covered;

    for (auto r : coveredPart())
    {
        r.setRight (juce::jmin (r.getRight(), lastColumn));

        if (! r.isEmpty())
            covered.addWithoutMerging (r);
    }

    {
        // JUCE draws the rim; the covered middle is written below.
        const juce::Graphics::ScopedSaveState saved (g);

        for (const auto& r : covered)
            g.excludeClipRegion (r);

        if (g.clipRegionIntersects (bounds.getSmallestIntegerContainer().expanded (1)))
            plain();
    }

    if (const auto* state = writableState (g))
        blendCovered (*state, *device, covered, fill);
}

// Bands of whole units inside the largest circle the ellipse holds, kept a few units clear of its edge: JUCE
// flattens the curves into lines up to 0.6 pixels inside them, and a pixel the edge only touches is not
// covered completely.
juce::RectangleList<int> coveredByEllipse (juce::Rectangle<float> area)
{
    constexpr float margin = 3.0f;
    constexpr int bands = 16;
    const auto centre = area.getCentre();
    const auto radius = 0.5f * juce::jmin (area.getWidth(), area.getHeight()) - margin;
    juce::RectangleList<int> covered;

    if (! (radius > 1.0f))
        return covered;

    const auto top = (int) std::ceil (centre.y - radius);
    const auto bottom = (int) std::floor (centre.y + radius);

    for (int i = 0; i < bands; ++i)
    {
        const auto y1 = top + (bottom - top) * i / bands;
        const auto y2 = top + (bottom - top) * (i + 1) / bands;
        const auto dy = juce::jmax (std::abs ((float) y1 - centre.y), std::abs ((float) y2 - centre.y));

        if (y2 <= y1 || dy >= radius)
            continue;

        const auto half = std::sqrt (radius * radius - dy * dy);
        const auto x1 = (int) std::ceil (centre.x - half);
        const auto x2 = (int) std::floor (centre.x + half);

        if (x2 > x1)
            covered.addWithoutMerging (juce::Rectangle<int>::leftTopRightBottom (x1, y1, x2, y2));
    }

    return covered;
}
} // namespace

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const juce::ColourGradient& gradient)
{
    const auto covered = [&] { return panelfill::fullyCovered ({ shape, corner, juce::Colours::transparentBlack, 0.0f, gradient }); };
    fillShape (g, shape, gradient, covered, [&] { fillPlainly (g, shape, corner, gradient); });
}

void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient)
{
    const auto plain = [&]
    {
        g.setGradientFill (gradient);
        g.fillEllipse (area);
    };

    const auto covered = [&] { return coveredByEllipse (area); };
    fillShape (g, area, gradient, covered, plain);
}
} // namespace halvane::editor::xpage::radialfill
