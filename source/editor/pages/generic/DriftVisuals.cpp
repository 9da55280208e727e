/*
 * Paints two animated displays from the current inputs and holds the inner area, sparks and footer
 * that the other Drift displays draw with too. A display gets its well from drawXVisualScreen,
 * computes its state, clips to the well and lays ribbons, lines, sparks and captions over one
 * another in call order. Captions are kept by slot number: the footer takes slot 2, so the
 * oscillator labels use 0 and 1. Nothing that moves is stored between frames; positions follow
 * from the clock.
 */
#include "editor/pages/generic/DriftVisuals.h"

#include "editor/look/Fonts.h"
#include "editor/render/ClippedPaint.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/render/XPageRaster.h"

#include <cmath>

namespace halvane::editor::xpage
{
namespace
{
// Both from and to are fractions of the height: in an area 100 high, 0.14 and 0.62 give a band
// that starts at 14 and is 48 high.
juce::Rectangle<float> rows (juce::Rectangle<float> area, float from, float to) noexcept
{
    return { area.getX(), area.getY() + from * area.getHeight(), area.getWidth(), (to - from) * area.getHeight() };
}

void drawAuroraStrands (juce::Graphics& g, juce::Rectangle<float> inner, float slow, float live)
{
    const juce::Point<float> focus (inner.getX() + inner.getWidth() * (0.28f + 0.24f * slow), inner.getY() + 0.42f * inner.getHeight());
    const auto colour = driftcolours::cyan().withAlpha (0.022f + 0.018f * live);
    g.setColour (colour);

    // Faint enough (10 levels at most) that the column raster's round ends and sampling do not show;
    // JUCE builds an edge table for each long line.
    for (int k = 0; k <= 8; ++k)
    {
        // The hash takes just the line number, so an end point keeps its height from frame to
        // frame and does not flicker.
        const juce::Point<float> end (inner.getX() + inner.getWidth() * (float) k / 8.0f,
                                      inner.getBottom() - inner.getHeight() * (0.05f + 0.25f * hash ((float) k + 3.0f)));

        if (! raster::strokeLine (g, focus, end, 0.55f, colour))
            clipped::drawLine (g, { focus, end }, 0.55f);
    }
}

void drawOscillatorLabel (juce::Graphics& g, juce::Rectangle<float> inner, float baseline, const juce::String& text, VisualStills* stills,
                          size_t slot)
{
    drawCaption (g, stills, slot, text,
                 { juce::roundToInt (inner.getX()), juce::roundToInt (inner.getY() + baseline * inner.getHeight() - 9.0f), 42, 12 },
                 juce::Justification::centredLeft, 8.3f, juce::Colours::white.withAlpha (0.40f));
}
} // namespace

// Leaves 13 at each side, 12 above and 22 below, where the footer goes. A well of 300 by 150 gives
// 274 by 116, and one too small for the margins gives a size of 0.
juce::Rectangle<float> driftInnerArea (juce::Rectangle<float> well) noexcept
{
    return { well.getX() + 13.0f, well.getY() + 12.0f, juce::jmax (well.getWidth() - 26.0f, 0.0f),
             juce::jmax (well.getHeight() - 34.0f, 0.0f) };
}

juce::Point<float> sparkPosition (const SparkField& f, int k, float phase) noexcept
{
    const auto sp = phase * juce::jlimit (0.0f, 1.0f, 0.5f * f.speed + f.motion);
    // Different variants and motions scatter the sparks differently, while the index keeps the
    // sparks of one field apart. The clock is not part of the seed, so h1 to h3 hold still and
    // just sp moves a spark.
    const auto seed = 8.711f * (float) k + 11.03f * f.variant + 5.29f * f.motion;
    const auto h1 = hash (seed + 0.41f);
    const auto h2 = hash (seed + 2.37f);
    const auto h3 = hash (seed + 4.1f);

    // Across, a spark that passes one edge is wrapped round to the other; the height is limited
    // instead, since it swings about a fixed level.
    const auto fx =
        wrap ((h3 + 0.65f) * (0.06f * f.speed + 0.006f) * sp + h1 + 0.014f * (f.variant + 0.45f) * std::sin (seed + 0.13f * sp));
    const auto fy = juce::jlimit (
        0.05f, 0.95f, f.top + f.span * h2 + (0.032f + 0.024f * f.motion) * std::sin ((0.18f * f.speed + 0.08f) * sp + 0.25f * seed));
    return { fx, fy };
}

void drawSparkField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> area, const SparkField& f, float live)
{
    const auto glow = juce::jlimit (0.0f, 1.0f, 0.12f + 0.62f * f.motion + 0.72f * live);
    const auto alpha = juce::jlimit (0.012f, 0.42f, 0.024f + 0.095f * f.motion + 0.19f * live);
    const auto halo = f.colour.withAlpha (0.18f * alpha);
    const auto core = f.colour.interpolatedWith (juce::Colours::white, 0.28f).withAlpha (alpha);

    for (int k = 0; k < f.count; ++k)
    {
        const auto at = sparkPosition (f, k, in.clock());
        const auto cx = area.getX() + at.x * area.getWidth();
        const auto cy = area.getY() + at.y * area.getHeight();
        const auto r = 0.55f + 1.55f * glow + 0.08f * (float) (k % 5);

        fillDot (g, cx, cy, 3.3f * r, halo);
        fillDot (g, cx, cy, r, core);
    }
}

