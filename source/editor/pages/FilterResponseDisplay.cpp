/*
 * Turns one filter's parameters and the sounding voices' telemetry into a picture of its response.
 * Data runs one way: readParameters and computeLiveValues gather plain inputs, resolve applies the
 * performance-mode rules and yields a DisplayModel, and the drawing functions work from that model
 * and an area. Horizontal positions are logarithmic fractions 0..1, shared by the curves, the
 * handle and the envelope marker. Drawing is split into a background, still parts that can be kept
 * as pictures under a key, and moving parts drawn between them. The keys and the comparison
 * functions must cover whatever the matching part reads, or a change would go unseen.
 */
#include "editor/pages/FilterResponseDisplay.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/render/ClippedPaint.h"
#include "editor/pages/ModulePanel.h"
#include "editor/render/XPageCompose.h"
#include "editor/render/XPageRaster.h"

#include <cmath>
#include <optional>

namespace halvane::editor::filterresponse
{
namespace
{
// Both logarithms belong to axisRatio and must change with it: this one turns Hz back into an axis
// position in resolve, the next turns octaves into a share of the axis in envelopeMarkerX.
constexpr float lnAxisRatio = 5.4161005f;   // ln 225
constexpr float log2AxisRatio = 7.8137813f; // log2 225
constexpr int curvePoints = 120;
const juce::Colour liveColour (106, 238, 226);

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

float rawOr (const juce::AudioProcessorValueTreeState& tree, const char* id, float fallback)
{
    return readRawValue (tree, id).value_or (fallback);
}

juce::PathStrokeType roundStroke (float thickness) { return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded }; }

juce::Rectangle<int> intRect (float x, float y, float w, float h)
{
    // Position and size are rounded separately, and a negative size becomes 0, so an area too
    // small for its insets gives an empty rectangle instead of an inverted one.
    return { juce::roundToInt (x), juce::roundToInt (y), std::max (juce::roundToInt (w), 0), std::max (juce::roundToInt (h), 0) };
}
} // namespace

// Equal steps in position are equal ratios in Hz: 0 gives 80 Hz, 0.5 gives 80 * 15 = 1200 Hz and 1
// gives 18 kHz. resolve holds the inverse.
float frequencyAt (float position) noexcept { return lowestHz * std::pow (axisRatio, position); }

// Works on the ratio to the cutoff, so a given shape only slides along the axis when the cutoff
// moves. The result is a base shape plus a resonance bump and can exceed topMagnitude; heightOf
// deals with that.
float magnitude (const CurveSettings& s, float frequencyHz) noexcept
{
    // The floor keeps log2 and the high pass's 1 / r finite. Within the axis the ratio stays at or
    // above 1 / 225, about 0.0044, so the floor does not touch the drawn curve.
    const auto r = std::max (frequencyHz / frequencyAt (s.cutoff), 0.0001f);
    const auto n = (float) s.order;
    // Unsigned distance from the cutoff, which makes the band pass, the notch and the bump
    // symmetrical on the logarithmic axis.
    const auto octaves = std::abs (std::log2 (r));
    float base = 0.0f;

    // Low and high pass are Butterworth magnitudes, about 0.707 at the cutoff for either order.
    // One octave above it the low pass gives 1 / sqrt (17) = 0.243 at order 2 and 1 / sqrt (257) =
    // 0.062 at order 4. The band pass falls from 1 at the cutoff, and the notch dips to 0.12
    // there.
    if (s.mode <= 0)
        base = 1.0f / std::sqrt (1.0f + std::pow (r, 2.0f * n));
    else if (s.mode == 1)
        base = std::exp (-octaves * (0.25f * n + 1.8f));
    else if (s.mode == 2)
        base = 1.0f / std::sqrt (1.0f + std::pow (1.0f / r, 2.0f * n));
    else
        base = 1.0f - 0.88f * std::exp (-octaves * (0.25f * n + 2.8f));

    // The bump is narrow: one octave away only exp (-6), about 0.0025, of it is left. At the
    // cutoff with resonance 1 it adds 0.34, 0.42 or 0.50 for models 0, 1 and 2.
    const auto bump = std::exp (-6.0f * octaves) * s.resonance * (0.34f + 0.08f * (float) s.model);
    return base + bump;
}

