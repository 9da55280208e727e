// Faint straight lines (the Drift aurora's strands) go through the column raster while a kept picture is
// made; drawn directly, JUCE draws them. The raster's lines have round ends and sampled edges: they must
// lie where JUCE's do, with about the same ink, and leave to JUCE the lines it cannot draw.

#include "editor/render/StillLayer.h"
#include "editor/render/ClippedPaint.h"
#include "editor/render/XPageRaster.h"
#include "editor/support/EditorHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

namespace
{
namespace raster = halvane::editor::xpage::raster;
using halvane::editor::StillLayer;

const juce::Rectangle<int> area { 0, 0, 200, 100 };

struct Line
{
    const char* name;
    juce::Point<float> a, b;
};

// The line as the Drift page draws it: through the raster when it can, else JUCE.
void drawLine (juce::Graphics& g, const Line& line, float width, juce::Colour colour)
{
    if (raster::strokeLine (g, line.a, line.b, width, colour))
        return;

    g.setColour (colour);
    halvane::editor::clipped::drawLine (g, { line.a, line.b }, width);
}

// The area at `scale` on black, directly or through a kept picture.
juce::Image render (float scale, bool kept, const std::function<void (juce::Graphics&)>& shapes)
{
    juce::Image image (juce::Image::RGB, (int) (200 * scale), (int) (100 * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto paint = [&] (juce::Graphics& s)
    {
        s.fillAll (juce::Colours::black);
        const raster::ScopedClip clip (s, area);
        shapes (s);
    };

    StillLayer layer (StillLayer::Opacity::opaque);

    if (kept)
        layer.draw (g, area.toFloat(), 1, paint);
    else
        paint (g);

    return image;
}

struct Ink
{
    double direct = 0.0, kept = 0.0; // summed green levels
    int largest = 0;                 // the largest difference of one pixel
    int far = 0;                     // pixels inked on one side and more than two pixels from any ink on the other
};

bool inkedNear (const halvane::test::editor::PixelReader& image, int x, int y)
{
    // The reader gives transparent black outside the image: no ink there.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image (x + dx, y + dy).getGreen() > 0)
                return true;

    return false;
}

Ink compareInk (const juce::Image& direct, const juce::Image& kept)
{
    const halvane::test::editor::PixelReader directPixels (direct), keptPixels (kept);
    Ink ink;

    for (int y = 0; y < direct.getHeight(); ++y)
        for (int x = 0; x < direct.getWidth(); ++x)
        {
            const int p = directPixels (x, y).getGreen(), q = keptPixels (x, y).getGreen();
            ink.direct += p;
            ink.kept += q;
            ink.largest = juce::jmax (ink.largest, std::abs (p - q));

            if ((p > 0 && ! inkedNear (keptPixels, x, y)) || (q > 0 && ! inkedNear (directPixels, x, y)))
                ++ink.far;
        }

    return ink;
}
} // namespace

TEST (ThinLineRaster, LinesLieWhereJuceDrawsThemWithTheSameInk)
{
    // Strands fan out from one point at every angle up to the steepest the raster takes; either end first.
    const Line lines[] = {
        { "shallow", { 10.0f, 20.0f }, { 190.0f, 70.0f } }, { "shallowBackwards", { 190.0f, 80.0f }, { 10.0f, 30.0f } },
        { "level", { 10.0f, 50.5f }, { 190.0f, 50.5f } },   { "diagonal", { 20.0f, 10.0f }, { 100.0f, 90.0f } },
        { "steep", { 100.0f, 5.0f }, { 110.0f, 85.0f } },   { "steepBackwards", { 64.0f, 95.0f }, { 55.0f, 8.0f } },
    };

    for (const auto& line : lines)
        for (const auto scale : { 1.0f, 2.0f })
        {
            // Opaque white, so that every difference of coverage shows in full.
            const auto shapes = [&] (juce::Graphics& g) { drawLine (g, line, 0.55f, juce::Colours::white); };
            const auto ink = compareInk (render (scale, false, shapes), render (scale, true, shapes));
            const auto when = juce::String (line.name) + " at " + juce::String (scale) + "x";

            ASSERT_GT (ink.direct, 0.0) << when;
            EXPECT_NEAR (ink.kept / ink.direct, 1.0, 0.1) << when << ": ink " << ink.kept << " against " << ink.direct;
            EXPECT_EQ (ink.far, 0) << when;
            // A column sampled four times misjudges a steep edge's pixel by up to a quarter of it, and
            // a round end covers a little more than JUCE's square one.
            EXPECT_LE (ink.largest, 110) << when;
            std::cout << when << ": ink ratio " << ink.kept / ink.direct << ", largest difference " << ink.largest << "\n";
        }
}

TEST (ThinLineRaster, LeavesToJuceWhatItDoesNotDraw)
{
    juce::Image image (juce::Image::RGB, 200, 100, true);
    juce::Graphics g (image);
    StillLayer layer (StillLayer::Opacity::opaque);
    const auto white = juce::Colours::white;

    EXPECT_FALSE (raster::strokeLine (g, { 10.0f, 10.0f }, { 90.0f, 50.0f }, 0.55f, white)) << "no picture being made";

    layer.draw (g, area.toFloat(), 1,
                [&] (juce::Graphics& s)
                {
                    const raster::ScopedClip clip (s, area);
                    EXPECT_FALSE (raster::strokeLine (s, { 100.0f, 5.0f }, { 100.0f, 95.0f }, 0.55f, white)) << "upright";
                    EXPECT_FALSE (raster::strokeLine (s, { 100.0f, 5.0f }, { 105.0f, 95.0f }, 0.55f, white)) << "steeper than 16";
                    EXPECT_FALSE (raster::strokeLine (s, { 10.0f, 10.0f }, { 10.0f, 10.0f }, 0.55f, white)) << "a point";

                    {
                        const raster::ScopedExactLines exact;
                        EXPECT_FALSE (raster::strokeLine (s, { 10.0f, 10.0f }, { 90.0f, 50.0f }, 0.55f, white)) << "exact lines";
                    }

                    EXPECT_TRUE (raster::strokeLine (s, { 10.0f, 10.0f }, { 90.0f, 50.0f }, 0.55f, white));
                });
}
