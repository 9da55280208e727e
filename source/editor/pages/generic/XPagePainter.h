#pragma once

// Everything behind the generic pages' controls, in page coordinates: the background, one panel per
// module (title, tagline, fixed colour) and the page's live visuals, in that order.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace halvane::editor::xpage
{
// Paints page 1-4 (Engine, Layers, Aura, Drift); any other page gets nothing.
void paintGenericPage (juce::Graphics& g, int page, const PaintInputs& in);

// Where page 1-4 can change between two paints with the same parameters (activity, clock, LFOs, values
// read from other pages), in page coordinates; everything else changes only with the page's own controls.
// The Aura page has none.
std::vector<juce::Rectangle<float>> liveAreas (int page);

// The same, split so the parts can be timed and checked on their own.
void paintBackground (juce::Graphics& g);
void paintPanels (juce::Graphics& g, int page);
void paintVisuals (juce::Graphics& g, int page, const PaintInputs& in);
} // namespace halvane::editor::xpage
