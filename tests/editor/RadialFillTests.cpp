// A radial fill whose covered middle is written pixel by pixel gives JUCE's own pixels, byte for byte,
// under the scales and offsets pictures are made with, on both image formats, clipped or not.

#include "editor/look/StillLayer.h"
#include "editor/pages/generic/RadialFill.h"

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
    bool clipped;
};

juce::Image filled (const Case& c, const juce::ColourGradient& gradient, juce::Rectangle<float> shape, bool plainly)
{
    const StillLayer::ScopedBypass bypass (plainly);
    juce::Image image (c.format, 760, 420, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (30, 60, 90).withAlpha (c.format == juce::Image::ARGB ? 0.5f : 1.0f));

    if (c.clipped)
    {
        juce::RectangleList<int> clip ({ 0, 0, 760, 130 });
        clip.add ({ 0, 150, 230, 270 });
        clip.add ({ 260, 240, 500, 180 });
        g.reduceClipRegion (clip);
    }

    g.addTransform (c.transform);
    radialfill::fillRoundedRectangle (g, shape, 11.0f, gradient);
    return image;
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB() ? 1 : 0;

    return count;
}
} // namespace

TEST (RadialFill, CoveredMiddleGivesJucesPixelsExactly)
{
    const Case cases[] = {
        { "1x", {}, juce::Image::ARGB, false },
        { "1x RGB clipped", {}, juce::Image::RGB, true },
        { "moved by fractions", juce::AffineTransform::translation (0.3f, 0.7f), juce::Image::ARGB, true },
        { "2x", juce::AffineTransform::scale (2.0f), juce::Image::ARGB, false },
        { "2x RGB clipped", juce::AffineTransform::scale (2.0f), juce::Image::RGB, true },
        { "1.5x moved", juce::AffineTransform::scale (1.5f).translated (0.25f, 0.5f), juce::Image::RGB, false },
    };

    const juce::Rectangle<float> well (12.0f, 9.0f, 337.0f, 168.0f);
    const juce::Rectangle<float> odd (20.5f, 14.25f, 330.0f, 171.5f);
    const juce::ColourGradient gradients[] = {
        // A vignette: nothing at the centre, dark toward the corners.
        { juce::Colours::transparentBlack, well.getCentre(), juce::Colours::black.withAlpha (0.62f), well.getTopLeft(), true },
        { juce::Colour (240, 90, 40), odd.getCentre().translated (-40.0f, 10.0f), juce::Colour (20, 200, 255).withAlpha (0.8f),
          odd.getBottomRight(), true },
    };
    const juce::Rectangle<float> shapes[] = { well, odd };

    for (const auto& c : cases)
        for (size_t i = 0; i < std::size (gradients); ++i)
        {
            const auto plain = filled (c, gradients[i], shapes[i], true);
            const auto written = filled (c, gradients[i], shapes[i], false);
            EXPECT_EQ (differingPixels (plain, written), 0) << c.name << ", gradient " << i;
        }
}
