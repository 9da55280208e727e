// Shapes filled straight into the target's pixels give exactly the pixels of JUCE's own fills: plain
// colours over shapes with edges, holes and long covered runs, filled and stroked, and the main page's lobes (a drop shadow
// and a vertical gradient), on both image formats, at the editor's scales and off the pixel grid.

#include "editor/render/EdgeTableFill.h"
#include "editor/render/StillLayer.h"
#include "editor/shell/EditorBackdrop.h"
#include "editor/support/EditorHarness.h"

#include <gtest/gtest.h>

using namespace halvane::test::editor;
using halvane::editor::StillLayer;

namespace
{
struct Placement
{
    const char* what;
    juce::AffineTransform transform;
};

const Placement placements[] = {
    { "1x", {} },
    { "2x", juce::AffineTransform::scale (2.0f) },
    { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.3f, 0.7f) },
    { "1x, half a pixel over", juce::AffineTransform::translation (0.5f, 0.25f) },
};

// A ground with texture, so that a blend using the wrong target pixel shows.
juce::Image ground (juce::Image::PixelFormat format, int width, int height)
{
    juce::Image image (format, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (
        juce::ColourGradient (juce::Colour (10, 40, 90), 0.0f, 0.0f, juce::Colour (200, 60, 20), (float) width, (float) height, false));
    g.fillAll();

    for (int i = 0; i < width; i += 7)
    {
        g.setColour (juce::Colour ((juce::uint8) (i * 5), 180, (juce::uint8) (255 - i)).withAlpha (0.5f));
        g.fillRect ((float) i, 0.0f, 2.5f, (float) height);
    }

    return image;
}

template <typename Draw>
juce::Image paintOn (juce::Image::PixelFormat format, const juce::AffineTransform& transform, bool direct, juce::Rectangle<int> clip,
                     Draw&& draw)
{
    auto image = ground (format, 260, 200);
    const StillLayer::ScopedBypass bypass (direct);
    juce::Graphics g (image);
    g.reduceClipRegion (clip);
    g.addTransform (transform);
    draw (g);
    return image;
}
} // namespace

TEST (EdgeTableFill, PlainColourFillsGiveJucesPixels)
{
    juce::Path ring;
    ring.addEllipse (10.3f, 12.6f, 90.0f, 70.0f);
    ring.addEllipse (30.0f, 30.0f, 40.0f, 30.0f);
    ring.setUsingNonZeroWinding (false);

    juce::Path sliver;
    sliver.startNewSubPath (5.0f, 5.0f);
    sliver.lineTo (110.0f, 9.5f);
    sliver.lineTo (6.0f, 11.2f);
    sliver.closeSubPath();

    juce::Path wide;
    wide.addRoundedRectangle (3.7f, 40.2f, 120.0f, 50.0f, 11.0f);

    struct Shape
    {
        const char* what;
        const juce::Path* path;
    };

    const Shape shapes[] = { { "ring", &ring }, { "sliver", &sliver }, { "wide", &wide } };
    const juce::Colour colours[] = { juce::Colours::black.withAlpha (0.34f), juce::Colour (160, 120, 255).withAlpha (0.13f),
                                     juce::Colour (255, 200, 40) };
    // The whole image, and a clip cutting through the shapes.
    const juce::Rectangle<int> clips[] = { { 0, 0, 260, 200 }, { 17, 23, 90, 61 } };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& placement : placements)
            for (const auto& shape : shapes)
                for (const auto colour : colours)
                    for (const auto clip : clips)
                        for (const auto stroked : { false, true })
                        {
                            SCOPED_TRACE (juce::String (placement.what) + ", " + shape.what
                                          + (format == juce::Image::RGB ? ", RGB" : ", ARGB") + ", " + colour.toDisplayString (true)
                                          + ", clip " + clip.toString() + (stroked ? ", stroked" : ""));
                            const auto draw = [&] (juce::Graphics& g)
                            {
                                namespace edgefill = halvane::editor::edgefill;

                                if (stroked)
                                    edgefill::strokePath (g, *shape.path, juce::PathStrokeType (2.8f), colour);
                                else
                                    edgefill::fillPath (g, *shape.path, colour, juce::AffineTransform::translation (0.0f, 7.0f));
                            };

                            EXPECT_TRUE (imagesIdentical (paintOn (format, placement.transform, true, clip, draw),
                                                          paintOn (format, placement.transform, false, clip, draw)));
                        }
}

// The lobes, their shadow and gradient body filled straight in, against the same drawn by JUCE.
TEST (EdgeTableFill, LobesGiveJucesPixels)
{
    const auto area = halvane::editor::backdrop::lobesPath().getBounds().expanded (12.0f);

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& placement : placements)
        {
            SCOPED_TRACE (juce::String (placement.what) + (format == juce::Image::RGB ? ", RGB" : ", ARGB"));
            const auto paint = [&] (bool direct)
            {
                // The lobes moved into view and scaled down so that they fit, then the placement.
                const auto fit = juce::AffineTransform::translation (-area.getX(), -area.getY())
                                     .scaled (250.0f / area.getWidth())
                                     .followedBy (placement.transform.scaled (0.5f));
                return paintOn (format, fit, direct, { 0, 0, 260, 200 },
                                [] (juce::Graphics& g) { halvane::editor::backdrop::paintLobes (g); });
            };

            EXPECT_TRUE (imagesIdentical (paint (true), paint (false)));
        }
}

