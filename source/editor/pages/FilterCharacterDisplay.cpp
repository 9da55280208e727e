/*
 * Paints an animated picture of the filter settings: wave layers, drifting particles and a formant
 * marker on a dark rounded panel. readInputs turns the parameters and the output level into
 * Inputs, and the geometry and colour functions work from Inputs, an index and the phase alone, so
 * equal values give an equal picture. The background depends on the area only and must go down
 * before the foreground, which is translucent. Passing Pictures to drawForeground selects the kept
 * labels and the direct pixel route; draw() uses neither.
 */
#include "editor/pages/FilterCharacterDisplay.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/render/ClippedPaint.h"
#include "editor/pages/ModulePanel.h"
#include "editor/render/PanelFill.h"
#include "editor/render/XPageCompose.h"
#include "editor/render/XPageRaster.h"

#include <array>
#include <cmath>

namespace halvane::editor::filtercharacter
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
// layerY and layerColour divide the layer index by 5, which is numLayers - 1, to run from 0 at the
// top layer to 1 at the bottom one. A different count needs that divisor changed too.
constexpr int numLayers = 6;
constexpr int layerPoints = 113;
constexpr int numParticles = 46;

const juce::Colour c0 (160, 84, 118);
const juce::Colour c1 (100, 236, 226);
const juce::Colour c2 (202, 124, 246);
const juce::Colour c3 (92, 140, 255);
const juce::Colour c4 (246, 108, 146);

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// A parameter that cannot be read counts as off.
bool switchOn (const juce::AudioProcessorValueTreeState& tree, const char* id) { return readRawValue (tree, id).value_or (0.0f) >= 0.5f; }

// A repeatable scatter value from 0 to 1: the fraction left after scaling a sine up. Nothing is
// stored, yet a particle gets the same value on every frame, so it keeps its place and size. Index
// 0 gives 0.
float hashOf (int index) noexcept
{
    const auto v = 43758.547 * std::sin (12.9898 * (double) index);
    return (float) (v - std::floor (v));
}

} // namespace

// How strongly the picture may move, or nothing when it should rest. The first enabled stage that
// counts in the current mode decides: filter 1 counts in every mode, filter 2 up to mode 1, the
// filter envelope up to mode 2. In mode 2 with filter 1 off, the envelope gives 0.42, but filter 2
// alone gives nothing.
std::optional<float> motionScale (const juce::AudioProcessorValueTreeState& tree)
{
    // Rounded because parameters are read as floats; an unreadable mode counts as 1 and a negative
    // one as 0.
    const auto mode = std::max (0, juce::roundToInt (readRawValue (tree, "performanceMode").value_or (1.0f)));

    if (switchOn (tree, "filter1Enabled"))
        return mode <= 1 ? 1.0f : (mode == 2 ? 0.42f : 0.12f);

    if (mode <= 1 && switchOn (tree, "filter2Enabled"))
        return 1.0f;

    if (mode <= 2 && switchOn (tree, "filterEnvEnabled"))
        return mode <= 1 ? 1.0f : 0.42f;

    return std::nullopt;
}

Inputs readInputs (const juce::AudioProcessorValueTreeState& tree, float outputActivity)
{
    Inputs in;

    // Maps 0..1 to -1..1, so 0.75 becomes 0.5 and the middle is no shift. If the parameter cannot
    // be read, the field keeps its initial value.
    if (const auto v = readRawValue (tree, "filterFormantShift"))
        in.formant = *v < 0.0f ? -1.0f : (*v > 1.0f ? 1.0f : 2.0f * *v - 1.0f);

    in.air = clamp01 (readRawValue (tree, "filterAirDamping").value_or (0.5f));
    in.low = clamp01 (readRawValue (tree, "filterLowFocus").value_or (0.5f));
    in.harmonic = clamp01 (readRawValue (tree, "filterHarmonicTracking").value_or (0.5f));
    in.stereo = clamp01 (readRawValue (tree, "filterStereo").value_or (0.5f));

    // With no scale, motion and activity keep their initial values, so the output level does not
    // reach the picture. Otherwise a motion setting of 0.5 at scale 0.42 gives 0.21.
    if (const auto scale = motionScale (tree))
    {
        in.motion = clamp01 (readRawValue (tree, "filterMotion").value_or (0.5f) * *scale);
        in.activity = clamp01 (outputActivity);
    }

    return in;
}

