/*
 * Paints the animated scene of a layer module, chosen by the module's title. drawXLayerField finds
 * the drawing area, computes the layer's energy and packs both into a Field with the activity and
 * phase scaled by that energy. The scene function then stacks shared elements from back to front:
 * a backdrop, then a selection of grain lines, dot lattices, ribbons and sparks, with the activity
 * bar last. Positions are computed afresh from the phase and the title's hash, so no animation
 * state is carried between paints. The performance mode enters through factors on the amounts and
 * motions.
 */
#include "editor/pages/generic/LayerFieldVisual.h"

#include "editor/look/Fonts.h"
#include "editor/pages/ModulePanel.h"
#include "editor/render/PanelFill.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/render/XPageRaster.h"

#include <cmath>

namespace halvane::editor::xpage
{
namespace
{
constexpr float twoPi = 6.2831855f;

const juce::Colour cyan (64, 226, 255);
const juce::Colour magenta (232, 54, 236);
const juce::Colour green (68, 244, 148);
const juce::Colour deepBlue (30, 68, 170);

// Also wraps negative values into 0..1: -0.25 gives 0.75.
float fract (float x) noexcept { return x - std::floor (x); }

// What one module's scene draws with: its well and area, colour, activity, phase and seed.
struct Field
{
    // Holds a reference to the graphics context, so a Field must not outlive the paint call that
    // made it.
    juce::Graphics& g;
    juce::Rectangle<float> v, inner;
    juce::Colour cm;
    float a = 0.0f; // the module's activity
    float t = 0.0f; // the module's phase
    int titleHash = 0;
    VisualStills* stills = nullptr;
};

struct Ribbons
{
    // At least 2, since drawRibbons divides by count - 1.
    int count;
    juce::Colour from, to;
    float energy, motion;
    float phase; // ph (q) = phase + 0.125 q
    // Starting phase of the second sine. The scenes pass 0.41 times phase, as 0.041 for 0.1.
    float c2;
    // The baseline is an absolute y, already worked out by the caller; height just scales the
    // waves around it.
    float top, height, baseline;
    float left, width;
    bool spiky;
};

struct Lattice
{
    // Both at least 2, since positions are divided by rows - 1 and columns - 1.
    int rows, columns;
    juce::Colour colour;
    float xO, xS, yO, yS;
    // Level sets the size and opacity of the dots and gain their vertical sway. f1 counts the
    // sway's cycles across the width, and s1 its cycles per unit of phase.
    float level, gain, f1, s1;
};

struct Sparks
{
    float level, motion, jitter;
    juce::Colour colour;
    int count;
    // Shifts and widens the range of heights: at 0.34 a spark's base height is 0.034 + 0.814 r2 of
    // the area.
    float lift;
};

void drawXLayerBackdrop (const Field& f, float level, float tintAmount, juce::Colour tint)
{
    const auto well = f.v;

    // The activity reaches the well only through alphas: kept at activity 0 and 1 and faded (drawBelowFading).
    drawBelowFading (f.g, f.stills, well, StillKey().add (f.cm).add (tint).add (level).add (tintAmount), f.a,
                     [&] (juce::Graphics& g, float a)
                     {
                         // The saved state confines the narrower clip to this drawing, so the
                         // elements that follow are not cut by it.
                         const juce::Graphics::ScopedSaveState state (g);
                         g.reduceClipRegion (well.toNearestInt());

                         juce::ColourGradient body (
                             juce::Colour (2, 3, 8), well.getTopLeft(),
                             f.cm.darker (1.25f).interpolatedWith (tint, 0.2f + 0.34f * tintAmount).withAlpha (0.56f),
                             well.getBottomRight(), false);
                         body.addColour (0.18, juce::Colour (5, 8, 16));
                         // Inside this function the activity is the parameter a, not f.a: the
                         // backdrop is rendered for activities other than the present one. With
                         // level and activity at 1, this stop and the next both reach an alpha of
                         // 0.38.
                         body.addColour (0.55, f.cm.darker (0.95f).withAlpha (0.16f + 0.16f * level + 0.06f * a));
                         body.addColour (0.86, tint.darker (0.62f).withAlpha (0.1f + 0.2f * level + 0.08f * a));
                         panelfill::paintPanel (g, { well, 11.0f, {}, 0.0f, body }, panelfill::Blending::everyLayer);

                         // The vignette darkens the body but not the outline, which is stroked
                         // after it.
                         fillVignette (g, well, 0.58f);

                         modulepanel::strokeRoundedOutline (g, well, 11.0f, 1.1f, f.cm.withAlpha (0.14f + 0.13f * level + 0.08f * a));
                     });
}

void drawXGrainLines (const Field& f, float amount, juce::Colour colour)
{
    // Amount 0 gives 10 lines and 0.5 gives 22; from about 0.92 the count stays at 32.
    const auto count = juce::jlimit (8, 32, (int) (24.0f * amount + 10.0f));
    const auto& i = f.inner;
    f.g.setColour (colour.withAlpha (0.012f + 0.018f * amount + 0.02f * f.a));

    for (int j = 0; j < count; ++j)
    {
        // Whole pixels keep a line one pixel wide crisp, at the price of moving in single steps.
        const auto x = (float) juce::roundToInt (i.getX() + grainPosition (f.titleHash, j, amount, f.t) * i.getWidth());
        // The line starts a quarter of the height above the inner area and ends at its bottom. The
        // clip set in drawXLayerField cuts off what would leave the well.
        f.g.fillRect (juce::Rectangle<float> (x, i.getY() - 0.25f * i.getHeight(), 1.0f, 1.25f * i.getHeight()));
    }
}

void drawXSparkCloud (const Field& f, const Sparks& s)
{
    const auto& i = f.inner;
    // This t is a size factor, not the phase f.t. At rest with level 0 it is 0.1, which makes the
    // smallest radius 0.825; at its limit of 1 the radii run from 2.4 to 2.72.
    const auto t = juce::jlimit (0.0f, 1.0f, 0.78f * f.a + 0.62f * s.level + 0.1f);
    const auto alpha = juce::jlimit (0.012f, 0.48f, 0.03f + 0.11f * s.level + 0.22f * f.a);
    const auto halo = s.colour.withAlpha (0.22f * alpha);
    const auto core = s.colour.interpolatedWith (juce::Colours::white, 0.32f).withAlpha (alpha);

    for (int j = 0; j < s.count; ++j)
    {
        // The seed grows with the title hash: the jitter sines take it in double so they move smoothly.
        const auto u = 0.002 * (double) f.titleHash + 9.173 * (double) j;
        // Three fixed values per spark, from the same seed at different offsets: the starting x,
        // the base height and the speed. They depend on the title and index alone, so a spark
        // keeps its place from paint to paint.
        const auto r1 = layerNoise ((float) (0.17 + u));
        const auto r2 = layerNoise ((float) (1.91 + u));
        const auto r3 = layerNoise ((float) (4.0 + u));

        // Sparks drift right at 0.7 to 1.7 times the common speed and re-enter at the left through
        // fract. The sine adds a slight sideways wobble.
        const auto px = fract ((0.01f + 0.082f * s.motion) * f.t * (r3 + 0.7f) + r1
                               + 0.018f * (0.65f + s.jitter) * (float) std::sin (0.18 * (double) f.t + u));
        const auto py =
            juce::jlimit (0.04f, 0.96f,
                          (0.78f + 0.1f * s.lift) * r2 + 0.1f * s.lift
                              + (0.04f + 0.03f * s.level) * (float) std::sin ((0.1 + 0.24 * (double) s.motion) * (double) f.t + 0.21 * u));
        const auto radius = 0.65f + 1.75f * t + 0.08f * (float) (j % 5);
        const auto cx = i.getX() + px * i.getWidth();
        const auto cy = i.getY() + py * i.getHeight();

        // The halo goes first, or it would veil the brighter core.
        fillDot (f.g, cx, cy, 3.4f * radius, halo);
        fillDot (f.g, cx, cy, radius, core);
    }
}

void drawRibbons (const Field& f, const Ribbons& r)
{
    // One buffer serves all ribbons of the bundle; each ribbon overwrites all 129 points before it
    // is stroked.
    std::vector<juce::Point<float>> points (129);

    // With height 100 and energy 0.5 the amplitude is 10.25 at rest and 17 at full activity, so
    // activity has more effect on an energetic layer.
    const auto amp = r.height * (0.035f + 0.135f * r.energy + (0.025f + 0.085f * r.energy) * f.a);
    const auto speed = 0.018f + 0.105f * r.motion;
    const auto f1 = 1.0f + 2.35f * r.motion;

    for (int i = 0; i < r.count; ++i)
    {
        const auto q = (float) i / (float) (r.count - 1);
        const auto ph = r.phase + 0.125f * q;
        const auto f2 = 2.15f + 1.9f * q + 2.1f * r.motion;
        const auto f3 = 5.1f + 3.6f * q;
        constexpr auto step = 1.0f / 128.0f;
        // Each stepper advances with every next(), so it must be called exactly once per point, or
        // its wave slips against the others. The third wave has a negative speed and runs against
        // the first two.
        SineSteps w1s (speed * f.t + ph, f1 * step), w2s (0.73f * speed * f.t + r.c2, f2 * step), w3s (-1.35f * speed * f.t, f3 * step);
        SineSteps spikes (ph, (5.0f + 4.0f * r.motion) * step);

        for (int k = 0; k <= 128; ++k)
        {
            const auto s = (float) k / 128.0f;
            const auto w1 = w1s.next();
            const auto w2 = w2s.next();
            const auto w3 = w3s.next();
            auto spike = 0.0f;

            if (r.spiky)
            {
                // Negative halves are dropped, and the eighth power, taken by squaring, narrows
                // the rest to thin peaks: 0.9 becomes 0.43 while 0.5 falls to 0.004. Subtracting
                // the spike from y makes it point upwards.
                const auto d = juce::jmax (0.0f, spikes.next());
                const auto d2 = d * d;
                const auto d4 = d2 * d2;
                spike = (2.2f + 2.7f * r.energy) * amp * d4 * d4;
            }

            const auto x = r.left + s * juce::jmax (r.width, 0.0f);
            // The three sines sum to at most 1.66 in size, and later ribbons swing wider, so the
            // last strays up to about 1.9 amplitudes from the baseline, spikes aside.
            const auto y = r.baseline + amp * (0.72f + 0.42f * q) * (w1 + 0.45f * w2 + 0.21f * w3) - spike;
            points[(size_t) k] = { x, y };
        }

        // The blend runs from 18 to 86 percent, so no ribbon shows either end colour pure.
        const auto colour = r.from.interpolatedWith (r.to, 0.18f + 0.68f * q);
        strokeGlowAndCore (f.g, points, 7.0f + 5.0f * r.energy,
                           colour.withAlpha ((0.034f + 0.025f * r.energy + 0.024f * f.a) * (1.0f - 0.22f * q)), 0.9f + 1.15f * r.energy,
                           colour.withAlpha (0.13f + 0.22f * r.energy + 0.2f * f.a));
    }
}

void drawLattice (const Field& f, const Lattice& l)
{
    // Callers may pass more than 1: the noise scene reaches 1.55 at full level and activity.
    const auto level = juce::jlimit (0.0f, 1.0f, l.level);
    juce::Path row;

    for (int j = 0; j < l.rows; ++j)
    {
        const auto q = (float) j / (float) (l.rows - 1);
        // The middle of the lattice has weight 1 and the outer rows 0.325, so size and opacity
        // fade outwards without turning negative.
        const auto weight = 1.0f - 1.35f * std::abs (q - 0.5f);
        const auto radius = 0.55f + 1.25f * level * weight;
        const auto colour = l.colour.withAlpha ((0.018f + 0.075f * level) * weight);

        // The dots of a row share colour and size and never touch: one path per row, unless each goes
        // straight into the picture being made.
        row.clear();
        auto intoPicture = true;

        for (int k = 0; k < l.columns; ++k)
        {
            const auto s = (float) k / (float) (l.columns - 1);
            const auto w1 = std::sin ((l.f1 * s + l.s1 * f.t + 1.9f * q) * twoPi);
            const auto w2 = std::sin ((4.0f * s - 0.035f * f.t + 0.65f * q) * twoPi);
            const auto x = l.xO + s * juce::jmax (l.xS, 0.0f);
            // Limiting the fraction after the sway keeps the outer rows within the lattice's
            // height, however large the gain.
            const auto y = l.yO + juce::jmax (l.yS, 0.0f) * juce::jlimit (0.03f, 0.97f, q + (0.04f * w1 + 0.016f * w2) * l.gain);

            // Once a dot is refused, this stops trying, and that dot and the rest of the row go
            // into the path. Each dot is thus drawn once, in one way or the other.
            intoPicture = intoPicture && raster::fillDisc (f.g, x, y, radius, colour);

            if (! intoPicture)
                row.addEllipse (x - radius, y - radius, 2.0f * radius, 2.0f * radius);
        }

        if (! intoPicture)
        {
            f.g.setColour (colour);
            withinBounds (f.g, row.getBounds(), [&] { f.g.fillPath (row); });
        }
    }
}

void drawActivityBar (const Field& f)
{
    // A strip 3 high, 12 in from the sides and 8 above the bottom of the well. Its width is the
    // well's less 24, so activity 1 fills it exactly.
    auto strip = f.v.reduced (12.0f, 8.0f);
    strip = strip.removeFromBottom (3.0f);
    withinBounds (f.g, strip,
                  [&]
                  {
                      f.g.setColour (juce::Colours::white.withAlpha (0.042f));
                      f.g.fillRoundedRectangle (strip, 1.5f);
                      f.g.setColour (f.cm.interpolatedWith (cyan, 0.32f).withAlpha (0.2f + 0.48f * f.a));
                      f.g.fillRoundedRectangle (strip.withWidth ((f.v.getWidth() - 24.0f) * f.a), 1.5f);
                  });
}

//==============================================================================
// The three layers' energies; each reads only its own layer's values.
float subTotal (const PaintInputs& in, const LayerModeFactors& k)
{
    // The mode factor applies to the layer's own amount alone. With the amount at 0, depth 0.5 and
    // warmth 0.5 still give 0.23, so the macros keep the layer alive.
    return juce::jmin (1.0f, k.sub * in.unit ("subAmount", 0.0f) + 0.3f * in.unit ("depth", 0.0f) + 0.16f * in.unit ("warmth", 0.0f));
}

float shimmerTotal (const PaintInputs& in, const LayerModeFactors& k)
{
    // The four macros alone can bring this to 0.7, the largest such share of the three totals.
    return juce::jmin (1.0f, k.layer * in.unit ("shimmerAmount", 0.0f) + 0.24f * in.unit ("halvane", 0.0f) + 0.2f * in.unit ("air", 0.0f)
                                 + 0.18f * in.unit ("space", 0.0f) + 0.08f * in.unit ("depth", 0.0f));
}

float textureTotal (const PaintInputs& in, const LayerModeFactors& k)
{
    return juce::jmin (1.0f, k.layer * in.unit ("textureAmount", 0.0f) + 0.16f * in.unit ("air", 0.0f) + 0.1f * in.unit ("motion", 0.0f)
                                 + 0.08f * in.unit ("halvane", 0.0f));
}

LayerModeFactors modeFactors (const PaintInputs& in)
{
    // The parameter is normalised in thirds: 0, 1/3, 2/3 and 1 become modes 0 to 3, and the
    // fallback is mode 1.
    return layerModeFactors ((int) std::lround (3.0f * in.unit ("performanceMode", 0.33333334f)));
}

void drawNoiseCore (const Field& f, const PaintInputs& in, const LayerModeFactors& k)
{
    const auto& i = f.inner;
    const auto whiteN = k.noise * in.unit ("whiteNoiseMix", 0.006f);
    const auto pinkN = k.noise * in.unit ("pinkNoiseMix", 0.014f);
    const auto colourK = in.unit ("noiseColor", 0.5f);
    const auto cutoff = in.unit ("noiseFilterCutoff", 0.7f);
    // The mixes are small numbers, hence the large gain: with a noise factor of 1, a white mix of
    // 0.1 alone already gives 0.855.
    const auto level = juce::jmin (1.0f, 5.7f * (1.5f * whiteN + 1.1f * pinkN));

    drawXLayerBackdrop (f, level, colourK, cyan);
    drawXGrainLines (f, level + 0.24f * colourK, cyan);
    drawLattice (f, { 12, 32, f.cm.interpolatedWith (cyan, 0.54f), i.getX() + 5.0f, i.getWidth() - 10.0f, i.getY() + 8.0f,
                      i.getHeight() - 16.0f, 0.2f + 0.65f * level + 0.7f * f.a, level + 0.35f, 2.2f + 2.4f * colourK,
                      0.018f + 0.105f * (0.16f + 0.7f * whiteN) });
    drawXSparkCloud (
        f, { 0.5f * level, 0.1f + 0.45f * whiteN, 0.35f, f.cm.interpolatedWith (juce::Colours::white, 0.35f * colourK), 24, 0.24f });

    // The tint covers everything right of the cutoff and starts at its exact position, while the
    // marker line is snapped to a whole pixel to stay sharp.
    const auto xc = i.getX() + cutoff * i.getWidth();
    const auto marker = f.cm.interpolatedWith (cyan, 0.45f);
    f.g.setColour (marker.withAlpha (0.04f + 0.03f * f.a));
    f.g.fillRect (juce::Rectangle<float> (xc, i.getY(), i.getRight() - xc, i.getHeight()));
    f.g.setColour (marker.withAlpha (0.24f + 0.2f * f.a));
    f.g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (xc), i.getY(), 1.0f, i.getHeight()));

