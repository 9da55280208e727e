#pragma once

// The body every page paints under a module panel's header: drop shadow, accent-tinted gradient,
// outline and inner line. Pages differ only in the constants, so each passes its own style.

#include "editor/render/PanelFill.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor::modulepanel
{
struct Style
{
    float edgeInset; // of the panel inside its area; 0.5 puts 1 px outlines on whole pixels
    float cornerSize;
    float shadowAlpha;
    float tintAlpha;      // of the accent at the top left of the body gradient
    juce::Colour bodyEnd; // at the bottom right
    double midStop;
    juce::Colour midColour;
    double lateStop;
    juce::Colour lateColour;
    float outlineAlpha; // of the accent
    float outlineThickness;
    float innerLineAlpha; // of white
    float innerCornerSize;
};

// The dark body the effects and modulator pages share; they differ only in outline and inner line.
Style darkBodyStyle (float outlineAlpha, float outlineThickness, float innerLineAlpha, float innerCornerSize);

void drawBody (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style);

// The outline and inner line alone, for a page that fills the shadows and bodies of its panels together.
void drawOutline (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style);

// g.setColour (colour); g.drawRoundedRectangle (r, corner, thickness): the same pixels, the rows between the
// corners of a tall one filled from one row of JUCE's edge table where g's target allows it.
void strokeRoundedOutline (juce::Graphics& g, juce::Rectangle<float> r, float corner, float thickness, juce::Colour colour);

// Every pixel drawBody can touch for an area: the outline's antialiasing just outside it and the
// shadow 3 px below it. A kept picture of a panel covers this.
juce::Rectangle<float> paintedArea (juce::Rectangle<int> area);

// The shadow and body of drawBody as a panel for panelfill's fills, and its outline and inner line drawn
// over them (where g's clip reaches the area).
panelfill::ShadowedPanel shadowedPanel (juce::Rectangle<int> area, juce::Colour accent, const Style& style);
void strokePanel (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent, const Style& style);
} // namespace halvane::editor::modulepanel
