#pragma once

// The 2 x 2 module grid the Env and Motion Env pages share: four module panels, each with an envelope
// graph and a row of six knobs, and the panel body and header both pages paint.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvane::editor::envlayout
{
struct ModuleLayout
{
    juce::Rectangle<int> area;
    juce::Rectangle<int> graph;
    std::array<juce::Rectangle<int>, 6> knobs;
};

// Modules in the order top left, top right, bottom left, bottom right. Integer arithmetic; sizes that
// come out negative at tiny bounds count as 0.
std::array<ModuleLayout, 4> layoutModules (juce::Rectangle<int> localBounds) noexcept;

// Shadow, tinted body gradient, outline and inner line of one panel.
void drawModuleBody (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent);

// The module header band: the top 25 px (less on a shorter panel), inset by 12 px each side.
constexpr int headerHeight = 25;
constexpr float titleFontHeight = 11.6f;
constexpr float subtitleFontHeight = 9.2f;

// The title at the left of the header band in a box titleWidth wide, the subtitle right-aligned in what
// is left after a further gap (where a page puts its switch).
void drawModuleHeader (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                       juce::Colour accent, int titleWidth, int gapAfterTitle);
} // namespace halvane::editor::envlayout