float heightOf (float m, float plotHeight) noexcept
{
    if (m < 0.0f)
        return 0.0f;
    // This limit is reached in practice: a band pass with resonance 1 and model 2 peaks at 1.5,
    // and without the limit its top would leave the plot.
    if (m > topMagnitude)
        return plotHeight;
    return m / topMagnitude * plotHeight;
}

namespace
{
// Shared by the fill, the parameter stroke and the live stroke, so they all sample the same axis
// positions.
std::vector<juce::Point<float>> curvePointsOf (const CurveSettings& settings, juce::Rectangle<float> plot)
{
    std::vector<juce::Point<float>> points ((size_t) curvePoints);

    for (int k = 0; k < curvePoints; ++k)
    {
        // Dividing by curvePoints - 1 puts the first point exactly on the left edge and the last
        // on the right, which the fill in drawCurve relies on to close straight down at both
        // sides.
        const auto t = (float) k / (float) (curvePoints - 1);
        points[(size_t) k] = { plot.getX() + t * plot.getWidth(),
                               plot.getBottom() - heightOf (magnitude (settings, frequencyAt (t)), plot.getHeight()) };
    }

    return points;
}
} // namespace

juce::Path createCurve (const CurveSettings& settings, juce::Rectangle<float> plot)
{
    const auto points = curvePointsOf (settings, plot);
    juce::Path path;
    // A line in a juce::Path takes three floats, a marker and x and y, so the path is built
    // without growing.
    path.preallocateSpace (3 * curvePoints);
    path.startNewSubPath (points.front());

    for (size_t k = 1; k < points.size(); ++k)
        path.lineTo (points[k]);

    return path;
}

//==============================================================================
ParameterInputs readParameters (const juce::AudioProcessorValueTreeState& tree, int filterIndex)
{
    // An index other than 1 means the first filter, as in computeLiveValues and resolve, so the
    // three agree on out-of-range values.
    const auto second = filterIndex == 1;
    ParameterInputs in;

    in.cutoff = clamp01 (rawOr (tree, second ? "filter2Cutoff" : "filter1Cutoff", second ? 0.5f : 0.58f));
    in.resonance = clamp01 (rawOr (tree, second ? "filter2Resonance" : "filter1Resonance", second ? 0.03f : 0.06f));
    // Left unlimited because the readers treat 0 or less as low pass and 3 or more as notch.
    // Slope, model and performance mode are limited to the values the code below distinguishes.
    in.mode = juce::roundToInt (rawOr (tree, second ? "filter2Mode" : "filter1Mode", 0.0f));
    in.slope = juce::jlimit (0, 1, juce::roundToInt (rawOr (tree, second ? "filter2Slope" : "filter1Slope", 0.0f)));
    in.model = juce::jlimit (0, 2, juce::roundToInt (rawOr (tree, second ? "filter2Model" : "filter1Model", 0.0f)));
    in.performanceMode = juce::jlimit (0, 3, juce::roundToInt (rawOr (tree, "performanceMode", 1.0f)));
    in.enabled = rawOr (tree, second ? "filter2Enabled" : "filter1Enabled", 0.0f) >= 0.5f;
    in.envelopeSwitch = rawOr (tree, "filterEnvEnabled", 1.0f) >= 0.5f;

    // Maps the stored 0..1 to -0.85..1.65, with the ends held: 0.34 gives no modulation, 0.5 gives
    // 0.4 and 1 gives 1.65. When there is no value the depth keeps its default of 0, not the -0.85
    // a fallback of 0 would give.
    if (const auto depth = readRawValue (tree, second ? "filter2EnvAmount" : "filter1EnvAmount"))
        in.envelopeDepth = *depth < 0.0f ? -0.85f : (*depth > 1.0f ? 1.65f : 2.5f * *depth - 0.85f);

    return in;
}

