#include "editor/pages/ModulePanel.h"

#include "editor/pages/PageGeometry.h"
#include "editor/render/ClippedPaint.h"
#include "editor/render/EdgeTableFill.h"

#include <cmath>

namespace halvane::editor::modulepanel
{
namespace
{
// JUCE's edge table for `outline` over the device rows [top, bottom) of the target's clip, filled.
void fillRows (const juce::Image::BitmapData& pixels, const edgefill::Target& target, const juce::Path& outline, int top, int bottom,
               juce::PixelARGB colour)
{
    const auto rows = target.clip.withTop (std::max (top, target.clip.getY())).withBottom (std::min (bottom, target.clip.getBottom()));

    if (rows.getHeight() > 0)
        edgefill::fill<edgefill::Paint::colour> (pixels, juce::EdgeTable (rows, outline, target.state->transform.getTransformWith ({})),
                                                 [colour] (int) { return colour; });
}

} // namespace

// JUCE's edge table of the stroke, row by row, costs most in the tall middle where every row holds the same
// two sides. There one row of it is built and filled into each row (the same levels, so the same pixels);
// the corners' rows have their own tables.
void strokeRoundedOutline (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, juce::Colour colour)
{
    const auto target = JUCE_MAJOR_VERSION < 8 ? edgefill::targetOf (g) : std::nullopt;
    const auto t = target ? target->state->transform.getTransformWith ({}) : juce::AffineTransform();

    // Clear of the corners' curves and their antialiasing by 2 px either way.
    const auto margin = corner + thickness + 2.0f;
    const auto from = (int) std::ceil (t.mat11 * (r.getY() + margin) + t.mat12);
    const auto to = (int) std::floor (t.mat11 * (r.getBottom() - margin) + t.mat12);

    g.setColour (colour);

    if (! target || t.mat11 <= 0.0f || to - from < 8)
        return clipped::drawRoundedRectangle (g, r, corner, thickness);

    juce::Path shape, outline;
    shape.addRoundedRectangle (r, corner);
    juce::PathStrokeType (thickness).createStrokedPath (outline, shape, {}, g.getInternalContext().getPhysicalPixelScaleFactor());

    const juce::Image::BitmapData pixels (target->state->image, juce::Image::BitmapData::readWrite);
    const auto pixel = colour.getPixelARGB();
    const auto reach = thickness + 2.0f;
    fillRows (pixels, *target, outline, (int) std::floor (t.mat11 * (r.getY() - reach) + t.mat12), from, pixel);
    fillRows (pixels, *target, outline, to, (int) std::ceil (t.mat11 * (r.getBottom() + reach) + t.mat12), pixel);

    const auto middle = target->clip.withTop (std::max (from, target->clip.getY())).withBottom (std::min (to, target->clip.getBottom()));

    if (middle.isEmpty())
        return;

    const juce::EdgeTable row (middle.withHeight (1), outline, t);

    for (int y = 0; y < middle.getHeight(); ++y)
        edgefill::fill<edgefill::Paint::colour> (pixels, row, [pixel] (int) { return pixel; }, { 0, y });
}

Style darkBodyStyle (float outlineAlpha, float outlineThickness, float innerLineAlpha, float innerCornerSize)
{
    return { 0.5f,
             12.0f,
             0.30f,
             0.10f,
             juce::Colour (10, 13, 19).withAlpha (0.94f),
             0.42,
             juce::Colour (14, 17, 25).withAlpha (0.90f),
             0.78,
             juce::Colour (11, 14, 21).withAlpha (0.94f),
             outlineAlpha,
             outlineThickness,
             innerLineAlpha,
             innerCornerSize };
}

void drawBody (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style)
{
    const auto r = geometry::insetClamped (area.toFloat(), style.edgeInset);

    // The shadow and the body: their covered middles blended straight into the pixels, layer by layer.
    panelfill::paintPanel (g, shadowedPanel (area, accent, style), panelfill::Blending::everyLayer);

    drawOutline (g, area, accent, style);
}

void drawOutline (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style)
{
    const auto r = geometry::insetClamped (area.toFloat(), style.edgeInset);

    strokeRoundedOutline (g, geometry::insetClamped (r, 0.5f), style.cornerSize, style.outlineThickness,
                          accent.withAlpha (style.outlineAlpha));
    strokeRoundedOutline (g, geometry::insetClamped (r, 2.0f), style.innerCornerSize, 1.0f,
                          juce::Colours::white.withAlpha (style.innerLineAlpha));
}

juce::Rectangle<float> paintedArea (juce::Rectangle<int> area) { return area.toFloat().expanded (1.0f).withTrimmedBottom (-3.0f); }

panelfill::ShadowedPanel shadowedPanel (juce::Rectangle<int> area, juce::Colour accent, const Style& style)
{
    const auto r = geometry::insetClamped (area.toFloat(), style.edgeInset);

    juce::ColourGradient body (accent.withAlpha (style.tintAlpha), r.getTopLeft(), style.bodyEnd, r.getBottomRight(), false);
    body.addColour (style.midStop, style.midColour);
    body.addColour (style.lateStop, style.lateColour);
    return { r, style.cornerSize, juce::Colours::black.withAlpha (style.shadowAlpha), 3.0f, body };
}

void strokePanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style)
{
    if (g.clipRegionIntersects (area))
        drawOutline (g, area, accent, style);
}
} // namespace halvane::editor::modulepanel