    drawCaption (f.g, f.stills, 0, "SPECTRAL GRAIN FIELD", f.v.reduced (10.0f, 7.0f).removeFromBottom (14.0f).toNearestInt(),
                 juce::Justification::centredRight, 8.8f, juce::Colours::white.withAlpha (0.42f));
}

void drawWindNoise (const Field& f, const PaintInputs& in, const LayerModeFactors& k)
{
    const auto& i = f.inner;
    const auto windA = k.noise * in.unit ("windAmount", 0.1f);
    const auto windC = in.unit ("windColor", 0.5f);
    const auto windM = k.motion * in.unit ("windMotion", 0.32f);
    const auto windW = in.unit ("windWidth", 0.42f);

    drawXLayerBackdrop (f, windA, windC, green);
    drawXGrainLines (f, windA + 0.3f * windW, green);
    // A greater width raises the bundle: the baseline moves from about 0.60 of the height at 0 to
    // 0.52 at 1.
    drawRibbons (f, { 8, green.interpolatedWith (f.cm, 0.4f), cyan, windA, windM, 0.1f, 0.041f, i.getY(), i.getHeight(),
                      i.getY() + i.getHeight() * (0.72f - 0.34f * (0.36f + 0.22f * windW)), i.getX(), i.getWidth(), false });

    const auto top = i.getY() + 0.12f * i.getHeight();
    const auto height = 0.76f * i.getHeight();
    // A smaller, calmer bundle in a narrower band, drawn over the first for depth.
    drawRibbons (f, { 5, f.cm, green, 0.7f * windA, 0.75f * windM, 0.46f, 0.1886f, top, height, top + 0.5364f * height, i.getX(),
                      i.getWidth(), false });
    drawXSparkCloud (f, { 0.42f * windA, windM, windW, green.interpolatedWith (juce::Colours::white, 0.2f), 20, 0.18f });
}

