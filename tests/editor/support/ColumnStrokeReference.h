#pragma once

// The generic pages' stroke rasteriser as it was before it blended tiles row by row: one pixel column at
// a time, each pixel blended with JUCE's own pixel operations. Kept for tests, which require the faster
// one to give exactly its pixels.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace halvane::test
{
// Strokes the polyline (device pixels, x increasing) with radius r into data, within clip.
void strokeByColumns (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                      float r, juce::Colour colour);
} // namespace halvane::test