// Exact comparison, so even the smallest change counts as a difference. The phase is not an input
// here: a caller that advances it must judge that separately.
bool drawsTheSame (const Inputs& a, const Inputs& b) noexcept
{
    return a.formant == b.formant && a.air == b.air && a.low == b.low && a.harmonic == b.harmonic && a.stereo == b.stereo
           && a.motion == b.motion && a.activity == b.activity;
}

// Insets of 13 px at the sides and 11 px above and below: a 300 x 150 area gives a 274 x 128 plot.
// Sizes stop at 0 on a tiny area.
juce::Rectangle<float> plotBounds (juce::Rectangle<int> area) noexcept
{
    const auto a = area.toFloat();
    return { a.getX() + 13.0f, a.getY() + 11.0f, std::max (a.getWidth() - 26.0f, 0.0f), std::max (a.getHeight() - 22.0f, 0.0f) };
}

// Height in pixels of layer j at t, which runs from 0 to 1 across the plot. The result is not held
// inside the plot; drawForeground's clip cuts off what leaves the area. Phase counts turns, and
// the second sine takes only 0.63 of it, so wrapping phase at 1 would make the curve jump.
float layerY (int j, float t, const Inputs& in, float phase, juce::Rectangle<float> plot) noexcept
{
    const auto q = (float) j / 5.0f;
    const auto ph = plot.getHeight();
    const auto a = in.activity, m = in.motion, s = in.stereo;

    const auto layerPhase = 0.19f * (float) j + phase;
    const auto frequency = 1.15f + 1.6f * in.harmonic + 0.45f * q;
    // Amplitude is in pixels whatever the plot's height: with motion and activity both 1, the
    // bottom layer swings 18 * 1.06, about 19 px, before the second sine.
    const auto wave = (2.0f + 8.0f * m + 8.0f * a) * (0.74f + 0.32f * q);
    const auto bow = (3.0f + 7.0f * q) * (1.0f - 0.45f * in.air);
    // Resting height: stereo spreads the layers from the middle, low lifts the upper ones and air
    // lowers the lower ones. With all three at 0.5 the top layer rests at 0.18 - 0.045 - 0.055 =
    // 0.08 of the height and the bottom one at 0.84 + 0.045 + 0.065 = 0.95.
    const auto base =
        plot.getY() + (0.18f + 0.66f * q) * ph + (q - 0.5f) * s * ph * 0.18f - in.low * (1.0f - q) * ph * 0.11f + in.air * q * ph * 0.13f;
    const auto formantCentre = 0.5f + 0.22f * in.formant;
    const auto dip = 3.2f * (t - formantCentre);

    // Y grows downwards, so a positive formant raises a bell-shaped hump around formantCentre and
    // a negative one presses a hollow. The bow is zero at both ends and lifts the middle most.
    return base - 0.1f * in.formant * ph * std::exp (-dip * dip) + wave * std::sin (twoPi * (layerPhase + frequency * t))
           + 0.28f * wave * std::sin (twoPi * ((2.7f * frequency + 0.4f) * t - 0.63f * layerPhase + q))
           - bow * std::sin (juce::MathConstants<float>::pi * t);
}

// Blends along c3, c1, c2, c4 from top to bottom. The offsets keep each blend's share within 0..1:
// layers 2 and 3 take 0.07 and 0.35 of c2, layers 4 and 5 take 0.25 and 0.61 of c4.
juce::Colour layerColour (int j)
{
    const auto q = (float) j / 5.0f;

    if (j <= 1)
        return c3.interpolatedWith (c1, 0.7f * q);
    if (j <= 3)
        return c1.interpolatedWith (c2, 1.4f * (q - 0.35f));
    return c2.interpolatedWith (c4, 1.8f * (q - 0.66f));
}

