#include "editor/controls/StrokeStamps.h"

#include "editor/look/StillLayer.h"

#include <cmath>
#include <unordered_map>

namespace halvane::editor::stamps
{
namespace
{
// A stroke's coverage: level 0..255 per pixel, as JUCE's edge table gives it. Its pixel (0, 0) lies at
// `offset` from the whole device pixel the stroke's first point falls in.
struct Mask
{
    juce::Image coverage;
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

Mask makeMask (const juce::Path& path, const juce::AffineTransform& toPixels, float thickness, juce::Point<int> anchor)
{
    // As Graphics::strokePath does: the outline in the path's own units, its curves as fine as the
    // device scale asks, then filled through the transform.
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (outline, path, {}, std::sqrt (std::abs (toPixels.getDeterminant())));

    const auto pixels = outline.getBoundsTransformed (toPixels).getSmallestIntegerContainer().expanded (1);
    Mask mask { juce::Image (juce::Image::SingleChannel, juce::jmax (1, pixels.getWidth()), juce::jmax (1, pixels.getHeight()), true,
                             juce::SoftwareImageType()),
                pixels.getPosition() - anchor };

    juce::Graphics g (mask.coverage);
    g.setColour (juce::Colours::white);
    g.fillPath (outline, toPixels.translated ((float) -pixels.getX(), (float) -pixels.getY()));
    return mask;
}

template <typename Pixel>
void blendMask (const juce::Image::BitmapData& target, const juce::Image::BitmapData& coverage, juce::Rectangle<int> area,
                juce::Point<int> maskOrigin, juce::PixelARGB colour)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* pixel = reinterpret_cast<Pixel*> (target.getPixelPointer (area.getX(), y));
        const auto* level = coverage.getPixelPointer (area.getX() - maskOrigin.x, y - maskOrigin.y);

        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            // JUCE's solid-colour fill of an edge table: whole coverage blends the colour, part of it
            // blends the colour scaled by the level.
            if (const auto l = (juce::uint32) *level; l == 255)
                pixel->blend (colour);
            else if (l > 0)
                pixel->blend (colour, l);

            pixel = juce::addBytesToPointer (pixel, target.pixelStride);
            level += coverage.pixelStride;
        }
    }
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

        found = kept.emplace (key, makeMask (path, toPixels, thickness, anchor)).first;
    }

    const auto& mask = found->second;
    const auto origin = anchor + mask.offset;
    const auto area = picture.getBounds().getIntersection (mask.coverage.getBounds() + origin);

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData target (picture, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData coverage (mask.coverage, juce::Image::BitmapData::readOnly);

    if (target.pixelFormat == juce::Image::ARGB)
        blendMask<juce::PixelARGB> (target, coverage, area, origin, colour.getPixelARGB());
    else if (target.pixelFormat == juce::Image::RGB)
        blendMask<juce::PixelRGB> (target, coverage, area, origin, colour.getPixelARGB());
}

int keptMasks() { return (int) masks().size(); }

void forgetMasks() { masks().clear(); }
} // namespace halvane::editor::stamps
