#pragma once

// Everything behind the generic pages' controls, in page coordinates: the background, one panel per
// module (title, tagline, fixed colour) and the page's live visuals, in that order.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace halvane::editor::xpage
{
struct VisualStills;

// Paints page 1-4 (Engine, Layers, Aura, Drift); any other page gets nothing.
void paintGenericPage (juce::Graphics& g, int page, const PaintInputs& in);

// Where page 1-4 can change between two paints with the same parameters (activity, clock, LFOs, values
// read from other pages), in page coordinates; everything else changes only with the page's own controls.
// The Aura page has none. One area per live visual, in the order they are drawn.
std::vector<juce::Rectangle<float>> liveAreas (int page);

// Every pixel each live visual paints, in the same order: liveAreas less the room for antialiasing.
std::vector<juce::Rectangle<float>> paintedAreas (int page);

// The same, split so the parts can be timed and checked on their own.
void paintBackground (juce::Graphics& g);
void paintPanels (juce::Graphics& g, int page);

// paintBackground then paintPanels, the same pixels, the background under each panel's middle written in
// the same pass as the panel (what the kept frame is made with).
void paintBackgroundAndPanels (juce::Graphics& g, int page);
void paintVisuals (juce::Graphics& g, int page, const PaintInputs& in);

// What of the page never moves: the background, the panels and the Engine page's inset boxes (drawn after
// the chips in paintGenericPage, but beside them, so their order does not matter).
void paintStillFrame (juce::Graphics& g, int page);

// Live visual `index` (as in liveAreas) alone, through its kept pictures when given.
void paintLiveVisual (juce::Graphics& g, int page, size_t index, const PaintInputs& in, VisualStills* stills);
} // namespace halvane::editor::xpage
