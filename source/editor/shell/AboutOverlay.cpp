/*
 * Lays out, draws and closes the about panel. The aboutcard functions are pure geometry and text:
 * the card comes from the editor's and the overlay's sizes, and the button and text rows are then
 * placed inside that card. Layout, painting and hit testing each recompute the card through
 * getCardBounds, so they agree without any stored rectangle. The close button and a click beside
 * the card both end in the editor's closeAboutPanel.
 */
#include "editor/shell/AboutOverlay.h"

#include "editor/PluginEditor.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"

#include <cmath>

namespace halvane::editor
{
namespace aboutcard
{
namespace
{
// The tighter side decides: 1180 x 772 gives 1, and so does 1770 x 772, where the height limits.
float scaleOf (int editorW, int editorH) noexcept { return juce::jmin ((float) editorH / 772.0f, (float) editorW / 1180.0f); }

// Halves go away from zero, so 348.5 becomes 349; juce::roundToInt would take it to the even 348.
int roundAway (float v) noexcept { return (int) std::round (v); }
} // namespace

juce::Rectangle<int> cardBounds (int editorW, int editorH, int overlayW, int overlayH) noexcept
{
    const auto s = scaleOf (editorW, editorH);
    int w = 0, h = 0;

    // The fixed sizes equal the proportional ones at the limits (410 * 0.85 = 348.5, so 349),
    // which keeps the card from jumping as the scale crosses them.
    if (s < 0.85f)
    {
        w = 425;
        h = 349;
    }
    else if (s > 1.35f)
    {
        w = 675;
        h = 554;
    }
    else
    {
        w = roundAway (500.0f * s);
        h = roundAway (410.0f * s);
    }

    // Leaves 24 pixels on each side; a 400 x 300 overlay cuts the 425 x 349 card to 352 x 252. The
    // inner jmax keeps the size from going negative in a tiny overlay.
    const auto cw = juce::jmin (w, juce::jmax (overlayW - 48, 0));
    const auto ch = juce::jmin (h, juce::jmax (overlayH - 48, 0));
    return { overlayW / 2 - cw / 2, overlayH / 2 - ch / 2, cw, ch };
}

juce::Rectangle<int> closeButtonBounds (juce::Rectangle<int> card, int editorW, int editorH) noexcept
{
    // Clamped to the same limits as the card, so the button stops growing and shrinking with it:
    // 86 x 25 at scale 1, 73 x 21 at the smallest.
    const auto t = juce::jlimit (0.85f, 1.35f, scaleOf (editorW, editorH));
    const auto bw = roundAway (86.0f * t);
    const auto bh = roundAway (25.0f * t);
    const auto sb = juce::jmin (roundAway (46.0f * t), card.getHeight());
    return { card.getX() + (card.getWidth() - bw) / 2, card.getY() + card.getHeight() - sb + (sb - bh) / 2, bw, bh };
}

TextRows textRows (juce::Rectangle<int> card) noexcept
{
    // Each removeFromTop cuts a row off what is left of this area, so the order of the calls is
    // the order on screen. Rows and gaps need 160 pixels, and a 410 high card offers 366.
    juce::Rectangle<int> area (card.getX() + 24, card.getY() + 22, juce::jmax (card.getWidth() - 48, 0),
                               juce::jmax (card.getHeight() - 44, 0));
    TextRows rows;
    rows.title = area.removeFromTop (32);
    rows.credit = area.removeFromTop (22);
    area.removeFromTop (10);
    rows.version = area.removeFromTop (19);
    area.removeFromTop (10);
    rows.tagline = area.removeFromTop (19);
    area.removeFromTop (10);
    rows.copyright = area.removeFromTop (19);
    rows.website = area.removeFromTop (19);
    return rows;
}

juce::String creditLine() { return "Designed and built by Pellory Audio"; }
// The sign is two UTF-8 bytes, so the string has to be built with fromUTF8.
juce::String copyrightLine() { return juce::String::fromUTF8 ("\xc2\xa9 Pellory Audio. All rights reserved."); }
juce::String websiteLine() { return "pellory-audio.example"; }
} // namespace aboutcard

AboutOverlay::AboutOverlay (HalvaneStrellAudioProcessorEditor& owner) : editor (owner)
{
    closeButton.setButtonText ("Close");
    closeButton.setLookAndFeel (&halvaneButtonLookAndFeel());
    closeButton.onClick = [this] { editor.closeAboutPanel(); };
    addAndMakeVisible (closeButton);
    setInterceptsMouseClicks (true, true);
}

// The button does not own its look-and-feel, so it lets go of it before being destroyed.
AboutOverlay::~AboutOverlay() { closeButton.setLookAndFeel (nullptr); }

juce::Rectangle<int> AboutOverlay::getCardBounds() const
{
    return aboutcard::cardBounds (editor.getWidth(), editor.getHeight(), getWidth(), getHeight());
}

void AboutOverlay::resized()
{
    // Reads the editor's size too, so the editor must have its new size before the overlay is
    // resized.
    closeButton.setBounds (aboutcard::closeButtonBounds (getCardBounds(), editor.getWidth(), editor.getHeight()));
}

void AboutOverlay::paint (juce::Graphics& g)
{
    const auto card = getCardBounds();
    const auto cardF = card.toFloat();

    g.fillAll (juce::Colours::black.withAlpha (0.68f));

    g.setColour (juce::Colours::black.withAlpha (0.42f));
    g.fillRoundedRectangle (cardF.translated (0.0f, 8.0f), 18.0f);

    juce::ColourGradient body (juce::Colour (36, 42, 56).withAlpha (0.96f), cardF.getX(), cardF.getY(),
                               juce::Colour (8, 10, 18).withAlpha (0.98f), cardF.getRight(), cardF.getBottom(), false);
    body.addColour (0.48, juce::Colour (18, 22, 34).withAlpha (0.98f));
    g.setGradientFill (body);
    g.fillRoundedRectangle (cardF, 18.0f);

    g.setColour (juce::Colour (164, 126, 255).withAlpha (0.3f));
    g.drawRoundedRectangle (cardF, 18.0f, 1.5f);

    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // Inset by 3 with radius 15, which keeps its corners concentric with the card's 18.
    g.drawRoundedRectangle ({ cardF.getX() + 3.0f, cardF.getY() + 3.0f, juce::jmax (cardF.getWidth() - 6.0f, 0.0f),
                              juce::jmax (cardF.getHeight() - 6.0f, 0.0f) },
                            15.0f, 1.0f);

    const auto rows = aboutcard::textRows (card);
    const auto text = [&g] (const juce::String& s, juce::Rectangle<int> row, juce::Colour colour, float height)
    {
        g.setColour (colour);
        g.setFont (makeFont (height));
        g.drawText (s, row, juce::Justification::centred, true);
    };

    const juce::Colour body13 (214, 218, 228);
    text ("Halvane Strell X", rows.title, juce::Colour (232, 226, 255), 24.0f);
    text (aboutcard::creditLine(), rows.credit, juce::Colour (184, 190, 214), 14.0f);
    text ("Version 1.0.1", rows.version, body13, 13.0f);
    text ("Cinematic Pad Synth", rows.tagline, body13, 13.0f);
    text (aboutcard::copyrightLine(), rows.copyright, body13, 13.0f);
    text (aboutcard::websiteLine(), rows.website, juce::Colour (120, 210, 255), 13.0f);
}

void AboutOverlay::mouseUp (const juce::MouseEvent& e)
{
    const auto card = getCardBounds();
    const auto p = e.getPosition();

    // Right and bottom edges are exclusive, so a release exactly on them counts as outside.
    if (p.x >= card.getX() && p.x < card.getRight() && p.y >= card.getY() && p.y < card.getBottom())
        return;

    editor.closeAboutPanel();
}
} // namespace halvane::editor
