#pragma once

// The look of every editor button, chosen by the button's component ID: a dark rounded body with a soft
// shadow, an accent glow for the action styles, a status LED at the right end of the toggle styles, and
// style-specific captions. Colour ids set on a button do not change its look; disabled buttons are
// dimmed by their owners through the component's alpha.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace halvane::editor
{
namespace buttonlook
{
enum class Style
{
    tab,          // "tab-button"
    primary,      // "primary-action"
    secondary,    // "secondary-action"
    panic,        // "panic-action"
    effectToggle, // "effect-toggle"
    engineStatus, // "engine-status-toggle"
    engineHeader, // "engine-header-toggle"
    filterHeader, // "filter-header-toggle"
    neutral       // any other ID, the empty one included
};

// Exact, case-sensitive.
Style styleForComponentId (const juce::String& componentId) noexcept;

struct Led
{
    float diameter;
    float margin; // from the body's right edge to the LED's centre
    float socketGrow;
    float socketAlpha;
    float glowGrowOn, glowGrowOff;
    float glowAlphaOn, glowAlphaOff;
    float coreAlphaOn, coreAlphaOff;
    float rimAlphaOn, rimAlphaOff;
};

std::optional<Led> ledFor (Style style) noexcept;

// The body rectangle: the bounds inset by 0.8, never negative.
juce::Rectangle<float> bodyArea (juce::Rectangle<float> bounds) noexcept;
juce::Point<float> ledCentre (juce::Rectangle<float> bounds, const Led& led) noexcept;
juce::Colour ledColour (bool on) noexcept;

struct Caption
{
    juce::Rectangle<int> area;
    float fontHeight = 13.0f;
    juce::Colour colour;
    juce::Justification justification { juce::Justification::centred };
    int lines = 1;
};

Caption captionFor (Style style, juce::Rectangle<int> bounds, const juce::String& text, bool toggled, bool highlighted) noexcept;
} // namespace buttonlook

class HalvaneButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;
};
} // namespace halvane::editor