void drawSubLayer (const Field& f, const PaintInputs& in, float sub)
{
    const auto& i = f.inner;
    // Distance of the shape from its centre: 0 at 0.5 and 1 at either end. It rounds the bars'
    // corners, from radius 2.5 up to 9.5.
    const auto shape = std::abs (2.0f * in.unit ("subShape", 0.5f) - 1.0f);
    const auto focus = in.unit ("subFocus", 0.46f);
    const auto follow = in.unit ("subFollow", 0.58f);

    drawXLayerBackdrop (f, sub, 0.2f + 0.3f * focus, deepBlue);

    for (int j = 0; j <= 6; ++j)
    {
        // Seven bars around the middle of the area, each a little thinner than the one above.
        // Focus spreads their centres from 0.28 to 0.48 of the height less 24, and at full energy
        // and activity the top bar is 36 thick.
        const auto q = (float) j / 6.0f;
        const auto height = (3.0f + 20.0f * sub + 13.0f * f.a) * (1.0f - 0.105f * q);
        const auto centre =
            i.getY() + i.getHeight() / 2.0f + (q - 0.5f) * juce::jmax (i.getHeight() - 24.0f, 0.0f) * (0.28f + 0.2f * focus);
        const auto colour = deepBlue.interpolatedWith (f.cm, 0.32f + 0.38f * q).interpolatedWith (juce::Colours::white, 0.08f * f.a);
        const juce::Rectangle<float> bar (i.getX() + 2.0f, centre - height / 2.0f, juce::jmax (i.getWidth() - 4.0f, 0.0f), height);
        f.g.setColour (colour.withAlpha (0.05f + 0.055f * sub + 0.07f * f.a));
        withinBounds (f.g, bar, [&] { f.g.fillRoundedRectangle (bar, 2.5f + 7.0f * shape); });
    }

    const auto top = i.getY() + 12.0f;
    const auto height = i.getHeight() - 24.0f;
    // Focus lifts these ribbons from 0.72 of the band's height to 0.38, while follow sets their
    // speed.
    drawRibbons (f, { 5, deepBlue.brighter (0.3f), f.cm, sub, 0.12f + 0.38f * follow, 0.22f, 0.0902f, top, height,
                      top + height * (0.72f - 0.34f * focus), i.getX() + 2.0f, i.getWidth() - 4.0f, false });
    drawLattice (f, { 8, 26, f.cm, i.getX() + 10.0f, i.getWidth() - 20.0f, i.getY() + 20.0f, i.getHeight() - 40.0f,
                      0.2f + 0.325f * sub + 0.7f * f.a, 0.35f + 0.5f * sub, 2.2f + 2.4f * focus, 0.018f + 0.105f * follow });
}

