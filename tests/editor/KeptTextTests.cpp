// Text drawn from a kept layout gives the pixels of JUCE drawing it, byte for byte: through KeptText
// against Graphics::drawFittedText, and the knobs' labels against juce::Label with JUCE's look, under the
// scales and offsets the window paints with, on both image formats, and again after the text, font or
// area changed under a layout already kept.

#include "editor/look/Fonts.h"
#include "editor/look/KeptText.h"
#include "editor/support/EditorHarness.h"

#include <gtest/gtest.h>

using halvane::editor::KeptText;
using halvane::editor::KeptTextLabel;
using halvane::editor::makeFont;

namespace
{
// One way of painting: the transform put on the context before drawing, and the pixel format drawn
// into, which also decides how opaque the ground is.
struct Place
{
    const char* name;
    juce::AffineTransform transform;
    juce::Image::PixelFormat format;
};

const Place places[] = {
    { "1x", {}, juce::Image::ARGB },
    { "1x opaque", {}, juce::Image::RGB },
    { "moved", juce::AffineTransform::translation (3.0f, 7.0f), juce::Image::ARGB },
    { "2x", juce::AffineTransform::scale (2.0f), juce::Image::ARGB },
    { "2x opaque", juce::AffineTransform::scale (2.0f), juce::Image::RGB },
    { "1.5x moved", juce::AffineTransform::scale (1.5f).translated (5.0f, 2.0f), juce::Image::ARGB },
};

// One drawFittedText call as data. The area is in coordinates before the Place's transform, so at
// 2x the box { 4, 3, 90, 16 } covers 180 by 32 pixels from (8, 6).
struct Text
{
    juce::String text;
    float height;
    juce::Rectangle<int> area;
    juce::Justification justification;
    int lines;
};

// Short and long texts, squeezed and cut ones, every justification the pages use.
const Text texts[] = {
    { "CUTOFF", 11.8f, { 4, 3, 90, 16 }, juce::Justification::centred, 1 },
    { "-12.5 dB", 10.6f, { 0, 20, 70, 15 }, juce::Justification::centred, 1 },
    { "FILTER ENVELOPE", 13.0f, { 10, 40, 160, 26 }, juce::Justification::centredLeft, 1 },
    { "SPECTRAL AIR", 9.5f, { 20, 70, 150, 14 }, juce::Justification::bottomRight, 1 },
    { "A much longer caption than the box can hold", 10.0f, { 6, 90, 120, 13 }, juce::Justification::centredRight, 1 },
    { "Two lines of text in a box made for them", 10.2f, { 8, 104, 110, 28 }, juce::Justification::centredTop, 2 },
    { "ENV +0.62", 10.4f, { 140, 3, 40, 12 }, juce::Justification::centred, 1 },
};

// The size holds every text at the largest scale: the boxes reach x 180 and y 132, which 2x brings
// to 360 and 264. A box added further out needs a larger image, or its text is cut off in both
// pictures and goes uncompared.
juce::Image blankTarget (const Place& place)
{
    juce::Image image (place.format, 380, 280, true);
    juce::Graphics g (image);
    // ARGB targets get a translucent ground and RGB ones an opaque ground, so text is blended onto
    // both kinds.
    g.fillAll (juce::Colour (18, 22, 31).withAlpha (place.format == juce::Image::ARGB ? 0.7f : 1.0f));
    return image;
}

// Both ways of drawing come through here with the same ground, transform, colour and font, so only
// the draw call can make the pictures differ. The font is set on the context and not handed to the
// call.
template <typename Draw>
juce::Image drawn (const Place& place, const Text& t, Draw&& draw)
{
    auto image = blankTarget (place);
    juce::Graphics g (image);
    g.addTransform (place.transform);
    g.setColour (juce::Colours::white.withAlpha (0.72f));
    g.setFont (makeFont (t.height));
    draw (g, t);
    return image;
}

juce::Image drawnByJuce (const Place& place, const Text& t)
{
    // No minimum horizontal scale is given, so JUCE's default squeezing of long texts is what
    // KeptText has to match.
    return drawn (place, t, [] (juce::Graphics& g, const Text& x) { g.drawFittedText (x.text, x.area, x.justification, x.lines); });
}
} // namespace

TEST (KeptText, DrawsThePixelsOfDrawFittedText)
{
    for (const auto& place : places)
    {
        // One KeptText through every text: each must be laid out again, never drawn from the last layout.
        KeptText kept;

        for (const auto& t : texts)
            for (int pass = 0; pass < 2; ++pass)
            {
                // The first pass brings a text the object has not just drawn, the second repeats
                // it with the same arguments, so both the fresh and the kept layout are compared
                // with JUCE.
                const auto ours = drawn (
                    place, t, [&kept] (juce::Graphics& g, const Text& x) { kept.draw (g, x.text, x.area, x.justification, x.lines); });
                EXPECT_TRUE (halvane::test::editor::imagesIdentical (ours, drawnByJuce (place, t)))
                    << place.name << ": \"" << t.text << "\" pass " << pass;
            }
    }
}