LiveValues computeLiveValues (const VoiceTelemetryFrame& frame, int filterIndex) noexcept
{
    const auto f = filterIndex == 1 ? 1u : 0u;
    LiveValues live;
    double weightSum = 0.0, cutoffSum = 0.0, resonanceSum = 0.0;

    for (const auto& voice : frame.voices)
    {
        if (! voice.active)
            continue;

        // Louder and harder-played voices pull the means towards themselves. At velocity 0 a voice
        // still counts for 35 percent of its level, and the floor of 0.01 gives a silent but
        // active voice some say. For example, level 1 at velocity 1 weighs 1 and level 0.5 at
        // velocity 0 weighs 0.175, so cutoffs of 1000 and 2000 Hz average to 1350 / 1.175, about
        // 1149 Hz.
        const auto weight = std::max (voice.level[0] * (0.35f + 0.65f * voice.velocity), 0.01f);
        weightSum += weight;
        cutoffSum += weight * voice.filterCutoff[f];
        resonanceSum += weight * voice.filterResonance[f];
        // A maximum, not a mean, so one newly struck note shows its full envelope even among
        // voices that have decayed.
        live.envelopeLevel = std::max (live.envelopeLevel, clamp01 (voice.level[4]));
    }

    live.weightSum = (float) weightSum;

    // Without an active voice the sum is 0 and the means stay 0; the division must not run.
    // resolve then falls back to the parameter values.
    if (weightSum > 0.0)
    {
        live.meanCutoffHz = (float) (cutoffSum / weightSum);
        live.meanResonance = (float) (resonanceSum / weightSum);
    }

    return live;
}

// The one place where performance-mode rules are applied. Drawing code reads the result and must
// not go back to the raw parameters, or the caption and the curve could disagree.
DisplayModel resolve (const ParameterInputs& in, const LiveValues& live, int filterIndex) noexcept
{
    DisplayModel model;
    model.filterIndex = filterIndex == 1 ? 1 : 0;
    const auto first = model.filterIndex == 0;
    const auto pm = in.performanceMode;

    // The saver modes run both filters at 12 dB, Ultra Saver filter 1 as Silk, and only Full and
    // Optimal run filter 2 and its envelope.
    model.slope = pm >= 2 ? 0 : in.slope;
    model.curve.cutoff = in.cutoff;
    model.curve.resonance = in.resonance;
    model.curve.mode = in.mode;
    // The order follows the slope after the mode rule, so a 24 dB setting in a saver mode draws
    // the order 2 curve and its caption says 12 dB.
    model.curve.order = model.slope == 1 ? 4 : 2;
    model.curve.model = (pm == 3 && first) ? 0 : in.model;

    model.active = in.enabled && (first || pm <= 1);
    // Each active voice weighs at least 0.01, so one is enough to pass this threshold. A filter
    // that is not active is never live, whatever the voices report.
    model.live = model.active && live.weightSum > 0.0001f;
    model.liveCutoff = in.cutoff;
    model.liveResonance = in.resonance;

    if (model.live)
    {
        // Inverse of frequencyAt: 1200 Hz gives ln 15 / ln 225 = 0.5. Limiting the frequency first
        // keeps the logarithm away from 0 and the result on the axis.
        model.liveCutoff = clamp01 (std::log (juce::jlimit (80.0f, 18000.0f, live.meanCutoffHz) / 80.0f) / lnAxisRatio);
        // The voices' resonance is on another scale than the knob: 0.01 becomes 0, 1.18 becomes
        // 0.5 and 2.35 becomes 1.
        model.liveResonance = clamp01 ((live.meanResonance - 0.01f) / 2.34f);
    }

    // Does not ask whether the filter is enabled, so the band can show on an inactive display.
    // Performance mode 3 hides it even for filter 1.
    model.envelopeBandShown = in.envelopeSwitch && pm != 3 && (first || pm <= 1);
    model.envelopeLevel = live.envelopeLevel;
    model.envelopeDepth = in.envelopeDepth;
    return model;
}

bool drawsTheSame (const DisplayModel& a, const DisplayModel& b) noexcept
{
    const auto sameCurve = [] (const CurveSettings& x, const CurveSettings& y)
    { return x.cutoff == y.cutoff && x.resonance == y.resonance && x.mode == y.mode && x.order == y.order && x.model == y.model; };

    // Compares each field of DisplayModel exactly, without a tolerance. A field added to the model
    // has to be added here too, or a change in it alone would count as the same picture.
    return a.filterIndex == b.filterIndex && sameCurve (a.curve, b.curve) && a.slope == b.slope && a.active == b.active && a.live == b.live
           && a.liveCutoff == b.liveCutoff && a.liveResonance == b.liveResonance && a.envelopeBandShown == b.envelopeBandShown
           && a.envelopeLevel == b.envelopeLevel && a.envelopeDepth == b.envelopeDepth;
}

