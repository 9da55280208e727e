#pragma once

// Every font of the editor comes from here: the default typeface at an explicit height, plain. JUCE 8
// builds fonts from FontOptions and measures text through GlyphArrangement; JUCE 7 has neither.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor
{
juce::Font makeFont (float height);

// Width of the text on one line in the font, in pixels, unrounded.
float textWidth (const juce::Font& font, const juce::String& text);
} // namespace halvane::editor