void drawShimmerLayer (const Field& f, const PaintInputs& in, const LayerModeFactors& k, float shimmer)
{
    const auto& i = f.inner;
    const auto tune = in.unit ("shimmerTune", 0.5f);
    const auto colourK = in.unit ("shimmerColor", 0.58f);
    const auto shimM = k.motion * in.unit ("shimmerMotion", 0.34f);
    const auto b = 0.07f + 0.21f * tune;

    drawXLayerBackdrop (f, shimmer, colourK, magenta);
    drawXGrainLines (f, 0.55f * shimmer + 0.2f * colourK, magenta);

    const auto top1 = i.getY() + 4.0f;
    const auto height1 = i.getHeight() - 8.0f;
    // Raising the tune lowers this bundle, from about 0.51 to 0.57 of its band, and raises the
    // next one, from about 0.58 to 0.54 of its own, so the two draw together or apart.
    drawRibbons (f, { 9, cyan, magenta, shimmer, shimM, b, 0.41f * b, top1, height1,
                      top1 + height1 * (0.72f - 0.34f * (0.62f - 0.18f * tune)), i.getX(), i.getWidth(), true });

    const auto top2 = i.getY() + 0.18f * i.getHeight();
    const auto height2 = 0.64f * i.getHeight();
    drawRibbons (f, { 5, magenta, f.cm, 0.72f * shimmer, 0.6f * shimM, 0.39f, 0.1599f, top2, height2,
                      top2 + height2 * (0.72f - 0.34f * (0.42f + 0.12f * tune)), i.getX(), i.getWidth(), true });
    drawXSparkCloud (f, { 0.75f * shimmer, shimM, 0.82f, magenta.interpolatedWith (juce::Colours::white, 0.35f * colourK), 22, 0.34f });
}

