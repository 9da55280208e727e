/*
 * Draws the popup menu of the combo boxes: a dark panel with a thin border, then each row with an
 * optional plate behind its text. Whether a text begins with a star decides both the tint of the
 * plate and the colour of the text. The area and colour rules are free functions without state,
 * and the row drawing puts them together, plate first.
 */
#include "editor/look/ComboLookAndFeel.h"

#include "editor/look/Fonts.h"
#include "editor/render/ClippedPaint.h"

namespace halvane::editor
{
namespace combolook
{
// Only the first character counts, so a star after a space or further on has no effect.
bool isStarred (const juce::String& text) noexcept { return text.isNotEmpty() && text[0] == (juce::juce_wchar) 0x2605; }

// Leaves 1 px free above and below, so the plates of adjoining rows stay 2 px apart. A row of 200
// x 24 gives 192 x 22.
juce::Rectangle<float> plateArea (juce::Rectangle<int> area) noexcept
{
    const auto r = area.toFloat();
    return { r.getX() + 4.0f, r.getY() + 1.0f, juce::jmax (r.getWidth() - 8.0f, 0.0f), juce::jmax (r.getHeight() - 2.0f, 0.0f) };
}

juce::Rectangle<int> textArea (juce::Rectangle<int> area) noexcept
{
    // The text starts 8 px inside the plate, whose own margin is 4.
    return { area.getX() + 12, area.getY(), juce::jmax (area.getWidth() - 24, 0), juce::jmax (area.getHeight(), 0) };
}

// Inactive wins over highlighted. A supplied colour replaces the base but not the star's higher
// opacity.
juce::Colour textColour (const juce::String& text, bool isActive, bool isHighlighted, const juce::Colour* suppliedColour) noexcept
{
    const auto starred = isStarred (text);
    const auto base = suppliedColour != nullptr ? *suppliedColour : (starred ? juce::Colour (200, 208, 230) : juce::Colour (178, 188, 214));

    // withAlpha replaces the opacity, so one set in a supplied colour is lost here and in the last
    // case.
    if (! isActive)
        return base.withAlpha (0.35f);

    // brighter leaves the opacity alone, so the built-in colours stay opaque.
    if (isHighlighted)
        return base.brighter (0.18f);

    return base.withAlpha (starred ? 0.96f : 0.82f);
}
} // namespace combolook

void HalvaneComboLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    juce::ColourGradient fill (juce::Colour (13, 17, 24).withAlpha (0.98f), 0.0f, 0.0f, juce::Colour (10, 13, 19).withAlpha (0.98f), 0.0f,
                               (float) height, false);
    fill.addColour (0.45, juce::Colour (12, 15, 22).withAlpha (0.98f));
    g.setGradientFill (fill);
    g.fillRect (0, 0, width, height);

    // Drawn after the fill, which would otherwise cover it.
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawRect (0, 0, width, height, 1);
}

void HalvaneComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                                 bool isHighlighted, bool, bool, const juce::String& text, const juce::String&,
                                                 const juce::Drawable*, const juce::Colour* textColour)
{
    // A separator is only a line at half height, 10 px in from each side; text and highlight do
    // not apply.
    if (isSeparator)
    {
        const auto y = (float) area.getY() + (float) juce::jmax (area.getHeight(), 0) / 2.0f;
        const auto x = (float) area.getX() + 10.0f;
        g.setColour (juce::Colours::white.withAlpha (0.10f));
        g.drawLine (x, y, x + (float) juce::jmax (area.getWidth() - 20, 0), y, 1.0f);
        return;
    }

    const auto plate = combolook::plateArea (area);
    const auto starred = combolook::isStarred (text);

    // The plate follows the highlight even when the item is inactive; only the text is dimmed
    // then.
    if (isHighlighted)
    {
        juce::ColourGradient fill (juce::Colours::white.withAlpha (starred ? 0.16f : 0.10f), plate.getX(), plate.getY(),
                                   juce::Colours::black.withAlpha (0.08f), plate.getRight(), plate.getBottom(), false);
        fill.addColour (0.45, (starred ? juce::Colour (200, 208, 230) : juce::Colour (164, 82, 104)).withAlpha (0.14f));
        g.setGradientFill (fill);
        clipped::fillRoundedRectangle (g, plate, 7.0f);
    }
    else if (starred)
    {
        g.setColour (juce::Colour (200, 208, 230).withAlpha (0.08f));
        clipped::fillRoundedRectangle (g, plate, 7.0f);
    }

    g.setFont (getPopupMenuFont());
    g.setColour (combolook::textColour (text, isActive, isHighlighted, textColour));
    g.drawFittedText (text, combolook::textArea (area), juce::Justification::centredLeft, 1);
}

// Row text takes its font from here as well.
juce::Font HalvaneComboLookAndFeel::getPopupMenuFont() { return makeFont (combolook::popupFontHeight); }
} // namespace halvane::editor
