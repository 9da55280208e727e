#pragma once

// Everything behind the generic pages' controls, in page coordinates: the background, one panel per
// module (title, tagline, fixed colour) and the page's live visuals, in that order.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage
{
// Paints page 1-4 (Engine, Layers, Aura, Drift); any other page gets nothing.
void paintGenericPage (juce::Graphics& g, int page, const PaintInputs& in);

// The background and panels depend only on the page: they are drawn once into an image at the context's
// pixel scale and copied on each repaint, which at 30 Hz saves most of a frame's fill work. The copy is
// pixel for pixel what painting them directly gives, but only where the page lands on whole device
// pixels; elsewhere it would be resampled, so the caller says which case it is.
class FrameCache
{
public:
    // Paints page 1-4 as paintGenericPage does: the static part from the kept image when the page lies
    // on whole pixels, else afresh.
    void paint (juce::Graphics& g, int page, const PaintInputs& in, bool onWholePixels = true);

    // Drops the image (it is made again on the next paint).
    void clear();

    bool holds (int page) const noexcept { return image.isValid() && cachedPage == page; }

private:
    juce::Image image;
    int cachedPage = 0;
    float cachedScale = 0.0f;
};

// The same, split so the parts can be timed and checked on their own.
void paintBackground (juce::Graphics& g);
void paintPanels (juce::Graphics& g, int page);
void paintVisuals (juce::Graphics& g, int page, const PaintInputs& in);
} // namespace halvane::editor::xpage
