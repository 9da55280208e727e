#pragma once

// The still part of what the editor paints behind its widgets (background, header, and on the main page
// the lobes and the preset bar's panel), rendered once per window size and pixel scale and then only
// copied: most repaints cover a small region (the visual, a knob, the meter), and redrawing the large
// gradients and the lobes' strokes for each of them would cost more than everything else together.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace halvane::editor
{
class BackdropCache
{
public:
    // Draws the backdrop of this kind (an id the caller chooses) over the bounds, rendering it first with
    // paintBackdrop when the size, the pixel scale or the kind changed.
    void draw (juce::Graphics& g, juce::Rectangle<int> bounds, int kind,
               const std::function<void (juce::Graphics&)>& paintBackdrop);

    void invalidate() noexcept { image = {}; }
    int getNumRenders() const noexcept { return renders; }

private:
    juce::Image image;
    juce::Rectangle<int> renderedBounds;
    float renderedScale = 0.0f;
    int renderedKind = -1;
    int renders = 0;
};
} // namespace halvane::editor