// Position as fractions of the plot. Particles fall into nine rows by index, and the hash spreads
// them along a row; only the sideways wobble depends on phase. The limits keep every centre inside
// the plot.
juce::Point<float> particlePosition (int i, const Inputs& in, float phase) noexcept
{
    const auto r = hashOf (i);
    const auto row = (float) (i % 9) * 0.125f;
    const auto wobble = 0.03f * in.stereo * std::sin (twoPi * phase * (0.72f + 0.85f * in.motion) + 0.37f * (float) i);

    return { juce::jlimit (0.02f, 0.98f, 0.1f + 0.78f * r + 0.09f * in.formant + wobble),
             juce::jlimit (0.06f, 0.94f, 0.08f + 0.82f * row - 0.055f * in.low + 0.055f * in.air * row) };
}

// From 1.325 px (hash 0, silent) to 3.1 px (hash 1, full activity).
float particleDiameter (int i, const Inputs& in) noexcept
{
    return 1.1f + (0.45f + 0.55f * hashOf (i)) * 2.0f * (0.25f + 0.75f * in.activity);
}

// Moves up to 36% of the width either side of the middle: at formant 0.5 on a 274 px plot it
// stands 137 + 49.3 px from the left edge.
float formantMarkerX (const Inputs& in, juce::Rectangle<float> plot) noexcept
{
    return plot.getX() + 0.5f * plot.getWidth() + 0.36f * in.formant * plot.getWidth();
}

