#include "editor/pages/ModulePanel.h"

#include "editor/pages/ClippedPaint.h"
#include "editor/pages/PageGeometry.h"
#include "editor/pages/PanelFill.h"

namespace halvane::editor::modulepanel
{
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
    panelfill::paintPanel (g, panelfill::modulePanel (area, accent, style), panelfill::Blending::everyLayer);

    drawOutline (g, area, accent, style);
}

void drawOutline (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style)
{
    const auto r = geometry::insetClamped (area.toFloat(), style.edgeInset);

    g.setColour (accent.withAlpha (style.outlineAlpha));
    clipped::drawRoundedRectangle (g, geometry::insetClamped (r, 0.5f), style.cornerSize, style.outlineThickness);

    g.setColour (juce::Colours::white.withAlpha (style.innerLineAlpha));
    clipped::drawRoundedRectangle (g, geometry::insetClamped (r, 2.0f), style.innerCornerSize, 1.0f);
}

juce::Rectangle<float> paintedArea (juce::Rectangle<int> area) { return area.toFloat().expanded (1.0f).withTrimmedBottom (-3.0f); }
} // namespace halvane::editor::modulepanel
