#include "editor/pages/ModulePanel.h"

#include "editor/pages/PageGeometry.h"

namespace halvane::editor::modulepanel
{
void drawBody (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style)
{
    const auto r = geometry::insetClamped (area.toFloat(), style.edgeInset);

    g.setColour (juce::Colours::black.withAlpha (style.shadowAlpha));
    g.fillRoundedRectangle (r.translated (0.0f, 3.0f), style.cornerSize);

    juce::ColourGradient body (accent.withAlpha (style.tintAlpha), r.getTopLeft(), style.bodyEnd, r.getBottomRight(), false);
    body.addColour (style.midStop, style.midColour);
    body.addColour (style.lateStop, style.lateColour);
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, style.cornerSize);

    g.setColour (accent.withAlpha (style.outlineAlpha));
    g.drawRoundedRectangle (geometry::insetClamped (r, 0.5f), style.cornerSize, style.outlineThickness);

    g.setColour (juce::Colours::white.withAlpha (style.innerLineAlpha));
    g.drawRoundedRectangle (geometry::insetClamped (r, 2.0f), style.innerCornerSize, 1.0f);
}
} // namespace halvane::editor::modulepanel
