#pragma once

// Fitted text whose layout is kept. Graphics::drawFittedText looks its layout up in a cache JUCE shares
// between every caller, keyed by font, text and area; a label that draws the same text on every paint
// keeps its own layout instead and only draws its glyphs. The glyphs drawn are the same.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
class KeptText
{
public:
    // Draws as g.drawFittedText would with g's current font, colour and transform; lays the text out
    // again only when the text, the font or the area's arguments differ from the last call's.
    void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
               int maximumNumberOfLines, float minimumHorizontalScale = 0.0f);

private:
    bool matches (const juce::Font& font, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
                  int maximumNumberOfLines, float minimumHorizontalScale) const;

    juce::GlyphArrangement glyphs;
    juce::Font font;
    juce::String text;
    juce::Rectangle<int> area;
    juce::Justification justification { juce::Justification::left };
    int lines = 0;
    float minimumScale = 0.0f;
    bool laidOut = false;
};

// A label painted as JUCE's look paints one (background, fitted text, outline), its text laid out once
// by a KeptText. While it is being edited JUCE's look paints it.
class KeptTextLabel : public juce::Label
{
public:
    void paint (juce::Graphics& g) override;

private:
    KeptText kept;
};
} // namespace halvane::editor