//==============================================================================
namespace
{
void drawFrameBody (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    juce::ColourGradient body (juce::Colour (12, 8, 18).withAlpha (0.98f), x, y, juce::Colour (5, 10, 16).withAlpha (0.98f), x + w, y + h,
                               false);
    body.addColour (0.34, juce::Colour (20, 12, 28).withAlpha (0.96f));
    body.addColour (0.7, juce::Colour (8, 16, 24).withAlpha (0.97f));

    // A shadow 2 px below, then the body: the covered middle blended in one pass.
    panelfill::paintPanel (g, { r, 9.0f, juce::Colours::black.withAlpha (0.42f), 2.0f, body }, panelfill::Blending::everyLayer);
}

void drawFrameOutlines (juce::Graphics& g, juce::Rectangle<float> r, float a)
{
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // The half-pixel inset puts the 1 px stroke on whole pixels along the edge. Its alpha follows
    // the activity, which is why the outlines belong to the foreground and not to the background.
    modulepanel::strokeRoundedOutline (g, { x + 0.5f, y + 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, 9.0f, 1.0f,
                                       c0.withAlpha (0.24f + 0.12f * a));
    modulepanel::strokeRoundedOutline (g, { x + 2.0f, y + 2.0f, std::max (w - 4.0f, 0.0f), std::max (h - 4.0f, 0.0f) }, 7.0f, 1.0f,
                                       juce::Colours::white.withAlpha (0.04f));
}

void drawGlowAndGrid (juce::Graphics& g, juce::Rectangle<float> plot, const Inputs& in)
{
    const auto pl = plot.getX(), pt = plot.getY(), pw = plot.getWidth(), ph = plot.getHeight();
    const auto gx = pl + 0.5f * pw + 0.28f * in.formant * pw;
    const auto gy = pt + 0.5f * ph - 0.14f * in.low * ph + 0.1f * in.air * ph;

    // Radial, so the second point only sets the radius: on a 274 x 128 plot with stereo 0.5 it
    // lies 131.5 px across and 56.3 px down, a radius of about 143 px.
    juce::ColourGradient glow (juce::Colour (126, 80, 184).withAlpha (0.2f + 0.1f * in.activity), gx, gy, juce::Colours::transparentBlack,
                               gx + (0.38f + 0.2f * in.stereo) * pw, gy + 0.44f * ph, true);
    glow.addColour (0.38, c1.withAlpha (0.06f + 0.08f * in.air));
    g.setGradientFill (glow);

    const auto ex = 18.0f + 12.0f * in.stereo;
    const auto ey = 10.0f + 8.0f * in.activity;
    // The ellipse reaches at least 18 px past the plot's sides, beyond the 13 px margin, so it
    // relies on the caller's clip to stay in the area.
    clipped::fillEllipse (g, { pl - ex, pt - ey, pw + 2.0f * ex, std::max (ph + 2.0f * ey, 0.0f) });

    for (int i = 1; i <= 5; ++i)
    {
        // Lines at sixths of the height, the middle one brightest: alpha 0.045 at i = 3, about
        // 0.032 at i = 1 and 5.
        const auto fromMiddle = std::abs ((float) i / 6.0f - 0.5f);
        g.setColour (juce::Colours::white.withAlpha (0.025f + 0.02f * (1.0f - 2.0f * fromMiddle)));
        g.drawHorizontalLine (juce::roundToInt (pt + ph * (float) i / 6.0f), pl, pl + pw);
    }
}

using LayerPoints = std::array<juce::Point<float>, layerPoints>;

void layerPointsOf (int j, juce::Rectangle<float> plot, const Inputs& in, float phase, LayerPoints& points)
{
    for (int k = 0; k < layerPoints; ++k)
    {
        // Dividing by one less than the count puts the last point exactly on the right edge; on a
        // 274 px plot the points are about 2.4 px apart.
        const auto t = (float) k / (float) (layerPoints - 1);
        points[(size_t) k] = { plot.getX() + t * plot.getWidth(), layerY (j, t, in, phase, plot) };
    }
}

// A layer's wide faint stroke, then its thin bright one.
std::array<xpage::raster::Pen, 2> layerPens (int j, const Inputs& in)
{
    const auto colour = layerColour (j);
    return { { { 4.0f + 2.6f * in.activity, colour.withAlpha (0.1f + 0.06f * in.activity) },
               { 1.05f + 0.35f * in.stereo, colour.withAlpha (0.34f + 0.32f * in.activity) } } };
}

void strokeLayer (juce::Graphics& g, const LayerPoints& points, const std::array<xpage::raster::Pen, 2>& pens)
{
    // strokeAcross tells whether it drew the curve; if not, the same points and pens go through
    // the ordinary clipped stroke.
    if (xpage::raster::strokeAcross (g, points.data(), (int) points.size(), pens.data(), (int) pens.size()))
        return;

    clipped::strokePolyline (g, points.data(), points.size(), pens);
}

void drawLayers (juce::Graphics& g, juce::Rectangle<float> plot, const Inputs& in, float phase)
{
    LayerPoints points;

    for (int j = 0; j < numLayers; ++j)
    {
        layerPointsOf (j, plot, in, phase, points);
        strokeLayer (g, points, layerPens (j, in));
    }
}

juce::Rectangle<float> particleBounds (int i, juce::Rectangle<float> plot, const Inputs& in, float phase)
{
    const auto p = particlePosition (i, in, phase);
    const auto d = particleDiameter (i, in);
    return { plot.getX() + p.x * plot.getWidth() - d * 0.5f, plot.getY() + p.y * plot.getHeight() - d * 0.5f, d, d };
}

juce::Colour particleColour (int i, const Inputs& in)
{
    // Nine rows is a multiple of three colours, so each row has a single colour: particles 0, 9
    // and 18 are all c1.
    const juce::Colour colours[] = { c1, c2, c3 };
    return colours[i % 3].withAlpha (0.18f + 0.32f * in.activity + 0.06f * in.motion);
}

void drawParticles (juce::Graphics& g, juce::Rectangle<float> plot, const Inputs& in, float phase)
{
    for (int i = 0; i < numParticles; ++i)
    {
        const auto dot = particleBounds (i, plot, in, phase);
        const auto colour = particleColour (i, in);

        if (xpage::raster::fillDisc (g, dot.getCentreX(), dot.getCentreY(), 0.5f * dot.getWidth(), colour))
            continue;

        g.setColour (colour);
        clipped::fillEllipse (g, dot);
    }
}

// The layers and particles: on a page, each pixel column's covered span is written straight into the
// window's pixels, a fraction of what JUCE's edge tables cost (its pixels to a few levels along the
// edges); drawn directly, or where the target does not allow it, JUCE draws them.
void drawLayersAndParticles (juce::Graphics& g, juce::Rectangle<int> area, juce::Rectangle<float> plot, const Inputs& in, float phase,
                             bool straight)
{
    if (straight)
    {
        const xpage::compose::StraightCanvas canvas (g, area.toFloat());

        // Returning here matters: going on would blend the translucent layers and particles a
        // second time.
        if (canvas.isActive())
        {
            auto& pixels = canvas.graphics();
            const xpage::raster::ScopedClip clip (pixels, area);
            drawLayers (pixels, plot, in, phase);
            drawParticles (pixels, plot, in, phase);
            return;
        }
    }

    drawLayers (g, plot, in, phase);
    drawParticles (g, plot, in, phase);
}

void drawMarker (juce::Graphics& g, juce::Rectangle<float> plot, const Inputs& in)
{
    const auto mx = formantMarkerX (in, plot);
    g.setColour (c4.withAlpha (0.18f + 0.12f * in.activity));
    g.drawVerticalLine (juce::roundToInt (mx), plot.getY() + 4.0f, plot.getBottom() - 4.0f);

    const auto d = 5.0f + 3.0f * in.activity;
    // The dot rises with a positive formant by the same 10% of the height as the layers' hump.
    const auto my = plot.getY() + 0.5f * plot.getHeight() - 0.1f * in.formant * plot.getHeight();
    g.setColour (c4.withAlpha (0.44f + 0.22f * in.activity));
    clipped::fillEllipse (g, { mx - d * 0.5f, my - d * 0.5f, d, d });
}

juce::Rectangle<int> labelBox (juce::Rectangle<int> area)
{
    return { area.getX() + 10, area.getY() + 5, std::max (area.getWidth() - 20, 0), std::max (area.getHeight() - 10, 0) };
}

// The labels sit on the bottom of their box, one line of a 9.4 px font.
juce::Rectangle<int> labelReach (juce::Rectangle<int> area)
{
    // Only the strip the text can touch, so the kept picture stays small. For a 300 x 150 area at
    // the origin the box ends at y = 145, and the strip spans x 8 to 292 and y 127 to 147 after
    // the 2 px allowance.
    auto box = labelBox (area);
    return box.removeFromBottom (16).expanded (2).getIntersection (area);
}

void drawLabels (juce::Graphics& g, juce::Rectangle<int> area)
{
    g.setColour (juce::Colours::white.withAlpha (0.46f));
    g.setFont (makeFont (9.4f));
    const auto labels = labelBox (area);
    g.drawFittedText ("LOW BODY", labels, juce::Justification::bottomLeft, 1);
    g.drawFittedText ("SPECTRAL AIR", labels, juce::Justification::bottomRight, 1);
}
} // namespace

void drawBackground (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    // The body's shadow lies 2 px lower and would spill below the area without this clip.
    g.reduceClipRegion (area);
    drawFrameBody (g, area.toFloat());
}

void drawForeground (juce::Graphics& g, juce::Rectangle<int> area, const Inputs& in, float phase, Pictures* pictures)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto a = area.toFloat();
    const auto plot = plotBounds (area);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (area);