void drawTextureLayer (const Field& f, const PaintInputs& in, const LayerModeFactors& k, float texture)
{
    const auto& i = f.inner;
    const auto texC = in.unit ("textureColor", 0.5f);
    const auto texM = k.motion * in.unit ("textureMotion", 0.36f);
    const auto texS = k.stereo * in.unit ("textureStereo", 0.46f);

    drawXLayerBackdrop (f, texture, texC, cyan.interpolatedWith (magenta, 0.35f));
    drawXGrainLines (f, texture + 0.22f * texS, f.cm.interpolatedWith (cyan, 0.45f));
    drawLattice (f, { 13, 34, f.cm.interpolatedWith (juce::Colours::white, 0.2f * texC), i.getX() + 4.0f, i.getWidth() - 8.0f,
                      i.getY() + 8.0f, i.getHeight() - 16.0f, 0.2f + 0.65f * texture + 0.7f * f.a, 0.35f + texture, 2.2f + 2.4f * texS,
                      0.018f + 0.105f * texM });
    // The baseline stays at 0.72 of the height here; the texture's settings change the ribbons'
    // energy, speed and thickness but not their position.
    drawRibbons (f, { 6, f.cm.interpolatedWith (cyan, 0.38f), magenta, texture, texM, 0.26f, 0.1066f, i.getY(), i.getHeight(),
                      i.getY() + 0.72f * i.getHeight(), i.getX(), i.getWidth(), false });
    drawXSparkCloud (f, { 0.45f * texture, texM, texS, cyan.interpolatedWith (magenta, 0.72f * texC), 26, 0.28f });
}
} // namespace