juce::String DisplayModel::getCaption() const
{
    // Model 1 with mode 0 and slope 1 reads "LADDER  /  LP  /  24 dB". The mode thresholds match
    // those in magnitude, so text and curve name the same shape.
    static const char* const models[] = { "SILK", "LADDER", "RIPPLE" };
    const auto* shape = curve.mode <= 0 ? "LP" : curve.mode == 1 ? "BP" : curve.mode == 2 ? "HP" : "NOTCH";
    return juce::String (models[juce::jlimit (0, 2, curve.model)]) + "  /  " + shape + "  /  " + (slope == 1 ? "24 dB" : "12 dB");
}

CurveSettings DisplayModel::liveCurve() const noexcept
{
    // Only cutoff and resonance come from the voices; mode, order and model stay those of the
    // parameters, so both curves have the same basic shape.
    auto settings = curve;
    settings.cutoff = liveCutoff;
    settings.resonance = liveResonance;
    return settings;
}

juce::Colour displayColour (int filterIndex) noexcept
{
    return filterIndex == 1 ? juce::Colour (162, 184, 220) : juce::Colour (218, 224, 238);
}

juce::Rectangle<float> plotBounds (juce::Rectangle<int> area) noexcept
{
    const auto a = area.toFloat();
    // Insets of 14 px at the sides and 18 px above and below: an area of 300 x 120 gives a plot of
    // 272 x 84. A smaller area than the insets gives a zero size, never a negative one.
    return { a.getX() + 14.0f, a.getY() + 18.0f, std::max (a.getWidth() - 28.0f, 0.0f), std::max (a.getHeight() - 36.0f, 0.0f) };
}

float envelopeMarkerX (const DisplayModel& m, juce::Rectangle<float> plot) noexcept
{
    // The reported cutoff is used as it is; adding the envelope on top would move the marker off
    // the live curve's own line.
    if (m.live)
        return plot.getX() + plot.getWidth() * m.liveCutoff;

    // The depth times 1.1 counts as octaves, and dividing by the axis length in octaves makes it a
    // position. At full level and depth 1.65 that is 1.815 / 7.81 = 0.23, so a cutoff of 0.58
    // moves to about 0.81.
    const auto moved = m.curve.cutoff + m.envelopeLevel * m.envelopeDepth * 1.1f / log2AxisRatio;
    return plot.getX() + plot.getWidth() * clamp01 (moved);
}

juce::String envelopeLabel (float envelopeDepth)
{
    // A dead zone around no modulation: depths within about 0.025 of 0, roughly 0.33 to 0.35 on
    // the stored 0..1 scale, show no sign.
    if (std::abs (envelopeDepth) / 1.65f < 0.015f)
        return "ENV";

    return envelopeDepth < 0.0f ? "ENV -" : "ENV +";
}

