// A dimmed component painted through fading::setAlpha gives JUCE's pixels of its transparency layer byte
// for byte, under the scales, offsets and clips a window paints it with.

#include "editor/render/FadedPainting.h"
#include "editor/render/StillLayer.h"
#include "editor/support/StillPictures.h"

#include <gtest/gtest.h>

namespace fading = halvane::editor::fading;
using halvane::test::editor::largestChannelDifference;

namespace
{
// Translucent and opaque paint, a gradient, an edge off whole pixels and a child with text: what a knob
// or a graph lays into its layer.
struct Dimmed : juce::Component
{
    Dimmed()
    {
        label.setText ("Rate 1/8", juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.8f));
        addAndMakeVisible (label);
        // Odd offsets and sizes keep the edges off whole pixels once scaled: at 1.5x with the 0.4,
        // 7.7 shift, the left edge 13 lands at 13 * 1.5 + 0.4 = 19.9 and the top edge 9 at 21.2.
        setBounds (13, 9, 151, 113);
        label.setBounds (10, 80, 120, 20);
    }

    void paint (juce::Graphics& g) override
    {
        g.setGradientFill ({ juce::Colour (164, 82, 104).withAlpha (0.6f), 0.0f, 0.0f, juce::Colour (10, 13, 19), 151.0f, 113.0f, false });
        g.fillRoundedRectangle (2.3f, 3.6f, 140.0f, 70.0f, 9.0f);
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.fillEllipse (40.4f, 10.2f, 50.0f, 50.0f);
        g.setColour (juce::Colours::black);
        g.fillRect (100, 20, 30, 30);
    }

    juce::Label label;
};

juce::Image paintedDimmed (bool throughFading, float alpha, juce::Image::PixelFormat format, const juce::AffineTransform& transform,
                           const juce::RectangleList<int>& clip, bool rounded)
{
    // The software image type keeps the target on JUCE's software renderer whatever the platform's
    // native images are; two runs with equal arguments then differ in nothing but how the alpha is
    // set.
    juce::Image image (format, 420, 300, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.setGradientFill ({ juce::Colour (20, 30, 200).withAlpha (0.7f), 0.0f, 0.0f, juce::Colour (200, 180, 20), 420.0f, 300.0f, false });
        // Stops at column 300 of 420, so a component that reaches further meets both painted and
        // untouched pixels: at 2x Dimmed spans columns 26 to 328.
        g.fillRect (0, 0, 300, 300);
    }

    juce::Component parent;
    parent.setBounds (0, 0, 200, 150);
    Dimmed dimmed;
    parent.addAndMakeVisible (dimmed);

    if (throughFading)
        fading::setAlpha (dimmed, alpha);
    else
        dimmed.setAlpha (alpha);

    juce::Graphics g (image);
    // Set before the transform is added, so the clip is in image pixels and stays put whatever the
    // scale and offset.
    g.reduceClipRegion (clip);

    if (rounded)
    {
        juce::Path shape;
        shape.addRoundedRectangle (20.0f, 30.0f, 300.0f, 200.0f, 25.0f);
        g.reduceClipRegion (shape);
    }

    g.addTransform (transform);
    // Painting the parent, not the component itself, lets JUCE reach Dimmed as a child, with its
    // offset and alpha applied; false means that alpha levels are respected.
    parent.paintEntireComponent (g, false);
    return image;
}
} // namespace

TEST (FadedPainting, DimmedComponentsGiveJucesLayerPixelsByteForByte)
{
    const juce::Rectangle<int> everything (0, 0, 420, 300);
    juce::RectangleList<int> pieces ({ 13, 21, 97, 61 });
    pieces.add ({ 150, 40, 201, 170 });

    const struct
    {
        const char* what;
        juce::AffineTransform transform;
    } placements[] = {
        { "1x", {} },
        { "1x moved by whole pixels", juce::AffineTransform::translation (17.0f, 52.0f) },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.4f, 7.7f) },
    };

    const struct
    {
        const char* what;
        // everything is a single rectangle, so binding it here makes a temporary list; the braces
        // of the aggregate initialisation extend its life to that of clips. A constructor taking
        // the reference would end that and leave it dangling.
        const juce::RectangleList<int>& clip;
        bool rounded;
    } clips[] = { { "whole image", everything, false }, { "pieces", pieces, false }, { "rounded", everything, true } };

    // The pages' dimmed alphas, and the ends where JUCE's factors reach a plain blend or nearly nothing.
    const float alphas[] = { 0.35f, 0.42f, 0.5f, 0.68f, 0.99f, 0.996f, 0.003f };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& p : placements)
            for (const auto& c : clips)
                for (const auto alpha : alphas)
                {
                    SCOPED_TRACE (juce::String (p.what) + ", " + c.what + ", alpha " + juce::String (alpha)
                                  + (format == juce::Image::RGB ? ", opaque target" : ", transparent target"));
                    const auto juces = paintedDimmed (false, alpha, format, p.transform, c.clip, c.rounded);
                    const auto faded = paintedDimmed (true, alpha, format, p.transform, c.clip, c.rounded);
                    EXPECT_EQ (largestChannelDifference (juces, faded), 0);
                }
}

TEST (FadedPainting, LayOverDeclinesWhatItCannotBlend)
{
    const juce::Image layer (juce::Image::ARGB, 10, 10, true);
    juce::Image rgb (juce::Image::RGB, 20, 20, true);
    juce::Image none;
    EXPECT_FALSE (fading::layOver (rgb, layer, { 0, 0, 10, 10 }, 0.5f));
    EXPECT_FALSE (fading::layOver (none, layer, { 0, 0, 10, 10 }, 0.5f));

    // A layer partly off the target is laid over where they meet only.
    juce::Image argb (juce::Image::ARGB, 20, 20, true);
    // Created uncleared, so its pixels are undefined until the clear below fills them.
    juce::Image opaque (juce::Image::ARGB, 10, 10, false);
    opaque.clear (opaque.getBounds(), juce::Colours::white);
    EXPECT_TRUE (fading::layOver (argb, opaque, { 15, 15, 10, 10 }, 0.5f));
    EXPECT_GT (argb.getPixelAt (19, 19).getAlpha(), 0);
    // The layer starts at 15, 15 and would end at 25, past the 20 pixel target: 19, 19 is the last
    // pixel they share, and 14, 14 lies just outside the layer's corner.
    EXPECT_EQ (argb.getPixelAt (14, 14).getAlpha(), 0);
}
