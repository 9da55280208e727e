/*
 * Draws the panels, dark wells, captions, dots and glowing ribbons that the generic pages are
 * built from. The well's backdrop and the captions go through pictures kept in a VisualStills,
 * keyed by what changes their pixels; given none, they are painted straight into the target.
 * Curves and dots try the raster functions first and fall back to JUCE paths when those decline.
 * The ribbon curve exists twice, as a formula for one point and as a stepped row of points, and
 * the two have to stay the same curve.
 */
#include "editor/pages/generic/XPagePrimitives.h"

#include "editor/look/Fonts.h"
#include "editor/pages/ModulePanel.h"
#include "editor/render/PanelFill.h"
#include "editor/render/XPageCompose.h"
#include "editor/render/RadialFill.h"
#include "editor/render/XPageRaster.h"

#include <cmath>

namespace halvane::editor::xpage
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
} // namespace

// Turns a number into a repeatable scattered value between 0 and 1: the same n gives the same
// result, so nothing has to be stored between paints.
float hash (float n) noexcept
{
    const auto x = 43758.547f * std::sin (12.9898f * n + 78.233f);
    // Subtracting the floor rather than truncating keeps the result from going negative: -3.25
    // gives 0.75.
    return x - std::floor (x);
}

float wrap (float x) noexcept
{
    auto r = std::fmod (x, 1.0f);
    // fmod keeps the sign of x, so a negative phase needs one turn added: -1.25 leaves -0.25 and
    // becomes 0.75.
    return r < 0.0f ? r + 1.0f : r;
}

// Looks the title up by exact, case-sensitive match. A title that is reworded elsewhere without
// its entry here silently gets the general line at the end.
juce::String getXModuleTagline (const juce::String& title)
{
    static const char* const taglines[][2] = {
        { "OSCILLATOR 1", "WAVE / PITCH / CHARACTER" },
        { "OSCILLATOR 2", "WAVE / PITCH / CHARACTER" },
        { "MIX & PWM", "BLEND / PWM" },
        { "UNISON", "VOICES / WIDTH / PHASE" },
        { "GLIDE", "PORTAMENTO / RESPONSE" },
        { "GAIN", "OUTPUT / DRIVE" },
        { "DRIFT CORE", "INTERNAL MOVEMENT LAYERS" },
        { "OSC DRIFT", "OSCILLATOR INSTABILITY" },
        { "VOICE DRIFT", "VOICE SPREAD / PHASE LIFE" },
        { "SPECTRAL DRIFT", "FILTER / AIR / HARMONIC MOTION" },
    };

    for (const auto& entry : taglines)
        if (title == entry[0])
            return entry[1];

    return "Halvane Strell X deep control module";
}

namespace
{
// The half-pixel inset puts the panel's edges on pixel centres: a panel 100 wide at x = 10 spans
// 10.5 to 109.5. Body and decorations both start from this shape, so a change here moves them
// together.
juce::Rectangle<float> modulePanelShape (juce::Rectangle<int> r) noexcept
{
    return { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (r.getWidth() - 1, 0),
             (float) juce::jmax (r.getHeight() - 1, 0) };
}
} // namespace

// The fill starts as a faint tint of c at the top left and is nearly opaque from 42 % of the
// diagonal on, so what lies beneath shows through mostly in that corner. The alpha of c itself is
// replaced and has no effect.
panelfill::ShadowedPanel xModulePanelBody (juce::Rectangle<int> r, juce::Colour c)
{
    const auto f = modulePanelShape (r);
    juce::ColourGradient body (c.withAlpha (0.16f), f.getTopLeft(), juce::Colour (18, 22, 31).withAlpha (0.96f), f.getBottomRight(), false);
    body.addColour (0.42, juce::Colour (24, 29, 40).withAlpha (0.94f));
    body.addColour (0.78, juce::Colour (19, 23, 33).withAlpha (0.96f));
    return { f, 12.0f, juce::Colours::black.withAlpha (0.24f), 3.0f, body };
}

void drawXModulePanel (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, const juce::String& tagline, juce::Colour c)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    panelfill::paintPanel (g, xModulePanelBody (r, c), panelfill::Blending::everyLayer);
    drawXModuleDecorations (g, r, title, tagline, c);
}

