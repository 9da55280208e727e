#pragma once

// The generic pages' stroke rasteriser as it was before it blended tiles row by row: one pixel column at
// a time, each pixel blended with JUCE's own pixel operations; their dots, pixel by pixel; and the
// wells' fade, byte by byte. Kept for tests, which require the faster ones to give exactly their pixels.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace halvane::test
{
// Strokes the polyline (device pixels, x increasing) with radius r into data, within clip.
void strokeByColumns (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, const std::vector<juce::Point<float>>& points,
                      float r, juce::Colour colour);

// One row of the fade of `from` into `to` at JUCE's opacity `alpha`, byte by byte, into out.
void fadeByBytes (juce::uint8* out, const juce::uint8* from, const juce::uint8* to, int bytes, juce::uint8 alpha);

// Fills the circle (device pixels) into data, within clip.
void discByPixels (const juce::Image::BitmapData& data, juce::Rectangle<int> clip, float cx, float cy, float r, juce::Colour colour);
} // namespace halvane::test