//==============================================================================
namespace
{
void drawFrame (juce::Graphics& g, juce::Rectangle<float> a, juce::Colour c, bool active)
{
    g.setColour (juce::Colours::black.withAlpha (0.38f));
    clipped::fillRoundedRectangle (g, a.translated (0.0f, 2.0f), 9.0f);
    g.setColour (c.withAlpha (active ? 0.075f : 0.03f));
    clipped::fillRoundedRectangle (g, a, 9.0f);
    // The inset of half a pixel centres the 1 px outline on whole pixels, inside the filled body.
    modulepanel::strokeRoundedOutline (
        g, { a.getX() + 0.5f, a.getY() + 0.5f, std::max (a.getWidth() - 1.0f, 0.0f), std::max (a.getHeight() - 1.0f, 0.0f) }, 9.0f, 1.0f,
        c.withAlpha (active ? 0.24f : 0.12f));
}

void drawCurve (juce::Graphics& g, const CurveSettings& settings, juce::Rectangle<float> plot, juce::Colour c, bool active,
                juce::Rectangle<int> reach)
{
    // The points feed the direct stroke, the path feeds the fill and the fallback stroke. Both
    // come from the same sampling, so the line sits on the fill's edge.
    const auto points = curvePointsOf (settings, plot);
    const auto curve = createCurve (settings, plot);
    auto fill = curve;
    // Down to the bottom right, along the bottom and back up closes the area under the curve. It
    // is done on a copy, because the stroke must not follow these extra sides.
    fill.lineTo (plot.getRight(), plot.getBottom());
    fill.lineTo (plot.getX(), plot.getBottom());
    fill.closeSubPath();

    g.setGradientFill (juce::ColourGradient (c.withAlpha (active ? 0.18f : 0.06f), plot.getCentreX(), plot.getY(), c.withAlpha (0.0f),
                                             plot.getCentreX(), plot.getBottom(), false));
    clipped::fillPath (g, fill);

    // Into the picture being made, each pixel column's covered span written straight in (JUCE's pixels
    // to a few levels along the edges); drawn directly, JUCE strokes it.
    const auto colour = c.withAlpha (active ? 0.92f : 0.34f);

    {
        // The inner block ends this clip before the fallback below strokes with JUCE.
        const xpage::raster::ScopedClip clip (g, reach);

        if (xpage::raster::strokeAcross (g, points.data(), (int) points.size(), 1.8f, colour))
            return;
    }

    g.setColour (colour);
    clipped::strokePath (g, curve, roundStroke (1.8f));
}

// A curve's strokes, pen after pen: on a page, each pixel column's covered span written straight into the
// target's pixels within reach (JUCE's to a few levels along the edges); drawn directly, or where the
// target does not allow it, JUCE strokes them.
void strokeCurve (juce::Graphics& g, juce::Rectangle<int> reach, const std::vector<juce::Point<float>>& points,
                  std::initializer_list<xpage::raster::Pen> pens, bool straight)
{
    if (straight)
    {
        // The canvas and the clip end with this block, so the fallback draws on g itself. A canvas
        // that is not active, or a stroke that is refused, both lead there.
        const xpage::compose::StraightCanvas canvas (g, reach.toFloat());

        if (canvas.isActive())
        {
            auto& pixels = canvas.graphics();
            const xpage::raster::ScopedClip clip (pixels, reach);

            if (xpage::raster::strokeAcross (pixels, points.data(), (int) points.size(), pens.begin(), (int) pens.size()))
                return;
        }
    }

    clipped::strokePolyline (g, points.data(), points.size(), pens);
}

void drawLiveOverlay (juce::Graphics& g, const DisplayModel& m, juce::Rectangle<float> plot, bool straight)
{
    // The ring's height is the resonance itself, as for the handle in drawCurvePart, not the
    // curve's magnitude, so it need not lie on the curve.
    const auto liveX = plot.getX() + plot.getWidth() * m.liveCutoff;
    const auto liveY = plot.getBottom() - plot.getHeight() * m.liveResonance;
    const juce::Rectangle<int> reach (juce::roundToInt (plot.getX()) - 2, juce::roundToInt (plot.getY()) - 2,
                                      std::max (juce::roundToInt (plot.getWidth()) + 4, 0),
                                      std::max (juce::roundToInt (plot.getHeight()) + 4, 0));

    // The clip must be undone on return; otherwise the envelope band and the caption drawn
    // afterwards would be cut to this reach.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (reach);
    // The pens are painted in order, the wide black one first. The narrower one over it leaves a
    // dark rim of (5.4 - 2.65) / 2, about 1.4 px, at each side, which parts the live curve from
    // the parameter curve.
    strokeCurve (g, reach, curvePointsOf (m.liveCurve(), plot),
                 { { 5.4f, juce::Colours::black.withAlpha (0.72f) }, { 2.65f, liveColour.withAlpha (0.98f) } }, straight);

    g.setColour (liveColour.withAlpha (0.34f));
    g.drawVerticalLine (juce::roundToInt (liveX), plot.getY() + 3.0f, plot.getBottom() - 3.0f);

    g.setColour (juce::Colours::black.withAlpha (0.66f));
    clipped::drawEllipse (g, { liveX - 7.5f, liveY - 7.5f, 15.0f, 15.0f }, 2.0f);
    g.setColour (liveColour.withAlpha (0.95f));
    clipped::drawEllipse (g, { liveX - 6.5f, liveY - 6.5f, 13.0f, 13.0f }, 1.45f);
    clipped::fillEllipse (g, { liveX - 2.7f, liveY - 2.7f, 5.4f, 5.4f });

    g.setColour (liveColour.withAlpha (0.96f));
    g.setFont (makeFont (8.4f));
    g.drawFittedText ("LIVE",
                      { juce::roundToInt (plot.getX()) + 5, juce::roundToInt (plot.getY()) + 3,
                        std::max (juce::roundToInt (plot.getWidth()) - 10, 0), std::max (juce::roundToInt (plot.getHeight()) - 6, 0) },
                      juce::Justification::topRight, 1);
}

void drawEnvelopeBand (juce::Graphics& g, const DisplayModel& m, juce::Rectangle<float> plot, bool straight)
{
    g.setFont (makeFont (8.6f));

    if (! m.envelopeBandShown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.24f));
        g.drawFittedText ("ENV OFF",
                          { juce::roundToInt (plot.getX()) + 4, juce::roundToInt (plot.getY()) + 2,
                            std::max (juce::roundToInt (plot.getWidth()) - 8, 0), std::max (juce::roundToInt (plot.getHeight()) - 4, 0) },
                          juce::Justification::bottomRight, 1);
        return;
    }

    const auto level = m.envelopeLevel;
    const auto envX = envelopeMarkerX (m, plot);
    // The bottom 18 px hold the hump and the label, the rest holds the marker and its dot. A plot
    // lower than 18 px gives the whole height to the band and 0 to the upper part.
    const auto bandHeight = std::min (plot.getHeight(), 18.0f);
    const auto upperHeight = plot.getHeight() - bandHeight;
    const auto amplitude = std::max (bandHeight - 2.0f, 0.0f);
    const auto humpWidth = std::max (plot.getWidth() - 4.0f, 0.0f);
    const auto baseline = plot.getBottom() - 1.0f;

    std::vector<juce::Point<float>> hump (64);

    for (size_t j = 0; j < hump.size(); ++j)
    {
        const auto t = (float) j / 63.0f;
        // Half a sine wave, 0 at both ends. The factor keeps 40 percent of the height at level 0,
        // so the band stays visible at rest: with an amplitude of 16 px the peak goes from 6.4 to
        // 16 px.
        hump[j] = { plot.getX() + 2.0f + t * humpWidth,
                    baseline - std::sin (juce::MathConstants<float>::pi * t) * (0.4f + 0.6f * level) * amplitude };
    }

    // The colour shows the direction of modulation; a depth of exactly 0 counts as positive.
    const auto e = m.envelopeDepth >= 0.0f ? juce::Colour (105, 238, 226) : juce::Colour (238, 104, 154);

    g.setColour (e.withAlpha (0.12f + 0.24f * level));
    g.drawVerticalLine (juce::roundToInt (envX), plot.getY() + 4.0f, plot.getY() + upperHeight - 4.0f);

    strokeCurve (g, plot.expanded (4.0f).getSmallestIntegerContainer(), hump, { { 1.45f, e.withAlpha (0.34f + 0.44f * level) } }, straight);

    const auto dot = 7.0f + 4.0f * level;
    // The dot rises and grows with the level, from 48 to 26 percent of the upper part's height
    // below its top and from 7 to 11 px across.
    const auto dotY = plot.getY() + upperHeight * (0.26f + 0.22f * (1.0f - level));
    g.setColour (e.withAlpha (0.48f + 0.38f * level));
    clipped::fillEllipse (g, { envX - dot * 0.5f, dotY - dot * 0.5f, dot, dot });

    g.setColour (e.withAlpha (0.48f + 0.28f * level));
    g.drawFittedText (envelopeLabel (m.envelopeDepth),
                      { juce::roundToInt (plot.getX() + 2.0f), juce::roundToInt (plot.getBottom() - bandHeight + 1.0f) - 3,
                        juce::roundToInt (humpWidth), juce::roundToInt (amplitude) },
                      juce::Justification::centredRight, 1);
}