// Draws what lies over the body: two rims, title, tagline and divider. It checks the size again
// because it can be called without drawXModulePanel, on a body drawn by other means.
void drawXModuleDecorations (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, const juce::String& tagline,
                             juce::Colour c)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    const auto f = modulePanelShape (r);

    // The rims' tall sides from one row of the edge table: JUCE's pixels at a fraction of the cost.
    modulepanel::strokeRoundedOutline (
        g, { f.getX() + 0.5f, f.getY() + 0.5f, juce::jmax (f.getWidth() - 1.0f, 0.0f), juce::jmax (f.getHeight() - 1.0f, 0.0f) }, 12.0f,
        1.2f, c.withAlpha (0.42f));
    // The inner rim sits 2 pixels further in than the panel's shape, and its radius is smaller by
    // the same 2, which keeps the corners concentric.
    modulepanel::strokeRoundedOutline (
        g, { f.getX() + 2.0f, f.getY() + 2.0f, juce::jmax (f.getWidth() - 4.0f, 0.0f), juce::jmax (f.getHeight() - 4.0f, 0.0f) }, 10.0f,
        1.0f, juce::Colours::white.withAlpha (0.10f));

    const auto band = juce::jmin (r.getHeight(), 24);
    const auto innerWidth = juce::jmax (r.getWidth() - 24, 0);
    // Title and tagline share the width without overlapping; an odd pixel goes to the tagline.
    // With 277 pixels inside, the title gets 138 and the tagline 139.
    const auto left = juce::jmin (innerWidth / 2, innerWidth);

    g.setFont (makeFont (11.6f));
    g.setColour (c.brighter (0.22f).withAlpha (0.96f));
    g.drawFittedText (title, { r.getX() + 12, r.getY(), left, band }, juce::Justification::centredLeft, 1);

    g.setFont (makeFont (10.2f));
    g.setColour (juce::Colours::white.withAlpha (0.82f));
    g.drawFittedText (tagline, { r.getX() + 12 + left, r.getY(), innerWidth - left, band }, juce::Justification::centredRight, 1);

    // The divider is inset by 12 pixels at each end, so a panel too narrow to leave anything
    // between the insets gets none.
    if (f.getWidth() - 24.0f > 0.0f)
    {
        g.setColour (c.withAlpha (0.28f));
        g.fillRect (juce::Rectangle<float> (f.getX() + 12.0f, f.getY() + 25.0f, f.getWidth() - 24.0f, 1.0f));
    }
}

void drawXInsetBox (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& caption, juce::Colour c)
{
    if (r.getWidth() <= 0 || r.getHeight() <= 0)
        return;

    const juce::Rectangle<float> f ((float) r.getX() + 1.0f, (float) r.getY() + 1.0f, (float) juce::jmax (r.getWidth() - 2, 0),
                                    (float) juce::jmax (r.getHeight() - 2, 0));

    g.setColour (juce::Colours::black.withAlpha (0.15f));
    g.fillRoundedRectangle (f, 8.0f);
    modulepanel::strokeRoundedOutline (g, f, 8.0f, 1.0f, c.withAlpha (0.13f));

    if (caption.isNotEmpty())
    {
        g.setFont (makeFont (9.6f));
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawFittedText (caption, { r.getX() + 8, r.getY(), juce::jmax (r.getWidth() - 16, 0), juce::jmin (r.getHeight(), 18) },
                          juce::Justification::centredLeft, 1);
    }
}

// Works out the well from the module's size alone, so its place is known without drawing. A module
// of 300 by 200 at the origin has 178 free rows, 35 of them header; the remaining 143 are capped
// at 126, less 6, which gives a well of 268 by 120 at (16, 49). At a height of 63 or less no row
// is left and the result is empty.
juce::Rectangle<float> visualScreenBounds (juce::Rectangle<int> module) noexcept
{
    const auto width = juce::jmax (juce::jmax (module.getWidth() - 24, 0) - 8, 0);
    const auto free = juce::jmax (module.getHeight() - 22, 0);
    const auto header = juce::jmin (free, 35);
    const auto height = juce::jmax (juce::jmin (free - header, 126) - 6, 0);

    if (width == 0 || height == 0)
        return {};

    return { (float) (module.getX() + 16), (float) (module.getY() + header + 14), (float) width, (float) height };
}

