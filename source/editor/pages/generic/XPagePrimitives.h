#pragma once

// The drawing primitives that the generic pages' painter and the Drift displays share: the module panel
// with its header, the header taglines, inset boxes, the dark display well and the glowing phase
// ribbons; plus the small hash the animated patterns are seeded from.

#include "editor/render/StillLayer.h"
#include "editor/render/PanelFill.h"
#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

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

// The same in two parts: the shadow and body (for a non-empty rectangle), then everything drawn over them.
panelfill::ShadowedPanel xModulePanelBody (juce::Rectangle<int> r, juce::Colour c);
void drawXModuleDecorations (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, const juce::String& tagline,
                             juce::Colour c);

// A recessed box with a small caption in its top-left corner.
void drawXInsetBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, juce::Colour c);

// The well's rectangle inside a module, below the panel header; empty when the module is too small.
juce::Rectangle<float> visualScreenBounds (juce::Rectangle<int> module) noexcept;

// Draws the dark display well (brighter with the output activity) and returns its rectangle, or an empty
// one when it drew nothing.
struct VisualStills;

juce::Rectangle<float> drawXVisualScreen (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour c,
                                          VisualStills* stills = nullptr);

// Darkens the well toward its corners: black from nothing at the centre to alpha at the corners.
void fillVignette (juce::Graphics& g, juce::Rectangle<float> well, float alpha);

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

// sin (2 pi (phase + k step)) for k = 0, 1, 2, ...: a rotation a value instead of a sine; in double, so
// that a few hundred steps stray by far less than a float's rounding.
class SineSteps
{
public:
    SineSteps (float phase, float step) noexcept;

    float next() noexcept
    {
        const auto value = (float) sine;
        const auto turned = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = turned;
        return value;
    }

private:
    double sine, cosine, stepSine, stepCosine;
};

// ribbonY at s = k / (points.size() - 1) for every point, with x running across the area; the sines stepped.
void ribbonPoints (const RibbonSet& set, juce::Rectangle<float> area, float motion, float u, std::vector<juce::Point<float>>& points);

// The motion of a set at this animation clock: it stands still while the clock does, and when
// intensity + density / 2 is 0 or less.
float ribbonMotion (const RibbonSet& set, float activityPhase) noexcept;

// `count` glowing ribbons across the area, each a 145-point polyline stroked as a wide glow and a core.
void drawXPhaseRibbons (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> area, const RibbonSet& set);

// A filled circle of the given radius in the colour.
void fillDot (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour);

// Strokes a path with curved joints and rounded ends, as glows and lines are drawn throughout.
void strokeRound (juce::Graphics& g, const juce::Path& path, float width);

// Strokes the open polyline through the points (x increasing) as strokeRound would, in the colour.
void strokeAcross (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float width, juce::Colour colour);

// A glow and then a core over it along the same points: the same pixels as two strokeAcross calls.
void strokeGlowAndCore (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float glowWidth, juce::Colour glowColour,
                        float coreWidth, juce::Colour coreColour);

// Runs draw under the clip reduced to `bounds` (everything it paints must lie inside), or not at all when
// the clip leaves nothing of them. JUCE's renderer builds each shape's edge table as tall as the clip, so
// a small shape under a large clip pays for the whole clip; the pixels are the same.
template <typename Draw>
void withinBounds (juce::Graphics& g, juce::Rectangle<float> bounds, Draw&& draw)
{
    const auto area = bounds.getSmallestIntegerContainer().expanded (1);

    if (! g.clipRegionIntersects (area))
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    draw();
}

// The kept pictures of one live visual (see StillLayer). `below` holds the page's frame under the visual
// and what the visual draws first and does not move (its well); `texts` hold captions that it draws over
// its moving parts. A visual given none draws everything directly.
struct VisualStills
{
    // Paints the page's frame (background and panels), for the opaque picture below the visual.
    std::function<void (juce::Graphics&)> paintFrame;

    StillLayer below { StillLayer::Opacity::opaqueAsTarget };
    StillLayer belowLit { StillLayer::Opacity::opaqueAsTarget };
    juce::Image belowImage, belowLitImage; // the images the two hold, shared with them
    // The StillLayer generations the two were last drawn through in, and a fading well last drawn straight
    // at its activity in; -1 for none.
    int fadesMadeIn = -1, drawnOnceIn = -1;
    std::array<StillLayer, 3> texts;
    std::array<StillLayer, 3> glows; // soft discs that move

    void release() noexcept;
};

// Draws `paintStill` through stills->below when there are stills, with the page's frame under it and the
// key extended by the area; directly otherwise.
void drawBelow (juce::Graphics& g, VisualStills* stills, juce::Rectangle<float> area, StillKey key,
                const std::function<void (juce::Graphics&)>& paintStill);

// As drawBelow, for a picture that follows the output activity a (0..1) only through colours whose
// premultiplied values are affine in it (alphas a + b a): kept as its pictures at activity 0 and 1, the
// second laid over the first at opacity a, which gives the same pixels to within 4 levels. Drawn directly
// (no stills, or StillLayer bypassed) it is painted at a itself, and so is the first paint of a fading
// well after its pictures were forgotten (the pictures are made from its second paint on).
void drawBelowFading (juce::Graphics& g, VisualStills* stills, juce::Rectangle<float> area, StillKey key, float activity,
                      const std::function<void (juce::Graphics&, float activity)>& paintStill);

// drawFittedText on one line in the default font, through the kept picture `slot` of stills when given.
void drawCaption (juce::Graphics& g, VisualStills* stills, size_t slot, const juce::String& text, juce::Rectangle<int> box,
                  juce::Justification justification, float fontHeight, juce::Colour colour);
} // namespace halvane::editor::xpage