TEST (EdgeTableFill, RadialGradientFillsGiveJucesPixels)
{
    // The central visual's body and core: gradients whose centre moves inside the disc and whose edge
    // lies inside, on or outside it, with stops of every opacity; and a ring with a hole, cut by a clip.
    juce::Path disc;
    disc.addEllipse (20.4f, 15.7f, 150.0f, 150.0f);
    juce::Path ring;
    ring.addEllipse (40.0f, 30.0f, 110.0f, 90.0f);
    ring.addEllipse (70.0f, 55.0f, 40.0f, 35.0f);
    ring.setUsingNonZeroWinding (false);

    const auto gradient = [] (juce::Point<float> centre, juce::Point<float> edge)
    {
        juce::ColourGradient g (juce::Colour (180, 90, 40).withAlpha (0.94f), centre, juce::Colour (8, 12, 24).withAlpha (0.985f), edge,
                                true);
        g.addColour (0.27, juce::Colour (90, 200, 255).withAlpha (0.34f));
        g.addColour (0.58, juce::Colour (40, 20, 60).withAlpha (0.86f));
        return g;
    };

    const struct
    {
        const char* what;
        const juce::Path* path;
        juce::ColourGradient fill;
    } cases[] = {
        { "centred, edge inside", &disc, gradient ({ 95.4f, 90.7f }, { 150.0f, 120.0f }) },
        { "off centre, edge outside", &disc, gradient ({ 60.2f, 70.9f }, { 190.0f, 180.0f }) },
        { "edge on the rim", &disc, gradient ({ 95.4f, 90.7f }, { 170.4f, 90.7f }) },
        { "ring", &ring, gradient ({ 88.0f, 77.3f }, { 130.0f, 60.0f }) },
    };

    const juce::Rectangle<int> clips[] = { { 0, 0, 260, 200 }, { 31, 27, 97, 70 } };

    // Under a move only, and under the scales where JUCE transforms the gradient for each pixel.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& placement : placements)
            for (const auto& c : cases)
                for (const auto clip : clips)
                {
                    SCOPED_TRACE (juce::String (placement.what) + ", " + c.what + (format == juce::Image::RGB ? ", RGB" : ", ARGB")
                                  + ", clip " + clip.toString());
                    const auto draw = [&] (juce::Graphics& g)
                    { halvane::editor::edgefill::fillPathWithRadialGradient (g, *c.path, c.fill); };
                    EXPECT_TRUE (imagesIdentical (paintOn (format, placement.transform, true, clip, draw),
                                                  paintOn (format, placement.transform, false, clip, draw)));
                }
}

// Covered runs of one colour, blended four pixels at a time, against JUCE's blend of each pixel: every
// run length around the lane width, from starts on and off it, runs cut by the image's right edge, and
// alphas from clear to opaque.
TEST (EdgeTableFill, CoveredRunsBlendAsJuceDoesEachPixel)
{
    namespace edgefill = halvane::editor::edgefill;
    constexpr int width = 48;

    const auto fillRun = [] (juce::Image& image, int x, int length, juce::PixelARGB colour)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        const auto rowColour = [colour] (int) { return colour; };

        if (image.getFormat() == juce::Image::ARGB)
        {
            edgefill::Filler<juce::PixelARGB, edgefill::Paint::colour, decltype (rowColour)> filler (pixels, rowColour);
            filler.setEdgeTableYPos (1);
            filler.handleEdgeTableLineFull (x, length);
        }
        else
        {
            edgefill::Filler<juce::PixelRGB, edgefill::Paint::colour, decltype (rowColour)> filler (pixels, rowColour);
            filler.setEdgeTableYPos (1);
            filler.handleEdgeTableLineFull (x, length);
        }
    };

    const auto expected = [] (juce::Image image, int x, int length, juce::PixelARGB colour)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int i = x; i < juce::jmin (x + length, width); ++i)
        {
            if (image.getFormat() == juce::Image::ARGB)
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (i, 1))->blend (colour);
            else
                reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (i, 1))->blend (colour);
        }

        return image;
    };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto alpha : { 0, 1, 127, 254, 255 })
            for (const auto start : { 0, 1, 3, 5, 30 })
                for (int length = 0; length <= 40; ++length)
                {
                    SCOPED_TRACE (juce::String (format == juce::Image::RGB ? "RGB" : "ARGB") + ", alpha " + juce::String (alpha)
                                  + ", start " + juce::String (start) + ", length " + juce::String (length));
                    const auto colour = juce::Colour (200, 90, 30).withAlpha ((juce::uint8) alpha).getPixelARGB();
                    const auto before = ground (format, width, 3);
                    auto filled = before.createCopy();
                    fillRun (filled, start, length, colour);
                    EXPECT_TRUE (imagesIdentical (filled, expected (before.createCopy(), start, length, colour)));
                }
}
