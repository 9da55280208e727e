// A module panel's outline and inner line, their straight middle rows laid down from one row of JUCE's
// edge table, give JUCE's pixels byte for byte: under the scales and offsets the editor and hosts use,
// into transparent and opaque targets, under clips that cut through the rows, and where the panel is too
// short for a middle or the clip is no single rectangle (JUCE draws it).

#include "editor/render/StillLayer.h"
#include "editor/pages/ModulePanel.h"
#include "editor/support/EditorHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace modulepanel = halvane::editor::modulepanel;
using halvane::editor::StillLayer;

namespace
{
// The Filter page's style (a 1.2 px outline off the pixel grid) and the dark body's (1 px on it).
const modulepanel::Style filterStyle { 0.5f,
                                       12.0f,
                                       0.32f,
                                       0.11f,
                                       juce::Colour (9, 12, 18).withAlpha (0.96f),
                                       0.44,
                                       juce::Colour (14, 17, 25).withAlpha (0.92f),
                                       0.8,
                                       juce::Colour (10, 13, 20).withAlpha (0.96f),
                                       0.30f,
                                       1.2f,
                                       0.055f,
                                       10.0f };

using Paint = std::function<void (juce::Graphics&)>;

juce::Image paintedUnder (const juce::AffineTransform& transform, const juce::RectangleList<int>& clip, bool plainly,
                          juce::Image::PixelFormat format, const Paint& paint)
{
    const StillLayer::ScopedBypass bypass (plainly);
    juce::Image image (format, 1300, 800, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (12, 15, 22));

    // A gradient under the outlines, so that each row blends over pixels of its own.
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (40, 20, 60), 0.0f, 0.0f, juce::Colour (10, 60, 50).withAlpha (0.5f), 0.0f, 800.0f, false));
    g.fillRect (image.getBounds());

    g.reduceClipRegion (clip);
    g.addTransform (transform);
    paint (g);
    return image;
}
} // namespace

TEST (ModulePanel, OutlinesGiveJucesPixelsByteForByte)
{
    const struct
    {
        const char* what;
        juce::AffineTransform transform;
    } placements[] = {
        { "1x", {} },
        { "1x moved by whole pixels", juce::AffineTransform::translation (17.0f, 52.0f) },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f) },
        { "0.75x off the grid", juce::AffineTransform::scale (0.75f).translated (3.3f, 1.6f) },
    };

    const auto accent = juce::Colour (218, 224, 238);
    const auto outline = [] (juce::Rectangle<float> r, float corner, float thickness, juce::Colour colour) -> Paint
    { return [=] (juce::Graphics& g) { modulepanel::strokeRoundedOutline (g, r, corner, thickness, colour); }; };

    // Module panels in both styles, one too short for a middle, and the envelope graphs' and filter
    // displays' frames.
    const struct
    {
        const char* what;
        Paint paint;
    } shapes[] = {
        { "a Filter module",
          [=] (juce::Graphics& g) {
              modulepanel::drawOutline (g, { 18, 18, 566, 336 }, accent, filterStyle);
          } },
        { "a dark module off the grid",
          [=] (juce::Graphics& g) {
              modulepanel::drawOutline (g, { 31, 47, 301, 213 }, accent, modulepanel::darkBodyStyle (0.24f, 1.0f, 0.05f, 10.0f));
          } },
        { "a module too short for a middle",
          [=] (juce::Graphics& g) {
              modulepanel::drawOutline (g, { 18, 400, 566, 40 }, accent, filterStyle);
          } },
        { "a graph's frame", outline ({ 32.5f, 75.5f, 537.0f, 116.0f }, 11.0f, 1.1f, accent.withAlpha (0.24f)) },
        { "a display's inner line", outline ({ 610.0f, 461.0f, 538.0f, 87.0f }, 7.0f, 1.0f, juce::Colours::white.withAlpha (0.04f)) },
        { "wider than tall", outline ({ 100.3f, 600.6f, 900.0f, 30.0f }, 9.0f, 1.0f, accent) },
    };

    juce::RectangleList<int> pieces (juce::Rectangle<int> (0, 0, 400, 300));
    pieces.add ({ 500, 100, 300, 500 });

    const struct
    {
        const char* what;
        juce::RectangleList<int> clip;
    } clips[] = {
        { "everything", juce::Rectangle<int> (0, 0, 1300, 800) },
        { "a repaint across the sides", juce::Rectangle<int> (10, 120, 1200, 37) },
        { "a repaint of the top rows", juce::Rectangle<int> (0, 0, 700, 41) },
        { "two rectangles", pieces },
    };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& p : placements)
            for (const auto& shape : shapes)
                for (const auto& c : clips)
                {
                    SCOPED_TRACE (juce::String (p.what) + ", " + shape.what + ", " + c.what
                                  + (format == juce::Image::RGB ? ", opaque" : ""));
                    const auto plain = paintedUnder (p.transform, c.clip, true, format, shape.paint);
                    const auto fast = paintedUnder (p.transform, c.clip, false, format, shape.paint);
                    EXPECT_TRUE (halvane::test::editor::imagesIdentical (plain, fast));
                }
}