void drawDriftFooter (juce::Graphics& g, juce::Rectangle<float> well, juce::Colour colour, float live, const juce::String& title,
                      float titleAlpha, VisualStills* stills)
{
    // The meter is 3 high where there is room: a well 18 high leaves 2, and one of 16 or less
    // leaves 0.
    const auto meterHeight = juce::jmax (juce::jmin (well.getHeight() - 16.0f, 3.0f), 0.0f);
    const juce::Rectangle<float> meter (well.getX() + 12.0f, well.getBottom() - 8.0f - meterHeight,
                                        juce::jmax (well.getWidth() - 24.0f, 0.0f), meterHeight);

    g.setColour (juce::Colours::white.withAlpha (0.04f));
    clipped::fillRoundedRectangle (g, meter, 1.5f);
    g.setColour (colour.withAlpha (0.18f + 0.44f * live));
    clipped::fillRoundedRectangle (g, meter.withWidth (juce::jmax (meter.getWidth() * live, 0.0f)), 1.5f);

    // The title shrinks in the same way, in whole units: at most 14, 10 in a well 24 high, and 0
    // at 14 or less.
    const auto titleHeight = well.getHeight() - 14.0f > 0.0f ? juce::jmin (juce::roundToInt (well.getHeight() - 14.0f), 14) : 0;
    drawCaption (g, stills, 2, title,
                 { juce::roundToInt (well.getX() + 10.0f), juce::roundToInt (well.getBottom() - 7.0f - (float) titleHeight),
                   juce::jmax (juce::roundToInt (well.getWidth() - 20.0f), 0), titleHeight },
                 juce::Justification::centredRight, 8.8f, juce::Colours::white.withAlpha (titleAlpha));
}

float auroraModeScale (int mode) noexcept
{
    if (mode <= 1)
        return 1.0f;

    return mode == 2 ? 0.42f : 0.12f;
}

AuroraState computeAurora (const PaintInputs& in)
{
    const auto scale = auroraModeScale (in.performanceMode());
    AuroraState s;
    s.slow = in.unit ("slowDriftAmount", 0.1f) * scale;
    s.m1 = in.unit ("internalMotion1", 0.14f) * scale;
    s.m2 = in.unit ("internalMotion2", 0.1f) * scale;
    s.m3 = in.unit ("internalMotion3", 0.12f) * scale;
    // With the parameters at the numbers given beside them and a scale of 1, this is 0.36 / 3 +
    // 0.3 * 0.1 = 0.15. The scale is already in all four values, so it is not applied again.
    s.motion = juce::jlimit (0.0f, 1.0f, (s.m1 + s.m2 + s.m3) / 3.0f + 0.3f * s.slow);
    s.live = in.clampedActivity() * s.motion;
    return s;
}

DualPhaseState computeDualPhase (const PaintInputs& in)
{
    DualPhaseState s;
    s.d1 = in.unit ("osc1Drift", 0.35f);
    s.d2 = in.unit ("osc2Drift", 0.35f);
    // Turns a shape into its distance from the middle: 0.5 gives 0, 0.25 gives 0.5, and both 0 and
    // 1 give 1.
    s.s1 = std::abs (2.0f * in.unit ("osc1Shape", 0.5f) - 1.0f);
    s.s2 = std::abs (2.0f * in.unit ("osc2Shape", 0.5f) - 1.0f);
    s.motion = juce::jlimit (0.0f, 1.0f, 0.78f * juce::jmax (s.d1, s.d2) + 0.22f * juce::jmax (s.s1, s.s2));
    s.live = in.clampedActivity() * s.motion;
    // The weights add up to 1.1, so a full drift with a full shape is limited to 1; drift 0.35
    // with a centred shape gives 0.26.
    s.level1 = juce::jlimit (0.0f, 1.0f, 0.75f * s.d1 + 0.35f * s.s1);
    s.level2 = juce::jlimit (0.0f, 1.0f, 0.75f * s.d2 + 0.35f * s.s2);
    return s;
}