// Returns the well it drew, for the caller to draw its moving parts in, or an empty rectangle when
// the module has no room for one.
juce::Rectangle<float> drawXVisualScreen (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour c,
                                          VisualStills* stills)
{
    const auto s = visualScreenBounds (module);

    if (s.isEmpty())
        return {};

    // The area is 2 pixels larger than the well so that the outer half of the outline and its
    // antialiasing fit in the kept picture. The key holds only the colour, because drawBelowFading
    // adds the area and the activity level itself. Anything else the lambda comes to read must be
    // added to the key, or an old picture will be shown.
    drawBelowFading (g, stills, s.expanded (2.0f), StillKey().add (c), in.clampedActivity(),
                     [&] (juce::Graphics& w, float a)
                     {
                         juce::ColourGradient body (juce::Colour (2, 2, 9), s.getTopLeft(), c.darker (1.15f).withAlpha (0.62f),
                                                    s.getBottomRight(), false);
                         body.addColour (0.2, juce::Colour (5, 6, 17));
                         // Activity enters only as a linear change of alpha, here from 0.18 at
                         // rest to 0.26 at full. That is what lets a blend of the two end pictures
                         // stand in for a drawing at any level between them.
                         body.addColour (0.55, c.darker (0.95f).withAlpha (0.18f + 0.08f * a));
                         body.addColour (0.88, juce::Colour (18, 5, 36).withAlpha (0.32f + 0.08f * a));
                         panelfill::paintPanel (w, { s, 11.0f, {}, 0.0f, body }, panelfill::Blending::everyLayer);

                         fillVignette (w, s, 0.62f);

                         modulepanel::strokeRoundedOutline (w, s, 11.0f, 1.1f, c.withAlpha (0.14f + 0.07f * a));

                         const auto gx = s.getX() + 13.0f;
                         const auto gy = s.getY() + 11.0f;
                         const auto gw = juce::jmax (s.getWidth() - 26.0f, 0.0f);
                         const auto gh = juce::jmax (s.getHeight() - 22.0f, 0.0f);

                         w.setColour (juce::Colours::white.withAlpha (0.022f));

                         // Four lines cut the width into five columns. Each is rounded to a whole
                         // pixel so that it stays one sharp column: from gx = 29 with gw = 242,
                         // the first falls at 77.4 and is drawn at 77.
                         for (int j = 1; j <= 4; ++j)
                             w.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (gx + (float) j * gw / 5.0f), gy, 1.0f, gh));

                         w.setColour (juce::Colours::white.withAlpha (0.018f));

                         for (int j = 1; j <= 3; ++j)
                             w.fillRect (juce::Rectangle<float> (gx, (float) juce::roundToInt (gy + (float) j * gh / 4.0f), gw, 1.0f));
                     });

    return s;
}

// Darkens the well from a clear centre to black of the given alpha at the corners. The gradient's
// radius is the distance from centre to corner, so it follows the well's size.
void fillVignette (juce::Graphics& g, juce::Rectangle<float> well, float alpha)
{
    const auto paint = [alpha] (juce::Graphics& s, juce::Rectangle<float> w)
    {
        radialfill::fillRoundedRectangle (
            s, w, 11.0f, { juce::Colours::transparentBlack, w.getCentre(), juce::Colours::black.withAlpha (alpha), w.getTopLeft(), true });
    };

    if (StillLayer::isBypassed())
    {
        paint (g, well);
        return;
    }

    // The same for every well of a size, and a radial gradient costs several times a copy: kept once, drawn
    // from the well's own corner so that wells of a size at other places share the picture.
    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (juce::AffineTransform::translation (well.getX(), well.getY()));
    const auto local = well.withZeroOrigin();
    const auto area = local.expanded (1.0f);
    // The position is left out of the key on purpose, since the picture is drawn around the origin
    // and moved by the transform.
    const auto key = StillKey().add (well.getWidth()).add (well.getHeight()).add (alpha).get();
    // Wells may be painted on several threads. The lock spans both finding the shared picture and
    // drawing from it, so no other holder of the lock can replace it in between.
    const std::lock_guard<std::recursive_mutex> sharedByWells (StillLayer::pictureMaking());
    StillLayer::shared (g, area, key).draw (g, area, key, [&] (juce::Graphics& s) { paint (s, local); });
}

float ribbonMotion (const RibbonSet& set, float activityPhase) noexcept
{
    const auto t = juce::jlimit (0.0f, 1.0f, set.intensity + 0.5f * set.density);
    return t * activityPhase * (0.011f + 0.084f * set.density);
}

