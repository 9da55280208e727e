// A radial fill whose covered middle is written pixel by pixel gives JUCE's own pixels, byte for byte,
// under the scales and offsets pictures are made with, on both image formats, clipped or not, eight
// pixels at a time and one by one.

#include "editor/render/SoftwareTargetWide.h"
#include "editor/render/StillLayer.h"
#include "editor/render/RadialFill.h"
#include "editor/support/EditorHarness.h"

#include <gtest/gtest.h>

namespace radialfill = halvane::editor::xpage::radialfill;
using halvane::editor::StillLayer;

namespace
{
struct Case
{
    const char* name;
    juce::AffineTransform transform;
    juce::Image::PixelFormat format;
    enum Clip
    {
        none,
        blocks,
        slivers // columns and rows a few pixels wide, whose rows end part way into a group of four
    } clip;
};

template <typename Fill>
juce::Image filled (const Case& c, bool plainly, Fill&& fill)
{
    const StillLayer::ScopedBypass bypass (plainly);
    juce::Image image (c.format, 760, 420, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (30, 60, 90).withAlpha (c.format == juce::Image::ARGB ? 0.5f : 1.0f));

    if (c.clip == Case::blocks)
    {
        juce::RectangleList<int> clip ({ 0, 0, 760, 130 });
        clip.add ({ 0, 150, 230, 270 });
        clip.add ({ 260, 240, 500, 180 });
        g.reduceClipRegion (clip);
    }
    else if (c.clip == Case::slivers)
    {
        juce::RectangleList<int> clip;

        for (int i = 0; i < 9; ++i)
            clip.add ({ 40 + 70 * i, 0, 1 + i % 4, 420 });

        clip.add ({ 0, 61, 760, 1 });
        clip.add ({ 0, 97, 760, 2 });
        clip.add ({ 0, 140, 760, 3 });
        g.reduceClipRegion (clip);
    }

    g.addTransform (c.transform);
    fill (g);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    const halvane::test::editor::PixelReader pixelsA (a), pixelsB (b);
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += pixelsA (x, y).getARGB() != pixelsB (x, y).getARGB() ? 1 : 0;

    return count;
}

// Both ways of blending a row: eight at a time (where the processor has AVX2) and one by one.
template <typename Check>
void eachWay (Check&& check)
{
    for (const auto wide : { true, false })
    {
        const auto previous = halvane::editor::softwaretarget::allowWideBlends (wide);
        check (wide ? "eight at a time" : "one by one");
        halvane::editor::softwaretarget::allowWideBlends (previous);
    }
}

// Scales and offsets pictures are made with, both formats, clipped or not.
const Case cases[] = {
    { "1x", {}, juce::Image::ARGB, Case::none },
    { "1x RGB clipped", {}, juce::Image::RGB, Case::blocks },
    { "moved by fractions", juce::AffineTransform::translation (0.3f, 0.7f), juce::Image::ARGB, Case::blocks },
    { "2x", juce::AffineTransform::scale (2.0f), juce::Image::ARGB, Case::none },
    { "2x RGB clipped", juce::AffineTransform::scale (2.0f), juce::Image::RGB, Case::blocks },
    { "1.5x moved", juce::AffineTransform::scale (1.5f).translated (0.25f, 0.5f), juce::Image::RGB, Case::none },
    { "1x slivers", {}, juce::Image::ARGB, Case::slivers },
    { "1x RGB slivers", {}, juce::Image::RGB, Case::slivers },
    { "2x RGB slivers", juce::AffineTransform::scale (2.0f), juce::Image::RGB, Case::slivers },
    { "0.75x moved, slivers", juce::AffineTransform::scale (0.75f).translated (0.4f, 1.3f), juce::Image::ARGB, Case::slivers },
};
} // namespace

TEST (RadialFill, CoveredMiddleGivesJucesPixelsExactly)
{
    const juce::Rectangle<float> well (12.0f, 9.0f, 337.0f, 168.0f);
    const juce::Rectangle<float> odd (20.5f, 14.25f, 330.0f, 171.5f);
    const juce::Rectangle<float> past (480.0f, 200.0f, 400.0f, 260.0f); // runs past the picture's right and bottom
    const juce::ColourGradient gradients[] = {
        // A vignette: nothing at the centre, dark toward the corners.
        { juce::Colours::transparentBlack, well.getCentre(), juce::Colours::black.withAlpha (0.62f), well.getTopLeft(), true },
        { juce::Colour (240, 90, 40), odd.getCentre().translated (-40.0f, 10.0f), juce::Colour (20, 200, 255).withAlpha (0.8f),
          odd.getBottomRight(), true },
        { juce::Colours::transparentBlack, past.getCentre(), juce::Colours::black.withAlpha (0.7f), past.getTopLeft(), true },
    };
    const juce::Rectangle<float> shapes[] = { well, odd, past };

    eachWay (
        [&] (const char* way)
        {
            for (const auto& c : cases)
                for (size_t i = 0; i < std::size (gradients); ++i)
                {
                    const auto fill = [&] (juce::Graphics& g) { radialfill::fillRoundedRectangle (g, shapes[i], 11.0f, gradients[i]); };
                    EXPECT_EQ (differingPixels (filled (c, true, fill), filled (c, false, fill)), 0)
                        << c.name << ", gradient " << i << ", " << way;
                }
        });
}

TEST (RadialFill, EllipsesGiveJucesPixelsExactly)
{
    // Soft glows: a colour fading out toward a corner of the disc's square, the disc within the picture,
    // reaching far past it, squashed, too small to hold a covered middle, and fading out well inside it
    // (most of its middle past the gradient's end).
    const struct
    {
        const char* name;
        juce::Rectangle<float> area;
        juce::Colour colour;
        float reach; // of the gradient's end along each axis, in widths
    } ellipses[] = {
        { "disc", { 180.3f, 40.6f, 300.0f, 300.0f }, juce::Colour (66, 224, 255), 0.5f },
        { "disc past the edges", { -220.0f, -390.0f, 1040.0f, 1040.0f }, juce::Colour (226, 72, 246).withAlpha (0.6f), 0.5f },
        { "squashed", { 60.5f, 120.25f, 520.0f, 170.0f }, juce::Colour (72, 236, 164), 0.5f },
        { "tiny", { 30.0f, 30.0f, 7.0f, 7.0f }, juce::Colours::white, 0.5f },
        { "fading out inside the disc", { 150.0f, 20.0f, 380.0f, 380.0f }, juce::Colour (250, 200, 60).withAlpha (0.9f), 0.2f },
    };

    eachWay (
        [&] (const char* way)
        {
            for (const auto& c : cases)
                for (const auto& e : ellipses)
                {
                    const auto r = e.reach * e.area.getWidth();
                    const auto centre = e.area.getCentre();
                    const juce::ColourGradient glow (e.colour, centre, juce::Colours::transparentBlack, centre.translated (r, r), true);
                    const auto fill = [&] (juce::Graphics& g) { radialfill::fillEllipse (g, e.area, glow); };
                    EXPECT_EQ (differingPixels (filled (c, true, fill), filled (c, false, fill)), 0)
                        << c.name << ", " << e.name << ", " << way;
                }
        });
}
