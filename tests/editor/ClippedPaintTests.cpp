// Shapes clipped to their own reach before filling or stroking give exactly the pixels of the plain
// calls, under the scales and offsets the editor paints with, over a clip much larger than the shape.

#include "editor/pages/ClippedPaint.h"
#include "editor/support/EditorHarness.h"

#include <cmath>
#include <functional>

using namespace halvane::test::editor;
namespace clipped = halvane::editor::clipped;

namespace
{
juce::Image drawnUnder (const juce::AffineTransform& transform, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, 300, 240, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (10, 14, 22));
    g.addTransform (transform);
    g.setColour (juce::Colour (200, 120, 240).withAlpha (0.7f));
    paint (g);
    return image;
}

juce::Path wave()
{
    juce::Path p;
    p.startNewSubPath (12.3f, 40.0f);

    for (int i = 1; i <= 60; ++i)
        p.lineTo (12.3f + 2.1f * (float) i, 40.0f + 14.0f * std::sin (0.3f * (float) i));

    return p;
}
} // namespace

TEST (ClippedPaint, GivesThePixelsOfThePlainCalls)
{
    const juce::PathStrokeType stroke (4.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const juce::Rectangle<float> box (20.25f, 30.5f, 97.0f, 41.3f);

    struct Shape
    {
        const char* what;
        std::function<void (juce::Graphics&)> plain, clippedFirst;
    };

    const Shape shapes[] = {
        { "path", [&] (juce::Graphics& g) { g.fillPath (wave()); }, [&] (juce::Graphics& g) { clipped::fillPath (g, wave()); } },
        { "stroke", [&] (juce::Graphics& g) { g.strokePath (wave(), stroke); },
          [&] (juce::Graphics& g) { clipped::strokePath (g, wave(), stroke); } },
        { "rounded rectangle", [&] (juce::Graphics& g) { g.fillRoundedRectangle (box, 9.0f); },
          [&] (juce::Graphics& g) { clipped::fillRoundedRectangle (g, box, 9.0f); } },
        { "rounded outline", [&] (juce::Graphics& g) { g.drawRoundedRectangle (box, 9.0f, 1.2f); },
          [&] (juce::Graphics& g) { clipped::drawRoundedRectangle (g, box, 9.0f, 1.2f); } },
        { "ellipse", [&] (juce::Graphics& g) { g.fillEllipse (box); }, [&] (juce::Graphics& g) { clipped::fillEllipse (g, box); } },
        { "ellipse outline", [&] (juce::Graphics& g) { g.drawEllipse (box, 2.0f); },
          [&] (juce::Graphics& g) { clipped::drawEllipse (g, box, 2.0f); } },
        { "line",
          [&] (juce::Graphics& g) {
              g.drawLine ({ 14.5f, 90.0f, 130.0f, 91.3f }, 1.0f);
          },
          [&] (juce::Graphics& g) {
              clipped::drawLine (g, { 14.5f, 90.0f, 130.0f, 91.3f }, 1.0f);
          } },
    };

    const juce::AffineTransform transforms[] = { {},
                                                 juce::AffineTransform::scale (2.0f),
                                                 juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f),
                                                 juce::AffineTransform::translation (0.5f, 0.25f) };

    for (const auto& shape : shapes)
        for (const auto& t : transforms)
        {
            SCOPED_TRACE (shape.what);
            EXPECT_EQ (countDifferentPixels (drawnUnder (t, shape.plain), drawnUnder (t, shape.clippedFirst), { 0, 0, 300, 240 }, 0), 0);
        }
}