juce::Rectangle<int> curveReach (juce::Rectangle<int> area)
{
    // The handle (9 px across) and the stroke may sit on the plot's edges.
    return plotBounds (area).expanded (7.0f).getSmallestIntegerContainer().getIntersection (area.expanded (1));
}

// May be painted into a kept picture, so whatever it reads from the model must also be in curveKey
// in drawForeground.
void drawCurvePart (juce::Graphics& g, juce::Rectangle<int> area, const DisplayModel& m)
{
    const auto plot = plotBounds (area);
    const auto c = displayColour (m.filterIndex);

    drawCurve (g, m.curve, plot, c, m.active, curveReach (area));

    const juce::Point<float> handle { plot.getX() + plot.getWidth() * m.curve.cutoff,
                                      plot.getBottom() - plot.getHeight() * m.curve.resonance };
    g.setColour (c.withAlpha (m.active ? 0.98f : 0.42f));
    clipped::fillEllipse (g, { handle.x - 4.5f, handle.y - 4.5f, 9.0f, 9.0f });
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    clipped::drawEllipse (g, { handle.x - 3.5f, handle.y - 3.5f, 7.0f, 7.0f }, 1.0f);
}

juce::Rectangle<int> captionBox (juce::Rectangle<float> a)
{
    return intRect (a.getX() + 10.0f, a.getY() + 4.0f, a.getWidth() - 20.0f, a.getHeight() - 8.0f);
}

