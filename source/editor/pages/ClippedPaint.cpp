/*
 * Draws shapes with the clip first cut down to the pixels they can reach. Each public function
 * works out its shape's bounds and passes them to within, together with a lambda that does the
 * drawing. Nothing is drawn when the cut clip is empty, and the caller's clip is back in place on
 * return.
 */
#include "editor/pages/ClippedPaint.h"

namespace halvane::editor::clipped
{
namespace
{
// Everything the shape can touch: its bounds grown by half the line and antialiasing.
template <typename Draw>
void within (juce::Graphics& g, juce::Rectangle<float> bounds, float lineThickness, Draw&& draw)
{
    // Must come before the clip is reduced, since its destructor is what restores the caller's
    // clip.
    const juce::Graphics::ScopedSaveState state (g);

    // For example, x from 10 to 20 with a 3 px line grows by 3.5 to 6.5 and 23.5, then outwards to
    // whole pixels: 6 to 24.
    if (g.reduceClipRegion (bounds.expanded (0.5f * lineThickness + 2.0f).getSmallestIntegerContainer()))
        draw();
}
} // namespace

void fillPath (juce::Graphics& g, const juce::Path& path)
{
    within (g, path.getBounds(), 0.0f, [&] { g.fillPath (path); });
}

void strokePath (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    // Mitred joints can reach further than half the line; the joints used here are curved.
    within (g, path.getBounds(), stroke.getStrokeThickness(), [&] { g.strokePath (path, stroke); });
}

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    within (g, area, 0.0f, [&] { g.fillRoundedRectangle (area, cornerSize); });
}

void drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float thickness)
{
    within (g, area, thickness, [&] { g.drawRoundedRectangle (area, cornerSize, thickness); });
}

void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area)
{
    within (g, area, 0.0f, [&] { g.fillEllipse (area); });
}

void drawEllipse (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    within (g, area, thickness, [&] { g.drawEllipse (area, thickness); });
}

void drawLine (juce::Graphics& g, juce::Line<float> line, float thickness)
{
    const auto bounds = juce::Rectangle<float> (line.getStart(), line.getEnd());
    within (g, bounds, thickness, [&] { g.drawLine (line, thickness); });
}
} // namespace halvane::editor::clipped
