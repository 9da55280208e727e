/*
 * Picks the JUCE 8 or the JUCE 7 call at compile time, so callers can build and measure fonts
 * without a version check.
 */
#include "editor/look/Fonts.h"

namespace halvane::editor
{
juce::Font makeFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height));
#else
    return juce::Font (height);
#endif
}

float textWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace halvane::editor