LayerFieldGeometry layerFieldGeometry (juce::Rectangle<int> module) noexcept
{
    // A 300 by 260 module leaves 264 by 98 after the margins, the 40 above and the 98 below, then
    // a visual 92 high and an inner area of 240 by 72.
    auto area = module.reduced (18, 12);
    area.removeFromTop (40);
    area.removeFromBottom (98);

    // These limits leave the visual at least 1 pixel each way. The inner area can still be empty
    // then, which is why the drawing helpers hold their spans at 0 or above.
    if (area.getHeight() < 7 || module.getWidth() < 37)
        return {};

    const auto visual = area.reduced (0, 3).toFloat();
    return { visual, visual.reduced (12.0f, 10.0f) };
}

LayerModeFactors layerModeFactors (int mode) noexcept
{
    // Modes below 2 keep the struct's defaults. From mode 3 up three of the five factors are 0, so
    // whatever they multiply drops out entirely.
    if (mode == 2)
        return { 0.22f, 0.34f, 0.62f, 0.42f, 0.35f };

    if (mode >= 3)
        return { 0.0f, 0.0f, 0.3f, 0.12f, 0.0f };

    return {};
}

float layerEnergy (const PaintInputs& in, const juce::String& title)
{
    const auto k = modeFactors (in);

    if (title == "NOISE CORE")
        return juce::jmin (1.0f, 5.7f * k.noise * (1.5f * in.unit ("whiteNoiseMix", 0.0f) + 1.1f * in.unit ("pinkNoiseMix", 0.0f)));

    if (title == "WIND NOISE")
        return k.noise * in.unit ("windAmount", 0.0f);

    if (title == "SUB LAYER")
        return subTotal (in, k);

    if (title == "SHIMMER LAYER")
        return shimmerTotal (in, k);

    if (title == "TEXTURE LAYER")
        return textureTotal (in, k);

    // An unknown title has no energy, and drawXLayerField then draws nothing but the empty track
    // of the activity bar.
    return 0.0f;
}

