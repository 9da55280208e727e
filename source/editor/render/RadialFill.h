#pragma once

// A rounded rectangle or an ellipse filled with a radial gradient (the wells' vignettes, soft glows), made
// cheaper. JUCE works out each pixel's place along the gradient and blends it through its edge table; here
// the pixels the shape covers completely are given the same table entry by the same arithmetic and blended
// by JUCE's own pixel blend, row by row (eight at a time onto ARGB where the processor has AVX2), and JUCE
// draws only the rim. The pixels are JUCE's.
//
// While StillLayer's test bypass is on, or when g is not a software renderer that only scales and moves
// and clips to rectangles, everything is drawn plainly.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage::radialfill
{
// g.setGradientFill (gradient); g.fillRoundedRectangle (shape, corner), for a radial gradient.
void fillRoundedRectangle (juce::Graphics& g, juce::Rectangle<float> shape, float corner, const juce::ColourGradient& gradient);

// g.setGradientFill (gradient); g.fillEllipse (area), for a radial gradient.
void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient);
} // namespace halvane::editor::xpage::radialfill
