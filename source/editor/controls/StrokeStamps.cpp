#include "editor/controls/StrokeStamps.h"

#include "editor/controls/EdgeTableFill.h"
#include "editor/look/StillLayer.h"

#include <cmath>
#include <unordered_map>
#include <utility>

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

struct Mask
{
    // Made in place in the store: an edge table is copied, not moved.
    explicit Mask (const Outline& outline)
        : table (outline.bounds.withZeroOrigin(), outline.path, outline.toBounds), offset (outline.bounds.getPosition())
    {}

    juce::EdgeTable table;
    juce::Point<int> offset;
};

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
    edgefill::fill<edgefill::Paint::colour> (
        target, mask.table, [pixel] (int) { return pixel; }, origin);
}

int keptMasks() { return (int) masks().size(); }

void forgetMasks() { masks().clear(); }
} // namespace halvane::editor::stamps
