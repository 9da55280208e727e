#pragma once

// The large gradient fills of the pages, made cheaper. A module panel, a route card or a display frame is
// a rounded rectangle filled with a diagonal gradient over its own drop shadow, often over a tint laid over
// the whole page first. JUCE blends each of those layers pixel by pixel, the gradient at several times the
// cost of a plain colour. Here the pixels that every layer covers completely are composed once, from
// JUCE's own gradient table and blend arithmetic, and copied in one pass; JUCE draws the rounded edges as
// before. The result is the direct drawing's, up to the rounding of one blend.
//
// While StillLayer's test bypass is on, or when g is not a software renderer that only scales and moves,
// everything is drawn plainly, exactly as before.

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace halvane::editor::panelfill
{
struct ShadowedPanel
{
    juce::Rectangle<float> shape;
    float corner = 0.0f;
    juce::Colour shadow; // the shape moved down by `drop`, filled first
    float drop = 0.0f;
    juce::ColourGradient body; // then the shape itself
};

// How the covered middles are blended: composed into one colour per gradient entry and blended once (a
// level or two off the layered drawing; the image of a clip that is no list of rectangles can take it), or
// each layer in turn straight into the target, up to two levels off JUCE's as well (drawn plainly where
// the target can not be reached).
enum class Blending
{
    composedOnce,
    everyLayer
};

// The whole units of g's coordinates that the shape and its shadow both cover completely, clear of their
// rounded corners.
juce::RectangleList<int> fullyCovered (const ShadowedPanel& panel);

// g.fillAll (colour) for a colour that is not opaque, where g's clip is a list of rectangles: JUCE's blend
// of it over each pixel, eight at a time where the processor can, the same pixels. False, with nothing
// drawn, where the target can not be reached or the colour is opaque (JUCE then fills).
bool fillAllTranslucent (juce::Graphics& g, juce::Colour colour);

// g.fillAll (tint), then each panel's shadow and body in order. The panels must not overlap one another.
void paintTintAndPanels (juce::Graphics& g, juce::Colour tint, const std::vector<ShadowedPanel>& panels,
                         Blending blending = Blending::composedOnce);

// One panel's shadow and body over what is already drawn.
void paintPanel (juce::Graphics& g, const ShadowedPanel& panel, Blending blending = Blending::composedOnce);

// fillGradientRect (g, area, ground), then paintPanel (g, panel, Blending::everyLayer) for each panel in
// turn, the same pixels, with each panel's covered middle written in one pass through memory: row by row
// the ground, then the panel's layers over it while the row is still in the cache. The panels must not
// overlap one another (nor their shadows another's middle).
void fillGroundAndPanels (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& ground,
                          const std::vector<ShadowedPanel>& panels);

// g.setGradientFill (gradient); g.fillRect (area), a linear gradient: the whole units inside the rectangle
// written straight into the target's pixels with JUCE's table and arithmetic (within a level of JUCE's).
void fillGradientRect (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient);

// g.setGradientFill (gradient); g.fillRect (area), for an opaque gradient whose colours are mostly its first
// one (a near-flat page background): that colour is filled plainly and only the pixels of other colours are
// drawn on it.
void fillNearlyFlatRect (juce::Graphics& g, juce::Rectangle<int> area, const juce::ColourGradient& gradient);

// Whether `count` gradient positions from `first`, `step` apart (wrapping as JUCE's int arithmetic does),
// all give table indices 0..lastIndex (the position shifted down by `bits`) without being limited: then
// a row's pixels read the table directly.
bool positionsStayInTable (std::uint32_t first, std::uint32_t step, int count, int lastIndex, int bits) noexcept;

// One row of a covered middle as the layered blend writes it: over `width` target pixels (three bytes each
// with threeBytes, four otherwise), PixelARGB::blend of each colour of `under` in turn, then of the table
// word at the pixel's position (first + i * step, shifted down by 12 and limited to the table), or of
// table[vertical] for every pixel when vertical is not negative. Eight pixels at a time where the
// processor can and eightAtATime allows it.
void blendGradientRow (juce::uint8* line, bool threeBytes, int width, const std::vector<juce::PixelARGB>& under,
                       const std::vector<std::uint32_t>& table, std::uint32_t first, std::uint32_t step, int vertical, bool eightAtATime);
} // namespace halvane::editor::panelfill
