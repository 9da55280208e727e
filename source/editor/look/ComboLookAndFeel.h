#pragma once

// The popup menus that combo boxes open: a dark gradient panel with a faint frame, rounded highlight
// plates, thin separators and a 13 px font. Entries that begin with a star (favourites) get a pale plate
// and brighter text. A closed combo box keeps the base look with its owner's colours.

#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor
{
namespace combolook
{
// True when the text's first character is the black star U+2605.
bool isStarred (const juce::String& text) noexcept;

// The plate behind an item: the area inset by 4 left and right and 1 top and bottom, never negative.
juce::Rectangle<float> plateArea (juce::Rectangle<int> area) noexcept;

juce::Rectangle<int> textArea (juce::Rectangle<int> area) noexcept;

juce::Colour textColour (const juce::String& text, bool isActive, bool isHighlighted, const juce::Colour* suppliedColour) noexcept;

constexpr float popupFontHeight = 13.0f;
} // namespace combolook

class HalvaneComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Font getPopupMenuFont() override;
};
} // namespace halvane::editor
