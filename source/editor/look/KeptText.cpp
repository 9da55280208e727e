/*
 * Draws fitted text from a layout that is kept between paints. KeptText compares each call's font,
 * text, area, justification, line limit and scale with those of the layout it holds, and builds a
 * new one only on a difference. KeptTextLabel puts this into a label's paint, and leaves the
 * painting to juce::Label while the text is being edited.
 */
#include "editor/look/KeptText.h"

namespace halvane::editor
{
bool KeptText::matches (const juce::Font& f, const juce::String& t, juce::Rectangle<int> a, juce::Justification j, int maximumNumberOfLines,
                        float minimumHorizontalScale) const
{
    // The flag keeps the untouched defaults from passing for a layout before the first one is
    // made. The cheap comparisons come first, text and font last.
    return laidOut && a == area && j == justification && maximumNumberOfLines == lines && minimumHorizontalScale == minimumScale
           && t == text && f == font;
}

void KeptText::draw (juce::Graphics& g, const juce::String& t, juce::Rectangle<int> a, juce::Justification j, int maximumNumberOfLines,
                     float minimumHorizontalScale)
{
    // The same early outs as drawFittedText, so nothing is drawn where it draws nothing.
    if (t.isEmpty() || a.isEmpty() || ! g.clipRegionIntersects (a))
        return;

    const auto& current = g.getCurrentFont();

    if (! matches (current, t, a, j, maximumNumberOfLines, minimumHorizontalScale))
    {
        font = current;
        text = t;
        area = a;
        justification = j;
        lines = maximumNumberOfLines;
        minimumScale = minimumHorizontalScale;
        // addFittedText appends, so without the clear the old glyphs would be drawn along with the
        // new ones.
        glyphs.clear();
        glyphs.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                              justification, lines, minimumScale);
        laidOut = true;
    }

    // The colour comes from g at this point, so a change of colour alone needs no new layout.
    glyphs.draw (g);
}

void KeptTextLabel::paint (juce::Graphics& g)
{
    if (isBeingEdited())
    {
        juce::Label::paint (g);
        return;
    }

    // LookAndFeel_V2::drawLabel step for step, but an outline of no colour is not drawn (it changes no
    // pixel) and the text's layout is kept.
    auto& look = getLookAndFeel();
    g.fillAll (findColour (backgroundColourId));

    const auto alpha = isEnabled() ? 1.0f : 0.5f;
    const auto labelFont = look.getLabelFont (*this);
    g.setColour (findColour (textColourId).withMultipliedAlpha (alpha));
    g.setFont (labelFont);

    const auto textArea = look.getLabelBorderSize (*this).subtractedFrom (getLocalBounds());
    // As many whole lines as fit, but at least one: a height of 30 with a 13 px font gives 2, a
    // height of 10 gives 1 rather than 0.
    kept.draw (g, getText(), textArea, getJustificationType(), juce::jmax (1, (int) ((float) textArea.getHeight() / labelFont.getHeight())),
               getMinimumHorizontalScale());

    const auto outline = findColour (outlineColourId).withMultipliedAlpha (alpha);

    if (! outline.isTransparent())
    {
        g.setColour (outline);
        g.drawRect (getLocalBounds());
    }
}
} // namespace halvane::editor