void drawXAuroraDriftField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                            VisualStills* stills)
{
    using namespace driftcolours;

    const auto well = drawXVisualScreen (g, in, module, colour, stills);

    if (well.isEmpty())
        return;

    const auto s = computeAurora (in);
    const auto inner = driftInnerArea (well);
    const raster::ScopedClip clip (g, well.toNearestInt());

    drawXPhaseRibbons (g, in, inner,
                       { s.motion, 0.25f + 0.75f * s.slow, 0.44f, 10, violet(), cyan(), 0.05f + 0.2f * s.slow, s.live, false });
    // The amount comes off both top and bottom, so the three ribbon sets fill 100%, 80% and 60% of
    // the inner height around the same middle.
    drawXPhaseRibbons (g, in, inner.reduced (0.0f, 0.1f * inner.getHeight()),
                       { 0.72f * s.motion, 0.18f + 0.7f * s.m2, 0.58f, 7, magenta(), violet(), 0.37f, s.live, true });
    drawXPhaseRibbons (g, in, inner.reduced (0.0f, 0.2f * inner.getHeight()),
                       { 0.54f * s.motion, 0.2f + 0.82f * s.m3, 0.36f, 5, cyan(), magenta(), 0.68f, s.live, false });

    drawAuroraStrands (g, inner, s.slow, s.live);

    drawSparkField (
        g, in, inner,
        { 26, 0.65f, s.motion, 0.45f * s.m1 + s.slow, violet().interpolatedWith (juce::Colours::white, 0.18f), 0.0312f, 0.7712f }, s.live);

    drawDriftFooter (g, well, colour, s.live, "AURORA DRIFT FIELD", 0.44f, stills);
}

void drawXDualOscillatorPhaseField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                                    VisualStills* stills)
{
    using namespace driftcolours;

    const auto well = drawXVisualScreen (g, in, module, colour, stills);

    if (well.isEmpty())
        return;

    const auto s = computeDualPhase (in);
    const auto inner = driftInnerArea (well);
    const raster::ScopedClip clip (g, well.toNearestInt());

    g.setColour (juce::Colours::white.withAlpha (0.055f));
    clipped::drawLine (g, { inner.getX(), inner.getCentreY(), inner.getRight(), inner.getCentreY() }, 1.0f);

    const auto first = colour.brighter (0.1f);
    // The last flag is set once the shape is more than 0.1 from its middle, so below 0.4 or above
    // 0.6.
    drawXPhaseRibbons (g, in, inner, { s.level1, 0.2f + 0.62f * s.d1, 0.38f, 8, first, cyan(), 0.06f, s.live, s.s1 > 0.2f });
    drawSparkField (g, in, rows (inner, 0.14f, 0.62f), { 14, s.s1 + 0.5f, 0.55f * s.level1, s.d1, first, 0.036f, 0.776f }, s.live);
    drawOscillatorLabel (g, inner, 0.38f, "OSC 1", stills, 0);

    drawXPhaseRibbons (g, in, inner,
                       { s.level2, 0.2f + 0.62f * s.d2, 0.62f, 8, magenta(), colour.interpolatedWith (juce::Colours::white, 0.24f), 0.41f,
                         s.live, s.s2 > 0.2f });
    // This band, 38% to 86%, overlaps the first oscillator's 14% to 62%, so the two spark fields
    // mix around the centre line.
    drawSparkField (g, in, rows (inner, 0.38f, 0.86f), { 14, s.s2 + 0.5f, 0.55f * s.level2, s.d2, magenta(), 0.036f, 0.776f }, s.live);
    drawOscillatorLabel (g, inner, 0.62f, "OSC 2", stills, 1);

    drawDriftFooter (g, well, colour, s.live, "DUAL OSCILLATOR PHASE FIELD", 0.44f, stills);
}
} // namespace halvane::editor::xpage