// Height of ribbon u (0 first, 1 last) at s along the width (0 left, 1 right). The sines' rates
// depend on u, so the ribbons of a set drift apart instead of running parallel. Any change to the
// sums must be made in ribbonPoints too.
float ribbonY (const RibbonSet& set, juce::Rectangle<float> area, float motion, float u, float s) noexcept
{
    const auto amp = ((0.075f * set.intensity + 0.03f) * set.swing + 0.035f + 0.155f * set.intensity) * area.getHeight();
    const auto off = set.phaseOffset + 0.102f * u;
    const auto density = set.density;

    const auto a = std::sin (twoPi * (s * (1.0f + 2.5f * density) + motion + off));
    const auto b = std::sin (twoPi * (s * (2.4f + 1.7f * u + 1.6f * density) - 0.72f * motion + 0.33f * set.phaseOffset));
    const auto c = std::sin (twoPi * (s * (5.0f + 3.2f * u) + 1.22f * motion));

    auto y = area.getY() + set.baseline * area.getHeight() + (a + 0.48f * b + 0.19f * c) * amp * (0.7f + 0.44f * u);

    if (set.spiky)
    {
        // The negative half is cut off and the rest raised to the seventh power, leaving narrow
        // peaks: half height shrinks to 0.008. Subtracting makes them point up, as y grows
        // downwards.
        const auto d = juce::jmax (std::sin (twoPi * (s * (4.0f + 5.0f * density) + 1.7f * off)), 0.0f);
        const auto d2 = d * d;
        y -= (0.35f + set.intensity) * (d2 * d2 * d2 * d) * amp * 1.8f;
    }

    return y;
}

// Takes phase and step in turns. The four values are worked out in double because rounding errors
// add up over a long row of steps. ribbonPoints counts on the first next() giving the sine at
// phase itself.
SineSteps::SineSteps (float phase, float step) noexcept
{
    constexpr auto twoPiD = juce::MathConstants<double>::twoPi;
    sine = std::sin (twoPiD * phase);
    cosine = std::cos (twoPiD * phase);
    stepSine = std::sin (twoPiD * step);
    stepCosine = std::cos (twoPiD * step);
}

// Fills the points already in the vector, whose size sets the resolution. With fewer than two
// there is no step to divide the width by, and the vector is left as it was.
void ribbonPoints (const RibbonSet& set, juce::Rectangle<float> area, float motion, float u, std::vector<juce::Point<float>>& points)
{
    if (points.size() < 2)
        return;

    // ribbonY's sums, the sines' arguments stepped along s.
    const auto amp = ((0.075f * set.intensity + 0.03f) * set.swing + 0.035f + 0.155f * set.intensity) * area.getHeight();
    const auto off = set.phaseOffset + 0.102f * u;
    const auto density = set.density;
    const auto step = 1.0f / (float) (points.size() - 1);
    // Each stepper starts at the value ribbonY's argument has at s = 0 and advances by the factor
    // of s times one step. Every stepper in use has to be advanced exactly once per point, or its
    // sine slips against the others.
    SineSteps a (motion + off, (1.0f + 2.5f * density) * step);
    SineSteps b (-0.72f * motion + 0.33f * set.phaseOffset, (2.4f + 1.7f * u + 1.6f * density) * step);
    SineSteps c (1.22f * motion, (5.0f + 3.2f * u) * step);
    SineSteps spikes (1.7f * off, (4.0f + 5.0f * density) * step);

    for (size_t k = 0; k < points.size(); ++k)
    {
        // Taken from k instead of being summed up, so the last point lands exactly on the right
        // edge.
        const auto s = (float) k / (float) (points.size() - 1);
        auto y =
            area.getY() + set.baseline * area.getHeight() + (a.next() + 0.48f * b.next() + 0.19f * c.next()) * amp * (0.7f + 0.44f * u);

        if (set.spiky)
        {
            const auto d = juce::jmax (spikes.next(), 0.0f);
            const auto d2 = d * d;
            y -= (0.35f + set.intensity) * (d2 * d2 * d2 * d) * amp * 1.8f;
        }

        points[k] = { area.getX() + s * area.getWidth(), y };
    }
}

