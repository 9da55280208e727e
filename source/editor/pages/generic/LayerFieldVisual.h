#pragma once

// The Layers page's picture of each sound layer: between a module's header and its knobs, a dark well with
// glowing ribbons, dot lattices, drifting sparks and faint grain lines whose brightness, density, shape
// and speed follow the layer's parameters, a few macros, the performance mode and the output. The grain
// and spark positions are seeded by the module title, so every module keeps its own pattern.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage
{
// The well (V) and the drawing area inside it (I); both empty when the module is too small.
struct LayerFieldGeometry
{
    juce::Rectangle<float> visual;
    juce::Rectangle<float> inner;
};

LayerFieldGeometry layerFieldGeometry (juce::Rectangle<int> module) noexcept;

// How much of each layer the performance mode keeps.
struct LayerModeFactors
{
    float noise = 1.0f, layer = 1.0f, sub = 1.0f, motion = 1.0f, stereo = 1.0f;
};

LayerModeFactors layerModeFactors (int mode) noexcept;

// The module's energy 0..1 (how strongly its layer sounds); 0 for a title that is not a layer.
float layerEnergy (const PaintInputs& in, const juce::String& title);

// n(x) = fract (43758.547 sin (12.9898 x + 78.233)).
float layerNoise (float x) noexcept;

// Horizontal position 0..1 of grain line j of the module with this title hash, at phase T.
float grainPosition (int titleHash, int j, float amount, float phase) noexcept;

struct VisualStills;

// With stills, the well and the caption are drawn through kept pictures.
void drawXLayerField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, const juce::String& title,
                      juce::Colour panelColour, VisualStills* stills = nullptr);
} // namespace halvane::editor::xpage