// Each variant differs from the first text in one respect. A KeptText that overlooked that one
// when deciding whether its layout still fits would draw the old picture and fail here.
TEST (KeptText, LaysOutAgainWhenOnlyOneArgumentChanges)
{
    const Text first { "RESONANCE", 11.8f, { 4, 3, 90, 16 }, juce::Justification::centred, 1 };
    auto moved = first;
    moved.area = moved.area.translated (0, 9);
    auto narrower = first;
    narrower.area = narrower.area.withWidth (40);
    auto taller = first;
    // The height reaches KeptText only as the font set on the context, so this variant checks that
    // the font counts although it is no argument of draw.
    taller.height = 13.0f;
    auto renamed = first;
    // As long as the first text and different only in the last letter, so comparing lengths or
    // opening letters would not be enough.
    renamed.text = "RESONANCF";
    auto leftAligned = first;
    leftAligned.justification = juce::Justification::centredLeft;

    const Place& place = places[0];

    for (const auto& next : { moved, narrower, taller, renamed, leftAligned })
    {
        // A new object for each variant, so that the layout it holds is the first text's and not
        // the previous variant's.
        KeptText kept;
        const auto keptDraw = [&kept] (juce::Graphics& g, const Text& x) { kept.draw (g, x.text, x.area, x.justification, x.lines); };
        // This picture is thrown away; the call is there to leave a layout behind.
        drawn (place, first, keptDraw);
        EXPECT_TRUE (halvane::test::editor::imagesIdentical (drawn (place, next, keptDraw), drawnByJuce (place, next))) << next.text;
    }
}

namespace
{
// One label's settings. An empty outline or background means that the colour is never set, so the
// label keeps its default.
struct LabelCase
{
    const char* name;
    juce::String text;
    float height;
    juce::Justification justification;
    bool enabled;
    std::optional<juce::Colour> outline, background;
};

template <typename LabelType>
juce::Image paintedLabel (const Place& place, const LabelCase& c, LabelType& label)
{
    label.setText (c.text, juce::dontSendNotification);
    label.setFont (makeFont (c.height));
    label.setJustificationType (c.justification);
    label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.96f));
    label.setEnabled (c.enabled);

    if (c.outline)
        label.setColour (juce::Label::outlineColourId, *c.outline);

    if (c.background)
        label.setColour (juce::Label::backgroundColourId, *c.background);

    auto image = blankTarget (place);
    juce::Graphics g (image);
    g.addTransform (place.transform);
    // paintEntireComponent paints from the component's own corner, so the origin is moved by hand
    // to its position. Under "1.5x moved" a label at (12, 9) starts at (23, 15.5), which puts its
    // top edge between two pixel rows.
    g.setOrigin (label.getPosition());
    label.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (KeptTextLabel, PaintsThePixelsOfJucesLabel)
{
    const LabelCase cases[] = {
        { "name", "CUTOFF", 11.8f, juce::Justification::centred, true, {}, {} },
        { "value", "1.25 kHz", 10.6f, juce::Justification::centred, true, {}, {} },
        { "disabled", "DRIVE", 11.8f, juce::Justification::centred, false, {}, {} },
        { "too long", "ENVELOPE AMOUNT TO CUTOFF", 11.8f, juce::Justification::centred, true, {}, {} },
        { "left", "Q", 10.6f, juce::Justification::centredLeft, true, {}, {} },
        { "outlined", "MIX", 10.6f, juce::Justification::centred, true, juce::Colours::orange.withAlpha (0.5f), {} },
        { "on a background", "MIX", 10.6f, juce::Justification::centred, true, {}, juce::Colours::teal.withAlpha (0.4f) },
    };

    for (const auto& place : places)
        for (const auto& c : cases)
        {
            // New labels for every case: paintedLabel sets outline and background only when given,
            // so a reused label would carry the orange outline into the next case.
            juce::Label jucesLabel;
            KeptTextLabel keptLabel;

            for (auto* label : { static_cast<juce::Label*> (&jucesLabel), static_cast<juce::Label*> (&keptLabel) })
                label->setBounds (12, 9, 74, 16);

            EXPECT_TRUE (halvane::test::editor::imagesIdentical (paintedLabel (place, c, keptLabel), paintedLabel (place, c, jucesLabel)))
                << place.name << ": " << c.name;
        }
}

TEST (KeptTextLabel, FollowsNewTextAndSize)
{
    // A value label changes its text with every turn of the knob and its size with the window.
    const Place& place = places[3];
    // One label lives through the whole test, so each comparison begins with whatever the step
    // before left in it.
    KeptTextLabel keptLabel;
    keptLabel.setBounds (0, 0, 60, 15);
    const LabelCase first { "first", "0.50", 10.6f, juce::Justification::centred, true, {}, {} };
    paintedLabel (place, first, keptLabel);

    auto turned = first;
    turned.text = "0.51";

    // The first step changes only the text, the second moves and widens the label, and the third
    // only narrows it from 90 to 30.
    for (const auto bounds :
         { juce::Rectangle<int> (0, 0, 60, 15), juce::Rectangle<int> (4, 2, 90, 15), juce::Rectangle<int> (4, 2, 30, 15) })
    {
        juce::Label jucesLabel;
        jucesLabel.setBounds (bounds);
        keptLabel.setBounds (bounds);
        EXPECT_TRUE (
            halvane::test::editor::imagesIdentical (paintedLabel (place, turned, keptLabel), paintedLabel (place, turned, jucesLabel)))
            << bounds.toString();
    }
}