void drawXPhaseRibbons (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> area, const RibbonSet& set)
{
    // At least two ribbons are drawn, since u divides by count - 1.
    const auto count = juce::jmax (set.count, 2);
    const auto motion = ribbonMotion (set, in.clock());
    const auto glowWidth = 7.0f + 4.0f * set.intensity;
    const auto coreWidth = 0.85f + 1.2f * set.intensity;
    const auto coreAlpha = 0.12f + 0.2f * set.intensity + 0.19f * set.swing;

    std::vector<juce::Point<float>> points (145);

    for (int i = 0; i < count; ++i)
    {
        const auto u = (float) i / (float) (count - 1);

        ribbonPoints (set, area, motion, u, points);

        // The mix stays short of both end colours: three ribbons take 0.2, 0.525 and 0.85 of the
        // way to colourTo.
        const auto colour = set.colourFrom.interpolatedWith (set.colourTo, 0.2f + 0.65f * u);
        strokeGlowAndCore (g, points, glowWidth,
                           colour.withAlpha ((0.038f + 0.024f * set.intensity + 0.026f * set.swing) * (1.0f - 0.2f * u)), coreWidth,
                           colour.withAlpha (coreAlpha));
    }
}

void fillDot (juce::Graphics& g, float cx, float cy, float radius, juce::Colour colour)
{
    if (raster::fillDisc (g, cx, cy, radius, colour))
        return;

    const juce::Rectangle<float> dot (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius);
    g.setColour (colour);
    withinBounds (g, dot, [&] { g.fillEllipse (dot); });
}

void strokeRound (juce::Graphics& g, const juce::Path& path, float width)
{
    // Rounded caps and joins reach half the width beyond the path, and antialiasing up to a pixel
    // more: a width of 4 grows the bounds by 3.
    withinBounds (g, path.getBounds().expanded (0.5f * width + 1.0f),
                  [&] { g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)); });
}

void strokeAcross (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float width, juce::Colour colour)
{
    if (raster::strokeAcross (g, points.data(), (int) points.size(), width, colour))
        return;

    juce::Path path;
    // A JUCE path stores three floats for each of these points, a marker and two coordinates, so
    // this avoids regrowing it.
    path.preallocateSpace ((int) points.size() * 3 + 8);

    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }

    g.setColour (colour);
    strokeRound (g, path, width);
}

// Tries both pens in one call, then falls back to two separate strokes. The glow comes first in
// either case, as the core has to lie on top of it.
void strokeGlowAndCore (juce::Graphics& g, const std::vector<juce::Point<float>>& points, float glowWidth, juce::Colour glowColour,
                        float coreWidth, juce::Colour coreColour)
{
    const raster::Pen pens[] = { { glowWidth, glowColour }, { coreWidth, coreColour } };

    if (raster::strokeAcross (g, points.data(), (int) points.size(), pens, 2))
        return;

    strokeAcross (g, points, glowWidth, glowColour);
    strokeAcross (g, points, coreWidth, coreColour);
}

// Drops the image references along with the layers: an Image shares its pixels by reference count,
// so one still held here would keep them in memory. The generation marks go back to -1, so the
// next partly lit paint counts as a first one.
void VisualStills::release() noexcept
{
    below.release();
    belowLit.release();
    belowImage = {};
    belowLitImage = {};
    fadesMadeIn = drawnOnceIn = -1;

    for (auto& text : texts)
        text.release();

    for (auto& glow : glows)
        glow.release();
}

namespace
{
// The page's frame under a visual, within its area: drawn directly (StillLayer bypassed), it must not
// cover the page.
void paintFrameUnder (juce::Graphics& g, const VisualStills& stills, juce::Rectangle<float> area)
{
    if (stills.paintFrame == nullptr)
        return;

    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area.getSmallestIntegerContainer());
    stills.paintFrame (g);
}
} // namespace

// Keeps a backdrop that does not fade as one picture with the page's frame painted under it. An
// empty clip returns before anything is made.
void drawBelow (juce::Graphics& g, VisualStills* stills, juce::Rectangle<float> area, StillKey key,
                const std::function<void (juce::Graphics&)>& paintStill)
{
    if (stills == nullptr)
    {
        paintStill (g);
        return;
    }

    if (g.isClipEmpty())
        return;

    stills->below.draw (g, area, key.add (area).get(),
                        [&] (juce::Graphics& s)
                        {
                            paintFrameUnder (s, *stills, area);
                            paintStill (s);
                        });
}

