#include "editor/render/ClippedPaint.h"

#include "editor/render/EdgeTableFill.h"

namespace halvane::editor::clipped
{
namespace
{
// Everything the shape can touch: its bounds grown by half the line and antialiasing.
template <typename Draw>
void within (juce::Graphics& g, juce::Rectangle<float> bounds, float lineThickness, Draw&& draw)
{
    const juce::Graphics::ScopedSaveState state (g);

    if (g.reduceClipRegion (bounds.expanded (0.5f * lineThickness + 2.0f).getSmallestIntegerContainer()))
        draw();
}

// The shapes are built as JUCE 7's Graphics builds them, then filled with g's fill, the covered runs
// blended four at a time where g's target allows. JUCE 8 draws some of them its own way: it draws them.
constexpr bool fillsStraightIn = JUCE_MAJOR_VERSION < 8;

void fillShape (juce::Graphics& g, const juce::Path& path) { edgefill::fillWithCurrentFill (g, path); }

void strokeShape (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    edgefill::strokeWithCurrentFill (g, path, stroke);
}
} // namespace

void fillPath (juce::Graphics& g, const juce::Path& path)
{
    within (g, path.getBounds(), 0.0f, [&] { fillShape (g, path); });
}

void strokePath (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke)
{
    // Mitred joints can reach further than half the line; the joints used here are curved.
    within (g, path.getBounds(), stroke.getStrokeThickness(), [&] { strokeShape (g, path, stroke); });
}

juce::Path polyline (const juce::Point<float>* points, size_t count)
{
    juce::Path path;

    if (count == 0)
        return path;

    path.preallocateSpace (3 * (int) count);
    path.startNewSubPath (points[0]);

    for (size_t k = 1; k < count; ++k)
        path.lineTo (points[k]);

    return path;
}

void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize)
{
    within (g, area, 0.0f,
            [&]
            {
                if constexpr (! fillsStraightIn)
                    return g.fillRoundedRectangle (area, cornerSize);

                juce::Path p;
                p.addRoundedRectangle (area, cornerSize);
                fillShape (g, p);
            });
}

void drawRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, float thickness)
{
    within (g, area, thickness,
            [&]
            {
                if constexpr (! fillsStraightIn)
                    return g.drawRoundedRectangle (area, cornerSize, thickness);

                juce::Path p;
                p.addRoundedRectangle (area, cornerSize);
                strokeShape (g, p, juce::PathStrokeType (thickness));
            });
}

void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area)
{
    within (g, area, 0.0f,
            [&]
            {
                if constexpr (! fillsStraightIn)
                    return g.fillEllipse (area);

                juce::Path p;
                p.addEllipse (area);
                fillShape (g, p);
            });
}

void drawEllipse (juce::Graphics& g, juce::Rectangle<float> area, float thickness)
{
    within (g, area, thickness,
            [&]
            {
                if constexpr (! fillsStraightIn)
                    return g.drawEllipse (area, thickness);

                juce::Path p;

                // A circle is a ring filled between two ellipses; anything else a stroke.
                if (area.getWidth() == area.getHeight())
                {
                    p.addEllipse (area.expanded (thickness * 0.5f));
                    p.addEllipse (area.reduced (thickness * 0.5f));
                    p.setUsingNonZeroWinding (false);
                    return fillShape (g, p);
                }

                p.addEllipse (area);
                strokeShape (g, p, juce::PathStrokeType (thickness));
            });
}

void drawLine (juce::Graphics& g, juce::Line<float> line, float thickness)
{
    const auto bounds = juce::Rectangle<float> (line.getStart(), line.getEnd());
    within (g, bounds, thickness,
            [&]
            {
                if constexpr (! fillsStraightIn)
                    return g.drawLine (line, thickness);

                juce::Path p;
                p.addLineSegment (line, thickness);
                fillShape (g, p);
            });
}
} // namespace halvane::editor::clipped
