#pragma once

// Small strokes that many controls repeat at the same size (the arc pieces of the small knobs, the LED
// segments of the orbs), rasterised once per geometry in device pixels and stamped in any colour into
// a kept picture being made. Knobs of one size sit at whole-pixel offsets of each other at 1x and 2x,
// so they share every piece; JUCE's renderer spends far more building a stroke's outline and edge table
// than filling its few pixels. The table is JUCE's own and it is filled as JUCE fills it: the pixels of
// stroking directly.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::stamps
{
// Strokes the path (curved joints, rounded ends) into `picture`, whose pixels the path's coordinates map
// to by `toPixels` (a scale and a move, as StillLayer::imageBeingMade gives), in the colour.
void strokeInto (juce::Image& picture, const juce::AffineTransform& toPixels, const juce::Path& path, float thickness, juce::Colour colour);

// Masks kept, for tests; and dropping them all.
int keptMasks();
void forgetMasks();
} // namespace halvane::editor::stamps
