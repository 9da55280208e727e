#pragma once

// Fills and strokes clipped to the shape's own reach first. JUCE 7's software renderer rasterises every
// path into an edge table as tall as the whole clip, so a small shape painted under a page-sized clip
// pays for every row of the page; clipped first, the table covers only the shape's rows. Nothing is
// drawn outside the reach, so the pixels are the same. A plain colour or a gradient is then filled as
// EdgeTableFill fills it.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::clipped
{
void fillPath (juce::Graphics& g, const juce::Path& path);
void strokePath (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke);
void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize);
void drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float thickness);
void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area);
void drawEllipse (juce::Graphics& g, juce::Rectangle<float> area, float thickness);
void drawLine (juce::Graphics& g, juce::Line<float> line, float thickness);

// The polyline through count points, as one sub-path.
juce::Path polyline (const juce::Point<float>* points, size_t count);

// Round-jointed strokes of the polyline through the points, one per pen (anything with a width and a
// colour), in order.
template <typename Pens>
void strokePolyline (juce::Graphics& g, const juce::Point<float>* points, size_t count, const Pens& pens)
{
    const auto path = polyline (points, count);

    for (const auto& pen : pens)
    {
        g.setColour (pen.colour);
        strokePath (g, path, { pen.width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded });
    }
}
} // namespace halvane::editor::clipped
