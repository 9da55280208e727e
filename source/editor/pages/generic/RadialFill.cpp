#include "editor/pages/generic/RadialFill.h"

#include "editor/look/SoftwareTarget.h"
#include "editor/look/StillLayer.h"
#include "editor/pages/PanelFill.h"

#include <cmath>
#include <limits>
#include <vector>

namespace halvane::editor::xpage::radialfill
{
namespace
{
// Where each pixel falls in the gradient's table, as JUCE's software renderer finds it: its plain
// iterator when the gradient's transform only moves, its transformed one otherwise.
struct RadialIndex
{
    RadialIndex (const juce::ColourGradient& gradient, const juce::AffineTransform& transform, int numEntries, bool moveOnly)
        : entries (numEntries), transformed (! moveOnly), gx1 (gradient.point1.x), gy1 (gradient.point1.y)
    {
        const auto diff = gradient.point1 - gradient.point2;
        maxDist = diff.x * diff.x + diff.y * diff.y;
        invScale = entries / std::sqrt (maxDist);

        if (transformed)
        {
            inverse = transform.inverted();
            tM10 = inverse.mat10;
            tM00 = inverse.mat00;
        }
    }

    void setY (int y) noexcept
    {
        if (transformed)
        {
            const auto floatY = (float) y;
            lineYM01 = inverse.mat01 * floatY + inverse.mat02 - gx1;
            lineYM11 = inverse.mat11 * floatY + inverse.mat12 - gy1;
        }
        else
        {
            dy = y - gy1;
            dy *= dy;
        }
    }

    // The squared distance JUCE takes the pixel's entry from, and that entry.
    double distanceAt (int px) const noexcept
    {
        if (transformed)
        {
            double x = px;
            const auto y = tM10 * x + lineYM11;
            x = tM00 * x + lineYM01;
            x *= x;
            x += y * y;
            return x;
        }

        auto x = px - gx1;
        x *= x;
        x += dy;
        return x;
    }

    int entryFor (double distance) const noexcept
    {
        return distance >= maxDist ? entries : juce::jmin (entries, juce::roundToInt (std::sqrt (distance) * invScale));
    }

    const int entries;
    const bool transformed;
    const double gx1, gy1;
    double maxDist = 0.0, invScale = 0.0, dy = 0.0;
    juce::AffineTransform inverse;
    double tM10 = 0.0, tM00 = 0.0, lineYM01 = 0.0, lineYM11 = 0.0;
};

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
    const auto* starts = found.starts.data();
    const auto last = index.entries;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        index.setY (y);
        auto* pixel = reinterpret_cast<DestPixel*> (dest.getPixelPointer (area.getX(), y));
        auto k = index.entryFor (index.distanceAt (area.getX()));

        for (int x = area.getX(); x < area.getRight(); ++x, ++pixel)
        {
            const auto d = index.distanceAt (x);

            while (k < last && d >= starts[k + 1])
                ++k;

            while (k > 0 && d < starts[k])
                --k;

            pixel->blend (table[d >= index.maxDist ? last : k]);
        }
    }
}
} // namespace

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const juce::ColourGradient& gradient)
{
    const auto plain = [&]
    {
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (shape, corner);
    };

    // The renderer's state is looked up afresh after each save and restore: restoring replaces it.
    const auto reachable = [&g]
    {
        const auto* state = softwaretarget::Access::stateOf (g);

        return state != nullptr && softwaretarget::Access::clipRectangles (*state) != nullptr && state->image.isValid()
                       && (state->image.getFormat() == juce::Image::ARGB || state->image.getFormat() == juce::Image::RGB)
                   ? state
                   : nullptr;
    };

    const auto device = StillLayer::isBypassed() ? std::nullopt : StillLayer::deviceTransformOf (g);

    if (! gradient.isRadial || ! device || reachable() == nullptr)
        return plain();

    // As the renderer sets up a gradient fill: at the fill's opacity (whole), half a pixel up and left.
    auto g2 = gradient;
    g2.multiplyOpacity (1.0f);
    auto t = device->translated (-0.5f, -0.5f);
    const auto moveOnly = t.isOnlyTranslation();

    if (moveOnly)
    {
        g2.point1.applyTransform (t);
        g2.point2.applyTransform (t);
        t = {};
    }

    juce::HeapBlock<juce::PixelARGB> table;
    const auto entries = g2.createLookupTable (t, table);
    RadialIndex index (g2, t, entries - 1, moveOnly); // the renderer's filler keeps the last entry as the end
    const EntryStarts starts (index);

    if (! starts.valid)
        return plain();

    const auto covered = panelfill::fullyCovered ({ shape, corner, juce::Colours::transparentBlack, 0.0f, gradient });

    {
        // JUCE draws the rim; the covered middle is written below.
        const juce::Graphics::ScopedSaveState saved (g);

        for (const auto& r : covered)
            g.excludeClipRegion (r);

        if (g.clipRegionIntersects (shape.getSmallestIntegerContainer().expanded (1)))
            plain();
    }

    const auto* state = reachable();

    if (state == nullptr)
        return;

    auto image = state->image;
    const juce::Image::BitmapData dest (image, juce::Image::BitmapData::readWrite);
    const auto& clipRects = *softwaretarget::Access::clipRectangles (*state);

    for (const auto& r : covered)
    {
        // The device pixels excluding r took from the rim's clip.
        const auto d = r.toFloat().transformedBy (*device);
        const auto whole = juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (d.getX()), (int) std::ceil (d.getY()),
                                                                     (int) std::floor (d.getRight()), (int) std::floor (d.getBottom()));

        for (const auto& c : clipRects)
        {
            const auto part = whole.getIntersection (c).getIntersection ({ dest.width, dest.height });

            if (part.isEmpty())
                continue;

            if (image.getFormat() == juce::Image::ARGB)
                blendRows<juce::PixelARGB> (dest, part, index, starts, table);
            else
                blendRows<juce::PixelRGB> (dest, part, index, starts, table);
        }
    }
}
} // namespace halvane::editor::xpage::radialfill