// Keeps two pictures of the backdrop, at activity 0 and 1, and blends them for the levels between,
// so a changing level costs a blend and not a new drawing. At exactly 0 or 1 only the one picture
// is used.
void drawBelowFading (juce::Graphics& g, VisualStills* stills, juce::Rectangle<float> area, StillKey key, float activity,
                      const std::function<void (juce::Graphics&, float)>& paintStill)
{
    if (stills == nullptr || StillLayer::isBypassed())
    {
        paintStill (g, activity);
        return;
    }

    if (g.isClipEmpty())
        return;

    const auto a = juce::jlimit (0.0f, 1.0f, activity);
    const auto placeFor = [&] (float at) { return StillKey (key).add (area).add (at).get(); };
    const auto paintAt = [&] (juce::Graphics& s, float at, juce::Image& made)
    {
        // The picture's own image: kept to fade from while the layer keeps it.
        if (const auto* canvas = StillLayer::canvasBeingMade(); canvas != nullptr && canvas->context == &s)
            made = canvas->image;

        paintFrameUnder (s, *stills, area);
        paintStill (s, at);
    };

    // The first paint of a well in a generation (a page just opened) draws it straight at a: making both
    // pictures and fading them would cost twice the drawing for a few levels of difference. They are
    // made when the well is painted again, as a moving well is on every tick.
    const auto generation = StillLayer::generation();

    // Once either mark holds this generation the shortcut is over. A first paint at exactly 0 or 1
    // skips it as well and sets fadesMadeIn below, so a later level in between is blended at once.
    if (a > 0.0f && a < 1.0f && stills->fadesMadeIn != generation && stills->drawnOnceIn != generation)
    {
        stills->drawnOnceIn = generation;
        paintFrameUnder (g, *stills, area);
        paintStill (g, a);
        return;
    }

    stills->fadesMadeIn = generation;

    if (a > 0.0f && a < 1.0f)
    {
        // Both pictures made (or found kept) without copying them, then faded in one pass straight into the
        // picture being made when there is one.
        {
            const juce::Graphics::ScopedSaveState state (g);
            // With an empty clip the two draws leave nothing on g and serve only to have both
            // pictures made. Calling drawBelow here would not do, as it returns on an empty clip.
            g.reduceClipRegion (juce::Rectangle<int>());
            stills->below.draw (g, area, placeFor (0.0f), [&] (juce::Graphics& s) { paintAt (s, 0.0f, stills->belowImage); });
            stills->belowLit.draw (g, area, placeFor (1.0f), [&] (juce::Graphics& s) { paintAt (s, 1.0f, stills->belowLitImage); });
        }

        const raster::ScopedClip clip (g, area.getSmallestIntegerContainer());

        // The image references are only good while their layers still hold the pictures. If a
        // picture is missing or both fades decline, the two layers are drawn one over the other
        // below.
        if (stills->below.holdsImage() && stills->belowLit.holdsImage()
            && (raster::fade (g, stills->belowImage, stills->belowLitImage, area, a)
                || compose::fade (g, stills->belowImage, stills->belowLitImage, area, a)))
            return;
    }

    if (a < 1.0f)
        stills->below.draw (g, area, placeFor (0.0f), [&] (juce::Graphics& s) { paintAt (s, 0.0f, stills->belowImage); });

    // Drawn over the unlit picture at opacity a, this gives the same blend: at 0.25, a quarter lit
    // and three quarters unlit.
    if (a > 0.0f)
        stills->belowLit.draw (
            g, area, placeFor (1.0f), [&] (juce::Graphics& s) { paintAt (s, 1.0f, stills->belowLitImage); }, a);
}

// Each slot keeps one caption's picture, so two captions of a visual need different slots or they
// would replace each other's picture in turn. A slot beyond the array is painted directly and not
// kept.
void drawCaption (juce::Graphics& g, VisualStills* stills, size_t slot, const juce::String& text, juce::Rectangle<int> box,
                  juce::Justification justification, float fontHeight, juce::Colour colour)
{
    const auto paint = [&] (juce::Graphics& s)
    {
        s.setFont (makeFont (fontHeight));
        s.setColour (colour);
        s.drawFittedText (text, box, justification, 1);
    };

    if (stills == nullptr || slot >= stills->texts.size())
    {
        paint (g);
        return;
    }

    // Glyphs stay inside the box but for their antialiased edges.
    const auto area = box.expanded (2).toFloat();

    if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    // Everything the paint lambda reads goes into the key; the area does not, because it follows
    // from the box.
    const auto key = StillKey().add (text).add (box).add (justification.getFlags()).add (fontHeight).add (colour).get();
    stills->texts[slot].draw (g, area, key, paint);
}
} // namespace halvane::editor::xpage
