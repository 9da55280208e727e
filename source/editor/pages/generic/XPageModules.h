#pragma once

// The fixed modules of the generic pages Engine (1), Layers (2), Aura (3) and Drift (4): title, bounds in
// page coordinates (the 1180 x 720 area below the header) and panel colour. The knob layout and the frame
// painter read the same table, so panels and the controls placed on them cannot drift apart.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage
{
constexpr int pageEngine = 1;
constexpr int pageLayers = 2;
constexpr int pageAura = 3;
constexpr int pageDrift = 4;

struct Module
{
    const char* title;
    int x, y, width, height;
    juce::uint32 rgb; // panel colour, 0xRRGGBB

    juce::Rectangle<int> bounds() const noexcept { return { x, y, width, height }; }
    juce::Colour panelColour() const noexcept { return juce::Colour (0xff000000u | rgb); }
};

struct ModuleList
{
    const Module* first = nullptr;
    int size = 0;

    const Module* begin() const noexcept { return first; }
    const Module* end() const noexcept { return first + size; }
    bool isEmpty() const noexcept { return size == 0; }
};

// The page's modules in table order, which is also the order their panels are drawn; empty for any page
// other than 1-4.
ModuleList modulesForPage (int page) noexcept;

// The module with exactly this title on the page, or null.
const Module* findModule (int page, const juce::String& title) noexcept;
} // namespace halvane::editor::xpage
