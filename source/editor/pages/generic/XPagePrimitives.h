#pragma once

// The drawing primitives that the generic pages' painter and the Drift displays share: the module panel
// with its header, the header taglines, inset boxes, the dark display well and the glowing phase
// ribbons; plus the small hash the animated patterns are seeded from.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage
{
// frac (43758.547 sin (12.9898 n + 78.233)) in single precision: 0..1, the same for the same n.
float hash (float n) noexcept;

// x modulo 1, negative results moved up by 1.
float wrap (float x) noexcept;

// The tagline shown right in a module's header (exact, case-sensitive titles; a catch-all otherwise).
juce::String getXModuleTagline (const juce::String& title);

// The framed panel of one module: shadow, tinted body, outline, highlight, header with title and tagline,
// divider. Nothing for an empty rectangle.
void drawXModulePanel (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, const juce::String& tagline, juce::Colour c);

// A recessed box with a small caption in its top-left corner.
void drawXInsetBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, juce::Colour c);

// The well's rectangle inside a module, below the panel header; empty when the module is too small.
juce::Rectangle<float> visualScreenBounds (juce::Rectangle<int> module) noexcept;

// Draws the dark display well (brighter with the output activity) and returns its rectangle, or an empty
// one when it drew nothing.
juce::Rectangle<float> drawXVisualScreen (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour c);

// Settings of one set of ribbons: intensity and density 0..1, baseline as a fraction of the height,
// phaseOffset in cycles, swing 0..1 (the live level).
struct RibbonSet
{
    float intensity = 0.0f;
    float density = 0.0f;
    float baseline = 0.5f;
    int count = 2;
    juce::Colour colourFrom, colourTo;
    float phaseOffset = 0.0f;
    float swing = 0.0f;
    bool spiky = false;
};

// The y of point s (0..1) of ribbon u (0..1) at the set's motion P: the picture's maths without drawing.
float ribbonY (const RibbonSet& set, juce::Rectangle<float> area, float motion, float u, float s) noexcept;

// The motion of a set at this animation clock: it stands still while the clock does, and when
// intensity + density / 2 is 0 or less.
float ribbonMotion (const RibbonSet& set, float activityPhase) noexcept;

// `count` glowing ribbons across the area, each a 145-point polyline stroked as a wide glow and a core.
void drawXPhaseRibbons (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> area, const RibbonSet& set);

// A filled circle of the given radius; the pages draw many, so it skips the general path machinery.
void fillDot (juce::Graphics& g, float cx, float cy, float radius);

// Strokes a path with curved joints and rounded ends, as glows and lines are drawn throughout.
void strokeRound (juce::Graphics& g, const juce::Path& path, float width);
} // namespace halvane::editor::xpage
