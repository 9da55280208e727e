#pragma once

// What the editor paints behind its widgets: the window background, the header bar behind the tabs, and
// on the main page the three-lobed backdrop, the preset bar's panel and the output dial with its meter.
// Coordinates are design units (header) and main-area units (the rest); the caller sets the transform.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::backdrop
{
void paintBackground (juce::Graphics& g, juce::Rectangle<int> localBounds);

// The same background written straight into an image's pixels (a kept picture being made), several
// times faster than the renderer's gradient fill. toPixels maps the window's coordinates to the image's
// pixels; false, with nothing written, unless the window then covers the image's whole pixels exactly.
// The image's pixels in `leaveOut` are not written (opaque paint covers them next).
bool writeBackgroundPixels (juce::Image& image, const juce::AffineTransform& toPixels, juce::Rectangle<int> localBounds,
                            juce::Rectangle<int> leaveOut = {});
void paintHeader (juce::Graphics& g);

// The three-lobed shape around the orbs and the visual: four circular arcs of radius 150 joined by
// cubic curves. Built once; every paint reuses it.
const juce::Path& lobesPath();
void paintLobes (juce::Graphics& g);

// The panel behind the preset bar, whose top is `top` (11 below the subtitle).
void paintPresetBarPanel (juce::Graphics& g, float top);

// "MUTE" at 0, else the output gain 39 v - 36 dB with one decimal ("-3.0 dB"); never "-0.0".
juce::String outputLevelText (double value);

// The dial's pointer angle in degrees: 132 at 0 (lower left) over the top to 408 at 1 (lower right).
float outputPointerAngle (double value) noexcept;

// The meter bar's width for an output level, 0..78.
float meterWidth (float level) noexcept;

// The level meter's box beside the output dial, in the same units as the slider's bounds.
juce::Rectangle<float> meterBounds (juce::Rectangle<int> sliderBounds) noexcept;

// The output dial in the slider's bounds, its level meter and texts to the right: what stands still
// (disc, meter box, "OUTPUT"), then what moves (pointer, level bar, dB text).
void paintOutputDialStill (juce::Graphics& g, juce::Rectangle<int> sliderBounds);
void paintOutputDialMoving (juce::Graphics& g, juce::Rectangle<int> sliderBounds, double value, float level);
} // namespace halvane::editor::backdrop