    drawFrameOutlines (g, a, in.activity);
    drawGlowAndGrid (g, plot, in);
    drawLayersAndParticles (g, area, plot, in, phase, pictures != nullptr);
    drawMarker (g, plot, in);

    // A wash from clear at the left to c1 at the right, laid over the layers and marker but under
    // the labels; its right edge reaches alpha 0.16 at full air.
    if (in.air > 0.04f)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, plot.getX(), plot.getY(),
                                                 c1.withAlpha (0.04f + 0.12f * in.air), plot.getRight(), plot.getY(), false));
        clipped::fillRoundedRectangle (g, plot, 6.0f);
    }

    // The labels depend on the area alone, so the area is the whole key and the picture stays
    // valid while inputs and phase change. Anything else that drawLabels came to use would have to
    // join the key.
    if (pictures != nullptr)
        pictures->labels.draw (g, labelReach (area).toFloat(), StillKey().add (area).get(),
                               [&] (juce::Graphics& still) { drawLabels (still, area); });
    else
        drawLabels (g, area);
}

void draw (juce::Graphics& g, juce::Rectangle<int> area, const Inputs& in, float phase)
{
    drawBackground (g, area);
    drawForeground (g, area, in, phase, nullptr);
}
} // namespace halvane::editor::filtercharacter
