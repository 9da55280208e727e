/*
 * Paints button bodies and captions from a style that is looked up by component ID at each paint.
 * The body goes through a kept picture: its key is built from the style, size and state, and the
 * layers are painted from the shadow up to the LED. The caption is drawn directly on top, since
 * its text differs from button to button. The geometry, colour and caption rules are plain
 * functions without state, so body and caption agree only as long as their separate margins fit
 * together.
 */
#include "editor/look/ButtonLookAndFeel.h"

#include "editor/look/Fonts.h"
#include "editor/render/StillLayer.h"
#include "editor/render/ClippedPaint.h"

namespace halvane::editor
{
namespace
{
// Moves every edge in by d; width and height never drop below 0.
juce::Rectangle<float> inset (juce::Rectangle<float> r, float d) noexcept
{
    // The corner moves in even when the size is used up: a width of 1 with d = 0.8 gives width 0,
    // with x still 0.8 further right.
    return { r.getX() + d, r.getY() + d, juce::jmax (r.getWidth() - 2.0f * d, 0.0f), juce::jmax (r.getHeight() - 2.0f * d, 0.0f) };
}

// Shared by the engine status caption and its outline, so both change together with the toggle.
// The LEDs have their own pair in ledColour.
const juce::Colour statusOn (100, 235, 132);
const juce::Colour statusOff (255, 92, 96);
} // namespace

namespace buttonlook
{
namespace
{

// Whole-pixel counterpart of inset for caption areas, with separate margins for the sides and for
// top and bottom.
juce::Rectangle<int> insetSides (juce::Rectangle<int> r, int horizontal, int vertical) noexcept
{
    return { r.getX() + horizontal, r.getY() + vertical, juce::jmax (r.getWidth() - 2 * horizontal, 0),
             juce::jmax (r.getHeight() - 2 * vertical, 0) };
}

// Takes at most the width there is, so a narrow button ends with an empty area and not a negative
// one.
juce::Rectangle<int> trimRight (juce::Rectangle<int> r, int n) noexcept
{
    return r.withWidth (r.getWidth() - juce::jmin (r.getWidth(), n));
}
} // namespace

Style styleForComponentId (const juce::String& id) noexcept
{
    if (id == "tab-button")
        return Style::tab;
    if (id == "primary-action")
        return Style::primary;
    if (id == "secondary-action")
        return Style::secondary;
    if (id == "panic-action")
        return Style::panic;
    if (id == "effect-toggle")
        return Style::effectToggle;
    if (id == "engine-status-toggle")
        return Style::engineStatus;
    if (id == "engine-header-toggle")
        return Style::engineHeader;
    if (id == "filter-header-toggle")
        return Style::filterHeader;
    return Style::neutral;
}

// An empty result means the style has no LED, and drawBackground then leaves that layer out.
std::optional<Led> ledFor (Style style) noexcept
{
    switch (style)
    {
        // The values are positional and follow the field order of Led, with the lit value before
        // the unlit one in each pair. Here the core is 8 wide and the lit glow grows by 5 on each
        // side, to 18.
        case Style::effectToggle: return Led { 8.0f, 16.0f, 3.0f, 0.48f, 5.0f, 2.0f, 0.42f, 0.16f, 0.96f, 0.50f, 0.55f, 0.16f };
        case Style::filterHeader: return Led { 6.0f, 11.0f, 2.0f, 0.38f, 2.6f, 1.2f, 0.22f, 0.10f, 0.84f, 0.42f, 0.34f, 0.10f };
        case Style::engineHeader: return Led { 5.0f, 8.0f, 2.0f, 0.38f, 2.6f, 1.2f, 0.22f, 0.10f, 0.84f, 0.42f, 0.34f, 0.10f };
        case Style::tab:
        case Style::primary:
        case Style::secondary:
        case Style::panic:
        case Style::engineStatus:
        case Style::neutral: break;
    }

    return std::nullopt;
}

juce::Rectangle<float> bodyArea (juce::Rectangle<float> bounds) noexcept { return inset (bounds, 0.8f); }

// The margin counts from the body, not from the bounds. For a filter header of 100 x 30 the body
// ends at 99.2, so the centre lies at x = 99.2 - 11 = 88.2 and y = 15.
juce::Point<float> ledCentre (juce::Rectangle<float> bounds, const Led& led) noexcept
{
    const auto r = bodyArea (bounds);
    return { r.getRight() - led.margin, r.getY() + r.getHeight() * 0.5f };
}

juce::Colour ledColour (bool on) noexcept { return on ? juce::Colour (82, 224, 126) : juce::Colour (70, 92, 128); }

// Works in two passes: styles with a layout of their own return from the first switch, the others
// share the area and font set after it and get their colour from the second.
Caption captionFor (Style style, juce::Rectangle<int> bounds, const juce::String& text, bool toggled, bool highlighted) noexcept
{
    const auto width = bounds.getWidth();
    // Buttons up to 36 px wide get the larger font.
    const auto buttonFont = width > 36 ? 13.0f : 16.0f;
    // Picks between a resting and a hovered opacity of white.
    const auto white = [highlighted] (float normal, float hot) { return juce::Colours::white.withAlpha (highlighted ? hot : normal); };

    Caption caption;

    switch (style)
    {
        case Style::tab:
            caption.area = insetSides (bounds, 6, 0);
            caption.fontHeight = toggled ? 12.4f : 11.8f;
            caption.colour = toggled ? juce::Colour (184, 194, 218).withAlpha (0.96f) : white (0.52f, 0.78f);
            return caption;

        case Style::engineStatus:
        {
            // A line break in the text is what asks for two lines; the font shrinks with it to fit
            // both.
            const auto twoLines = text.containsChar ('\n');
            caption.area = insetSides (bounds, 4, 2);
            caption.fontHeight = twoLines ? 8.8f : 9.6f;
            caption.colour = (toggled ? statusOn : statusOff).withAlpha (highlighted ? 1.0f : 0.92f);
            caption.lines = twoLines ? 2 : 1;
            return caption;
        }

        case Style::engineHeader:
            // The text ends 15 px from the right edge, clear of the LED: its lit glow reaches 0.8
            // + 8 + 2.5 + 2.6 = 13.9 px in from there.
            caption.area = trimRight (insetSides (bounds, 5, 0), 10);
            caption.fontHeight = 8.6f;
            caption.colour = white (0.76f, 0.92f);
            caption.justification = juce::Justification::centredLeft;
            return caption;

        case Style::filterHeader:
            // Ends 20 px from the right edge, while the lit glow reaches 0.8 + 11 + 3 + 2.6 = 17.4
            // px in.
            caption.area = trimRight (insetSides (bounds, 7, 0), 13);
            caption.fontHeight = buttonFont;
            caption.colour = white (0.76f, 0.92f);
            return caption;

        case Style::effectToggle:
        case Style::panic:
        case Style::primary:
        case Style::secondary:
        case Style::neutral: break;
    }

    // The margin applies to each side: a width of 100 leaves 64, a width of 60 leaves 52.
    caption.area = insetSides (bounds, width > 60 ? 18 : 4, 0);
    caption.fontHeight = buttonFont;

    switch (style)
    {
        case Style::effectToggle:
            // Trimmed on the right only, to make room for the LED. At a width of 100 the text area
            // runs from 18 to 64, so the caption is centred left of the button's middle.
            caption.area = trimRight (caption.area, 18);
            caption.colour = white (0.76f, 0.92f);
            break;
        case Style::panic: caption.colour = juce::Colour (255, 218, 220).withAlpha (highlighted ? 1.0f : 0.94f); break;
        case Style::primary: caption.colour = juce::Colour (194, 202, 224).withAlpha (highlighted ? 0.98f : 0.90f); break;
        case Style::secondary: caption.colour = juce::Colour (230, 234, 244).withAlpha (highlighted ? 0.92f : 0.82f); break;
        // The four styles before neutral have already returned above; they are listed to keep the
        // switch complete without a default.
        case Style::tab:
        case Style::engineStatus:
        case Style::engineHeader:
        case Style::filterHeader:
        case Style::neutral: caption.colour = white (0.76f, 0.92f); break;
    }

    return caption;
}
} // namespace buttonlook

namespace
{
using buttonlook::Style;

// The tint of an action style. Strong selects the wider glow lines and the higher opacities in
// drawBackground.
struct Accent
{
    juce::Colour colour;
    bool strong = false;
};

// Styles without an accent get a plain white tint in place of the coloured one and no glow.
std::optional<Accent> accentFor (Style style) noexcept
{
    switch (style)
    {
        case Style::primary: return Accent { juce::Colour (152, 72, 96), true };
        case Style::panic: return Accent { juce::Colour (212, 66, 72), true };
        case Style::secondary: return Accent { juce::Colour (198, 206, 228), false };
        case Style::tab:
        case Style::effectToggle:
        case Style::engineStatus:
        case Style::engineHeader:
        case Style::filterHeader:
        case Style::neutral: break;
    }

    return std::nullopt;
}

// Runs from the top left to the bottom right corner; callers add the stops in between.
juce::ColourGradient diagonal (juce::Rectangle<float> r, juce::Colour start, juce::Colour end)
{
    return { start, r.getX(), r.getY(), end, r.getRight(), r.getBottom(), false };
}

// Takes the body rectangle, already inset. Hovering changes only a tab that is off, and pressing
// only one that is on.
void drawTabBackground (juce::Graphics& g, juce::Rectangle<float> r, bool toggled, bool highlighted, bool down)
{
    const juce::Colour accent (156, 176, 210);

    g.setColour (juce::Colours::black.withAlpha (0.34f));
    clipped::fillRoundedRectangle (g, r.translated (0.0f, 2.0f), 9.0f);

    // Drawn before the fill, which then tints the part inside the body. The first line, 2.4 wide
    // and centred 0.4 inside the edge, reaches 0.8 outside the body, just the margin bodyArea
    // leaves.
    if (toggled)
    {
        g.setColour (accent.withAlpha (down ? 0.20f : 0.30f));
        clipped::drawRoundedRectangle (g, inset (r, 0.4f), 9.0f, 2.4f);
        g.setColour (accent.withAlpha (0.12f));
        clipped::drawRoundedRectangle (g, inset (r, 2.2f), 7.5f, 1.4f);
    }

    const auto start = toggled ? accent.withAlpha (down ? 0.18f : 0.26f) : juce::Colours::white.withAlpha (highlighted ? 0.08f : 0.04f);
    auto fill = diagonal (r, start, juce::Colours::black.withAlpha (0.62f));
    fill.addColour (0.42, juce::Colour (14, 18, 26).withAlpha (toggled ? 0.96f : 0.88f));
    fill.addColour (0.78, juce::Colour (10, 14, 20).withAlpha (0.96f));
    g.setGradientFill (fill);
    clipped::fillRoundedRectangle (g, r, 9.0f);

    g.setColour (toggled ? accent.withAlpha (0.58f) : juce::Colours::white.withAlpha (highlighted ? 0.24f : 0.12f));
    clipped::drawRoundedRectangle (g, inset (r, 0.5f), 9.0f, 1.0f);

    // The underline goes last, over the fill and outline. It keeps 10 px from each side, so a tab
    // 20 px wide or less gets a width of 0.
    if (toggled)
    {
        g.setColour (accent.withAlpha (0.92f));
        clipped::fillRoundedRectangle (g, { r.getX() + 10.0f, r.getBottom() - 3.0f, juce::jmax (r.getWidth() - 20.0f, 0.0f), 2.0f }, 1.0f);
    }
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> bounds, const buttonlook::Led& led, bool on)
{
    const auto centre = buttonlook::ledCentre (bounds, led);
    const juce::Rectangle<float> core (centre.x - led.diameter * 0.5f, centre.y - led.diameter * 0.5f, led.diameter, led.diameter);
    const auto colour = buttonlook::ledColour (on);

    // From back to front: dark socket, glow, core, rim. The lit glow is wider than the socket and
    // spills over it; for an effect toggle that is 18 against 14.
    g.setColour (juce::Colours::black.withAlpha (led.socketAlpha));
    clipped::fillEllipse (g, core.expanded (led.socketGrow));
    g.setColour (colour.withAlpha (on ? led.glowAlphaOn : led.glowAlphaOff));
    clipped::fillEllipse (g, core.expanded (on ? led.glowGrowOn : led.glowGrowOff));
    g.setColour (colour.withAlpha (on ? led.coreAlphaOn : led.coreAlphaOff));
    clipped::fillEllipse (g, core);
    g.setColour (juce::Colours::white.withAlpha (on ? led.rimAlphaOn : led.rimAlphaOff));
    clipped::drawEllipse (g, inset (core, 0.7f), 1.0f);
}

// For styles other than the tab, hovering changes only the outline, pressing only the glow and
// fill, and the toggle state only the LED and the engine status outline.
void drawBackground (juce::Graphics& g, juce::Rectangle<float> bounds, Style style, bool toggled, bool highlighted, bool down)
{
    const auto r = buttonlook::bodyArea (bounds);

    if (style == Style::tab)
    {
        drawTabBackground (g, r, toggled, highlighted, down);
        return;
    }

    const auto accent = accentFor (style);

    g.setColour (juce::Colours::black.withAlpha (0.34f));
    clipped::fillRoundedRectangle (g, r.translated (0.0f, 2.0f), 9.0f);

    if (accent)
    {
        // One opacity drives all three glow layers, so they fade together when pressed. A strong
        // accent at rest gives 0.30, 0.165 and 0.084.
        const auto a = accent->strong ? (down ? 0.24f : 0.30f) : (down ? 0.16f : 0.20f);
        g.setColour (accent->colour.withAlpha (a));
        clipped::drawRoundedRectangle (g, inset (r, 1.0f), 9.0f, accent->strong ? 3.0f : 2.2f);
        g.setColour (accent->colour.withAlpha (a * 0.55f));
        clipped::drawRoundedRectangle (g, inset (r, 2.6f), 8.0f, accent->strong ? 2.0f : 1.5f);
        g.setColour (accent->colour.withAlpha (a * 0.28f));
        clipped::fillRoundedRectangle (g, inset (r, accent->strong ? 4.0f : 4.8f), 6.6f);
    }

    const auto start = accent ? accent->colour.withAlpha (accent->strong ? (down ? 0.24f : 0.34f) : (down ? 0.16f : 0.22f))
                              : juce::Colours::white.withAlpha (down ? 0.055f : 0.085f);
    auto fill = diagonal (r, start, juce::Colours::black.withAlpha (0.58f));

    // An extra stop carries the tint further in before the dark one at 0.42 takes over.
    if (accent)
        fill.addColour (0.18, accent->colour.withAlpha (accent->strong ? 0.18f : 0.10f));

    fill.addColour (0.42, juce::Colour (13, 16, 24).withAlpha (0.92f));
    g.setGradientFill (fill);
    clipped::fillRoundedRectangle (g, r, 9.0f);

    juce::Colour outline;

    // The accent comes first, then the engine status colour, then white.
    if (accent)
        outline = accent->colour.withAlpha (accent->strong ? (highlighted ? 0.78f : 0.54f) : (highlighted ? 0.48f : 0.34f));
    else if (style == Style::engineStatus)
        outline = (toggled ? statusOn : statusOff).withAlpha (highlighted ? 0.62f : 0.42f);
    else
        outline = juce::Colours::white.withAlpha (highlighted ? 0.30f : 0.18f);

    g.setColour (outline);
    clipped::drawRoundedRectangle (g, inset (r, 0.5f), 9.0f, 1.1f);

    g.setColour (juce::Colours::black.withAlpha (0.34f));
    clipped::drawRoundedRectangle (g, inset (r, 2.0f), 7.0f, 1.0f);

    // Passes the full bounds, as ledCentre does the inset itself; handing over r would inset
    // twice.
    if (const auto led = buttonlook::ledFor (style))
        drawLed (g, bounds, *led, toggled);
}
} // namespace

// A background depends only on the style, the size and the state: buttons alike (the twelve tabs, the
// effect toggles) share one kept picture of it.
void HalvaneButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted,
                                                     bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const auto style = buttonlook::styleForComponentId (button.getComponentID());
    const auto toggled = button.getToggleState();
    // Holds each value that drawBackground reads. Anything new that affects the picture has to be
    // added here too, or a button could show a picture made for another state.
    const auto key =
        StillKey().add (juce::String ("button")).add ((int) style).add (bounds).add (toggled).add (highlighted).add (down).get();

    // The callback has to paint into the Graphics it is given, not into g, as its result is what
    // gets kept.
    StillLayer::shared (g, bounds, key)
        .draw (g, bounds, key, [&] (juce::Graphics& still) { drawBackground (still, bounds, style, toggled, highlighted, down); });
}

// The pressed state is ignored here: it shows in the body only.
void HalvaneButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    const auto style = buttonlook::styleForComponentId (button.getComponentID());
    const auto text = button.getButtonText();
    const auto caption = buttonlook::captionFor (style, button.getLocalBounds(), text, button.getToggleState(), highlighted);

    g.setColour (caption.colour);
    g.setFont (makeFont (caption.fontHeight));
    // Text too long for the area is squeezed and then shortened by JUCE, within the given number
    // of lines.
    g.drawFittedText (text, caption.area, caption.justification, caption.lines);
}
} // namespace halvane::editor