// A repeatable scatter into 0..1 without stored random state. Close inputs give unrelated results,
// so it suits fixed seeds and not values that should move smoothly.
float layerNoise (float x) noexcept { return fract (std::sin (12.9898f * x + 78.233f) * 43758.547f); }

float grainPosition (int titleHash, int j, float amount, float phase) noexcept
{
    // The phase is added outside the noise, so a line glides and wraps at the right; inside it,
    // the line would leap about. At amount 0.5 it moves 0.0045 of the width per unit of phase.
    return fract (layerNoise (0.0003f * (float) titleHash + 3.71f * (float) j) + (0.0025f + 0.004f * amount) * phase);
}

void drawXLayerField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, const juce::String& title,
                      juce::Colour panelColour, VisualStills* stills)
{
    const auto geometry = layerFieldGeometry (module);

    if (geometry.visual.isEmpty())
        return;

    const auto energy = layerEnergy (in, title);
    // A layer with no energy neither brightens nor moves: it does not read the activity or the clock, so
    // its picture stands still whatever they do.
    const auto live = energy > 0.0f;
    // Activity and phase are both scaled by the energy: at 0.5 a scene brightens half as much and
    // runs at half speed.
    const Field f { g,
                    geometry.visual,
                    geometry.inner,
                    panelColour,
                    live ? in.clampedActivity() * energy : 0.0f,
                    live ? energy * in.clock() : 0.0f,
                    title.hashCode(),
                    stills };

    // Stays in force to the end of the function, so grain lines, halos and ribbon peaks that
    // overshoot the inner area cannot paint over the module's other parts.
    const raster::ScopedClip clip (g, geometry.visual.toNearestInt());

    // Each field reads only its own layer's values, so a tick can tell which fields a change touches.
    const auto k = modeFactors (in);

    // The totals passed on below are the values layerEnergy returned for the same title, since
    // both come from the same helpers. The noise and wind scenes derive their levels themselves.
    if (title == "NOISE CORE")
        drawNoiseCore (f, in, k);
    else if (title == "WIND NOISE")
        drawWindNoise (f, in, k);
    else if (title == "SUB LAYER")
        drawSubLayer (f, in, subTotal (in, k));
    else if (title == "SHIMMER LAYER")
        drawShimmerLayer (f, in, k, shimmerTotal (in, k));
    else if (title == "TEXTURE LAYER")
        drawTextureLayer (f, in, k, textureTotal (in, k));

    drawActivityBar (f);
}
} // namespace halvane::editor::xpage
