#include "editor/pages/ModulePanel.h"

#include "editor/pages/ClippedPaint.h"
#include "editor/pages/PageGeometry.h"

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

    g.setColour (juce::Colours::black.withAlpha (style.shadowAlpha));
    clipped::fillRoundedRectangle (g, r.translated (0.0f, 3.0f), style.cornerSize);

    juce::ColourGradient body (accent.withAlpha (style.tintAlpha), r.getTopLeft(), style.bodyEnd, r.getBottomRight(), false);
    body.addColour (style.midStop, style.midColour);
    body.addColour (style.lateStop, style.lateColour);
    g.setGradientFill (body);
    clipped::fillRoundedRectangle (g, r, style.cornerSize);

    g.setColour (accent.withAlpha (style.outlineAlpha));
    clipped::drawRoundedRectangle (g, geometry::insetClamped (r, 0.5f), style.cornerSize, style.outlineThickness);

    g.setColour (juce::Colours::white.withAlpha (style.innerLineAlpha));
    clipped::drawRoundedRectangle (g, geometry::insetClamped (r, 2.0f), style.innerCornerSize, 1.0f);
}

juce::Rectangle<float> paintedArea (juce::Rectangle<int> area) { return area.toFloat().expanded (1.0f).withTrimmedBottom (-3.0f); }
} // namespace halvane::editor::modulepanel