void drawCaption (juce::Graphics& g, juce::Rectangle<int> area, const DisplayModel& m)
{
    g.setColour (displayColour (m.filterIndex).withAlpha (m.active ? 0.72f : 0.34f));
    g.setFont (makeFont (9.8f));
    g.drawFittedText (m.getCaption(), captionBox (area.toFloat()), juce::Justification::centredTop, 1);
}

template <typename Paint>
void drawStill (juce::Graphics& g, StillLayer* layer, juce::Rectangle<float> reach, const StillKey& key, Paint&& paint)
{
    // With a layer the paint call goes through it under the key; without one it draws on g at
    // once. Both ways use the same paint function, so they cannot drift apart.
    if (layer != nullptr)
        layer->draw (g, reach, key.get(), paint);
    else
        paint (g);
}
} // namespace

void drawBackground (juce::Graphics& g, juce::Rectangle<int> area, int filterIndex, bool active)
{
    if (area.isEmpty())
        return;

    const auto plot = plotBounds (area);
    drawFrame (g, area.toFloat(), displayColour (filterIndex), active);

    g.setColour (juce::Colours::white.withAlpha (0.035f));

    // Four lines at the fifths of the height, leaving out the plot's own top and bottom edges.
    for (int i = 1; i <= 4; ++i)
        g.drawHorizontalLine (juce::roundToInt (plot.getY() + (float) i * plot.getHeight() / 5.0f), plot.getX(), plot.getRight());
}

juce::Rectangle<int> movingReach (juce::Rectangle<int> area)
{
    // The live overlay is clipped to the plot grown by 2 px; the envelope band lies inside the plot.
    return plotBounds (area).expanded (4.0f).getSmallestIntegerContainer();
}

// The order of the four steps is the stacking order: parameter curve, live overlay, envelope band,
// caption. The two still parts need a layer each because moving parts are drawn between them.
void drawForeground (juce::Graphics& g, juce::Rectangle<int> area, const DisplayModel& m, Pictures* pictures)
{
    if (area.isEmpty())
        return;

    const auto plot = plotBounds (area);

    // The curve and its handle follow the parameters only.
    const auto curveKey = StillKey()
                              .add (area)
                              .add (m.filterIndex)
                              .add (m.active)
                              .add (m.curve.cutoff)
                              .add (m.curve.resonance)
                              .add (m.curve.mode)
                              .add (m.curve.order)
                              .add (m.curve.model);
    drawStill (g, pictures != nullptr ? &pictures->curve : nullptr, curveReach (area).toFloat(), curveKey,
               [&] (juce::Graphics& still) { drawCurvePart (still, area, m); });

    if (m.live)
        drawLiveOverlay (g, m, plot, pictures != nullptr);

    drawEnvelopeBand (g, m, plot, pictures != nullptr);

    // The caption text stands for model, mode and slope together; index and active flag are added
    // because they set its colour.
    const auto captionKey = StillKey().add (area).add (m.getCaption()).add (m.filterIndex).add (m.active);
    drawStill (g, pictures != nullptr ? &pictures->caption : nullptr, captionBox (area.toFloat()).expanded (2).toFloat(), captionKey,
               [&] (juce::Graphics& still) { drawCaption (still, area, m); });
}

void draw (juce::Graphics& g, juce::Rectangle<int> area, const DisplayModel& model)
{
    drawBackground (g, area, model.filterIndex, model.active);
    drawForeground (g, area, model, nullptr);
}

bool sameBackground (const DisplayModel& a, const DisplayModel& b) noexcept
{
    return a.filterIndex == b.filterIndex && a.active == b.active;
}

bool sameStillParts (const DisplayModel& a, const DisplayModel& b) noexcept
{
    // Slope is compared because the caption shows it. The live and envelope fields are left out:
    // they affect the moving parts only.
    return sameBackground (a, b) && a.curve.cutoff == b.curve.cutoff && a.curve.resonance == b.curve.resonance
           && a.curve.mode == b.curve.mode && a.curve.order == b.curve.order && a.curve.model == b.curve.model && a.slope == b.slope;
}
} // namespace halvane::editor::filterresponse
