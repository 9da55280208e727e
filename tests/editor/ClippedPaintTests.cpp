// Shapes clipped to their own reach before filling or stroking give exactly the pixels of the plain
// calls, under the scales and offsets the editor paints with, over a clip much larger than the shape
// and one cutting through it, on both image formats, with g's fill a plain colour or a gradient (filled
// straight into the pixels), or a gradient with its own transform (drawn by JUCE).

#include "editor/render/ClippedPaint.h"
#include "editor/support/EditorHarness.h"

#include <cmath>
#include <functional>

using namespace halvane::test::editor;
namespace clipped = halvane::editor::clipped;

namespace
{
// One way of setting g's fill before a shape is drawn. The gradient points are in the same units
// as the shapes, so they scale and move with them under the transform.
struct Fill
{
    const char* what;
    std::function<void (juce::Graphics&)> set;
};

const Fill fills[] = {
    { "colour", [] (juce::Graphics& g) { g.setColour (juce::Colour (200, 120, 240).withAlpha (0.7f)); } },
    { "opaque colour", [] (juce::Graphics& g) { g.setColour (juce::Colour (30, 220, 140)); } },
    { "radial gradient",
      [] (juce::Graphics& g)
      {
          // The second point sets the radius: from (70.3, 52.1) to (140, 95) is about 81.8, so the
          // stop at 0.38 lies about 31 from the centre.
          juce::ColourGradient glow (juce::Colour (126, 80, 184).withAlpha (0.3f), 70.3f, 52.1f, juce::Colours::transparentBlack, 140.0f,
                                     95.0f, true);
          glow.addColour (0.38, juce::Colour (100, 236, 226).withAlpha (0.14f));
          g.setGradientFill (glow);
      } },
    { "diagonal gradient",
      [] (juce::Graphics& g)
      {
          juce::ColourGradient fill (juce::Colours::white.withAlpha (0.2f), 20.0f, 30.0f, juce::Colours::black.withAlpha (0.6f), 117.0f,
                                     71.0f, false);
          fill.addColour (0.42, juce::Colour (14, 18, 26).withAlpha (0.96f));
          g.setGradientFill (fill);
      } },
    { "horizontal gradient",
      [] (juce::Graphics& g)
      {
          // Both points have y 30, so the colour changes along x only. The span from 33 to 101
          // lies inside the box used below, so the flat colour past each end is drawn too.
          g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, 33.0f, 30.0f,
                                                   juce::Colour (100, 236, 226).withAlpha (0.16f), 101.0f, 30.0f, false));
      } },
    { "vertical gradient",
      [] (juce::Graphics& g)
      {
          // Both ends have the same colour and only the opacity falls, from 0.18 at y 35 to 0 at y
          // 88.
          g.setGradientFill (juce::ColourGradient (juce::Colour (218, 224, 238).withAlpha (0.18f), 60.0f, 35.0f,
                                                   juce::Colour (218, 224, 238).withAlpha (0.0f), 60.0f, 88.0f, false));
      } },
    { "gradient moved by its own transform",
      [] (juce::Graphics& g)
      {
          juce::FillType fill (juce::ColourGradient (juce::Colours::red, 20.0f, 30.0f, juce::Colours::blue, 117.0f, 71.0f, false));
          // Moves the gradient and not the shape: its red end goes from (20, 30) to (23, 31.5).
          fill.transform = juce::AffineTransform::translation (3.0f, 1.5f);
          g.setFillType (fill);
      } },
};

// Starts each picture from a new image and Graphics, so no clip, transform or pixel carries over
// between the two pictures compared.
juce::Image drawnUnder (juce::Image::PixelFormat format, juce::Rectangle<int> clip, const juce::AffineTransform& transform,
                        const Fill& fill, const std::function<void (juce::Graphics&)>& paint)
{
    // Holds the shapes at the largest scale: the stroked wave ends at 138.3 + 2.3, which doubles
    // to 281.2.
    juce::Image image (format, 300, 240, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (10, 14, 22));
    g.setColour (juce::Colour (90, 40, 20));
    g.fillRect (0, 0, 300, 80); // a second ground colour, so that a blend with the wrong pixel shows
    // The clip comes before the transform so that it stays in image pixels; after a scale of 2,
    // its corner at (37, 44) would land at (74, 88).
    g.reduceClipRegion (clip);
    g.addTransform (transform);
    fill.set (g);
    paint (g);
    return image;
}

// An open path of sixty segments, x from 12.3 to 138.3 and y within 14 of 40. Filling it joins the
// last point to the first with a straight edge; stroking leaves the ends apart.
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
    // Reaches 2.3 beyond the path on each side and, with rounded ends, past its first and last
    // points.
    const juce::PathStrokeType stroke (4.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    // Fractional edges leave partly covered pixels: at 1x the left edge, 20.25, covers three
    // quarters of column 20.
    const juce::Rectangle<float> box (20.25f, 30.5f, 97.0f, 41.3f);

    struct Shape
    {
        const char* what;
        // Both must draw the same geometry with the same thickness, since plain is the reference
        // for clippedFirst.
        std::function<void (juce::Graphics&)> plain, clippedFirst;
    };

    // The lambdas hold stroke and box by reference, so both must outlive the loops below.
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
        { "circle outline",
          [&] (juce::Graphics& g) {
              // With equal width and height, JUCE fills the ring between two ellipses instead of
              // stroking one, a different route from the 97 by 41.3 outline above.
              g.drawEllipse ({ 50.5f, 40.2f, 33.0f, 33.0f }, 1.4f);
          },
          [&] (juce::Graphics& g) {
              clipped::drawEllipse (g, { 50.5f, 40.2f, 33.0f, 33.0f }, 1.4f);
          } },
        { "line",
          [&] (juce::Graphics& g) {
              // Rises only 1.3 over 115.5, so its edges cross pixel rows slowly and leave long
              // runs of partial cover.
              g.drawLine ({ 14.5f, 90.0f, 130.0f, 91.3f }, 1.0f);
          },
          [&] (juce::Graphics& g) {
              clipped::drawLine (g, { 14.5f, 90.0f, 130.0f, 91.3f }, 1.0f);
          } },
    };

    // The third scales first and then moves in image pixels: the box's corner (20.25, 30.5) lands
    // at (30.775, 53.45).
    const juce::AffineTransform transforms[] = { {},
                                                 juce::AffineTransform::scale (2.0f),
                                                 juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f),
                                                 juce::AffineTransform::translation (0.5f, 0.25f) };

    // The whole image, and a clip cutting through the shapes.
    const juce::Rectangle<int> clips[] = { { 0, 0, 300, 240 }, { 37, 44, 61, 50 } };

    // Two formats, seven fills, two clips, eight shapes and four transforms make 896 comparisons.
    // Some shapes miss the small clip: at scale 2 the line lies near y 180, below the clip's end
    // at 94, so both pictures must show bare ground.
    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& fill : fills)
            for (const auto clip : clips)
                for (const auto& shape : shapes)
                    for (const auto& t : transforms)
                    {
                        SCOPED_TRACE (juce::String (shape.what) + ", " + fill.what + (format == juce::Image::RGB ? ", RGB" : ", ARGB")
                                      + ", clip " + clip.toString() + ", scale " + juce::String (t.mat00));
                        EXPECT_TRUE (imagesIdentical (drawnUnder (format, clip, t, fill, shape.plain),
                                                      drawnUnder (format, clip, t, fill, shape.clippedFirst)));
                    }
}
