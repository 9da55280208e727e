/*
 * Computes the geometry of two small displays, one shaped cycle and one scrolling history, and
 * paints each in two passes. A still pass draws the frame, the guide lines and the waveform curve.
 * A live pass then draws the marker and caption over it, plus the history trace, so it must run
 * second. Both passes derive the same Plot from the same area, which is what keeps the moving
 * marker lined up with the guides beneath it. Nothing is kept between calls: the caller owns the
 * history and passes in the current readings.
 */
#include "editor/pages/LfoDisplays.h"

#include "editor/render/EdgeTableFill.h"
#include "editor/look/Fonts.h"
#include "editor/render/PanelFill.h"

#include <cmath>

namespace halvane::editor::lfodisplay
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// The finite test comes first because limiting alone gives no dependable result for NaN. A
// non-finite knob value therefore reads as 0, the low end of its range, and not as its centre.
float clamp01 (float value) noexcept { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; }

float clampUnit (float value) noexcept { return std::isfinite (value) ? juce::jlimit (-1.0f, 1.0f, value) : 0.0f; }

// Insets by half a unit on each side, so an area at x 10 and 100 wide gives 10.5 to 109.5. The
// floor at zero keeps a tiny area from producing a negative size.
juce::Rectangle<float> frameRect (juce::Rectangle<int> area) noexcept
{
    return { (float) area.getX() + 0.5f, (float) area.getY() + 0.5f, juce::jmax (0.0f, (float) area.getWidth() - 1.0f),
             juce::jmax (0.0f, (float) area.getHeight() - 1.0f) };
}

// The part of the frame's gradient that differs between the two displays; the dark end colour,
// corner radius and border are shared in paintFrame.
struct FrameLook
{
    float topAlpha;
    float stopPosition;
    juce::Colour stopColour;
};

void paintFrame (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, const FrameLook& look)
{
    const auto r = frameRect (area);

    juce::ColourGradient body (colour.withAlpha (look.topAlpha), r.getTopLeft(), juce::Colour (9, 12, 18).withAlpha (0.96f),
                               r.getBottomRight(), false);
    body.addColour (look.stopPosition, look.stopColour);
    panelfill::paintPanel (g, { r, 9.0f, juce::Colours::black.withAlpha (0.30f), 2.0f, body });

    // The border goes on after the body so that the fill does not cover it.
    g.setColour (colour.withAlpha (0.24f));
    g.drawRoundedRectangle (r.reduced (0.5f), 9.0f, 1.0f);
}

// Splits the height from the bottom up. For a height of 100, the inner height is 86 and the
// caption takes 16 of it, from y + 77 to y + 93. The plot keeps 66, from y + 9 to y + 75, which
// leaves a gap of 2 above the caption. At a height of 20 the caption shrinks to 6 and the plot
// height stops at 0 instead of turning negative.
Plot makePlot (juce::Rectangle<int> area, int captionInset, int plotInset) noexcept
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = area.getWidth();
    const auto h = area.getHeight();
    const auto ih = juce::jmax (0, h - 14);
    const auto ch = juce::jmin (ih, 16);

    Plot plot;
    plot.caption = { x + captionInset, y + 7 + ih - ch, juce::jmax (0, w - 2 * captionInset), ch };
    plot.left = (float) (x + plotInset);
    plot.top = (float) (y + 9);
    plot.width = (float) juce::jmax (0, w - 2 * plotInset);
    plot.height = (float) juce::jmax (0, ih - ch - 4);
    return plot;
}

// Strokes a wide faint pass and then a narrow bright one, so the line sits on top of its own glow.
// A null edge means there is no separate vertical to draw.
void strokeTwice (juce::Graphics& g, const juce::Path& curve, const juce::Path* edge, juce::Colour colour,
                  juce::PathStrokeType::JointStyle curveJoints, float glowAlpha, float lineAlpha)
{
    const auto caps = juce::PathStrokeType::rounded;

    // JUCE rasterises a stroke into a table as tall as the clip: clipped to the strokes first, only their
    // own rows. Mitred joints reach out at most three widths.
    auto reach = curve.getBounds();

    if (edge != nullptr)
        reach = reach.getUnion (edge->getBounds());

    const juce::Graphics::ScopedSaveState state (g);
    // The widest stroke is 5, so a mitre of three widths reaches 15, and 16 leaves one unit for
    // antialiasing. Widening the glow means raising this number too, or the clip will cut its
    // corners.
    g.reduceClipRegion (reach.expanded (16.0f).getSmallestIntegerContainer());

    g.setColour (colour.withAlpha (glowAlpha));
    g.strokePath (curve, { 5.0f, curveJoints, caps });

    if (edge != nullptr)
        g.strokePath (*edge, { 5.0f, juce::PathStrokeType::mitered, caps });

    g.setColour (colour.brighter (0.12f).withAlpha (lineAlpha));
    g.strokePath (curve, { 1.6f, curveJoints, caps });

    if (edge != nullptr)
        g.strokePath (*edge, { 1.6f, juce::PathStrokeType::mitered, caps });
}

juce::Rectangle<float> circle (juce::Point<float> centre, float diameter) noexcept
{
    return juce::Rectangle<float> (diameter, diameter).withCentre (centre);
}

void drawCaption (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    g.setFont (makeFont (9.8f));
    g.setColour (juce::Colours::white.withAlpha (0.64f));
    g.drawFittedText (text, area, juce::Justification::centred, 1);
}
} // namespace

int shapeIndex (int shape) noexcept { return juce::jlimit (0, 3, shape); }

juce::String shapeName (int shape)
{
    static const char* const names[] = { "SINE", "TRIANGLE", "SAW", "STEPPED" };
    // The clamp keeps the index within the four names for any selector value, so a new shape needs
    // a new name, a new limit in shapeIndex and a new case in shapedValue.
    return names[shapeIndex (shape)];
}

float shapedValue (int shape, double x, float bend, float bias) noexcept
{
    // Subtracting the floor wraps negative phases as well: -0.25 becomes 0.75.
    const auto u = x - std::floor (x);
    double raw = 0.0;

    switch (shapeIndex (shape))
    {
        case 1: raw = 1.0 - 4.0 * std::abs (u - 0.5); break;
        case 2: raw = 2.0 * u - 1.0; break;
        // Eight equal steps from -1 to 1. At u = 0.3, floor (2.4) is step 2, which gives 4 / 7 -
        // 1, about -0.43. The limit at 7 holds the top step if rounding brings u up to 1.
        case 3: raw = 2.0 * juce::jlimit (0.0, 7.0, std::floor (8.0 * u)) / 7.0 - 1.0; break;
        default: raw = std::sin (twoPi * u); break;
    }

    raw = juce::jlimit (-1.0, 1.0, raw);
    // Sign and magnitude are split because std::pow returns NaN for a negative base with a
    // fractional exponent. It also makes the bend act alike on both halves of the wave.
    const auto magnitude = std::abs (raw);
    const auto sign = raw < 0.0 ? -1.0 : 1.0;

    const auto w = 2.0 * ((double) clamp01 (bend) - 0.5);
    // The two branches meet at exponent 1 and mirror each other: bend 1 gives 1/4 and bend 0 gives
    // 4. A magnitude of 0.5 thus becomes about 0.84 at full bend and 0.0625 at none, while 0 and 1
    // stay where they are.
    const auto exponent = w >= 0.0 ? 1.0 / (1.0 + 3.0 * w) : 1.0 - 3.0 * w;
    const auto offset = 0.8 * ((double) clamp01 (bias) - 0.5);

    // The offset is added after the bend, so it can push a peak past the range; the final limit
    // then flattens that peak.
    return (float) juce::jlimit (-1.0, 1.0, sign * std::pow (magnitude, exponent) + offset);
}

Plot waveformPlot (juce::Rectangle<int> area) noexcept { return makePlot (area, 10, 12); }

Plot randomPlot (juce::Rectangle<int> area) noexcept { return makePlot (area, 9, 11); }

std::array<juce::Point<float>, curvePointCount> waveformPoints (const Plot& plot, const WaveformInputs& in) noexcept
{
    const auto p = (double) clamp01 (in.phaseOffset);
    const auto s = (double) clamp01 (in.smooth);
    const auto depth = clamp01 (in.depth);
    // The share of the remaining distance covered per point. Smooth 0 gives 1, so the curve
    // follows the shape exactly; 0.5 gives about 0.26, and 1 gives 0.018, which still moves. It
    // applies per point, so changing curvePointCount changes how smooth the curve looks.
    const auto coefficient = 0.018 + 0.982 * (1.0 - s) * (1.0 - s);

    // Starting at the shape's own value at the phase offset puts the first point on the wave, with
    // no run-in from zero.
    auto z = (double) shapedValue (in.shape, p, in.bend, in.bias);
    std::array<juce::Point<float>, curvePointCount> points;

    for (int j = 0; j < curvePointCount; ++j)
    {
        // Dividing by the count less one puts the last point exactly on the right edge, one full
        // cycle after the first.
        const auto t = (double) j / (double) (curvePointCount - 1);
        z += ((double) shapedValue (in.shape, p + t, in.bend, in.bias) - z) * coefficient;
        // Depth scales the smoothed value, so it changes the height of the curve but not its form.
        points[(size_t) j] = { plot.left + (float) t * plot.width, plot.yFor (depth * (float) z) };
    }

    return points;
}

// Finds where the shown cycle crosses a whole phase and returns a vertical line there, or nothing
// for other shapes or once smoothing reaches 0.015.
std::optional<juce::Line<float>> sawEdge (const Plot& plot, const WaveformInputs& in) noexcept
{
    if (shapeIndex (in.shape) != 2 || clamp01 (in.smooth) >= 0.015f)
        return {};

    const auto p = clamp01 (in.phaseOffset);
    // The wrap lies where offset plus travel reaches 1: an offset of 0.25 puts it three quarters
    // of the way across. An offset of exactly 1 starts on a wrap and meets the next at the right
    // edge, hence the 1 below. An offset just short of 1 would put the line on the left border, so
    // none is returned.
    auto c = 1.0f - p;

    if (p >= 1.0f)
        c = 1.0f;
    else if (c <= 0.0001f)
        return {};

    const auto depth = clamp01 (in.depth);
    const auto x = plot.left + c * plot.width;
    // Samples just either side of the wrap, about 0.997 and -0.997 before bend and bias, because
    // phase 1 itself already belongs to the new cycle. Going through shapedValue makes the line's
    // ends follow both knobs.
    const auto before = shapedValue (2, 1.0 - 0.0015, in.bend, in.bias);
    const auto after = shapedValue (2, 1.0 + 0.0015, in.bend, in.bias);
    return juce::Line<float> (x, plot.yFor (depth * before), x, plot.yFor (depth * after));
}

juce::Point<float> liveMarker (const Plot& plot, const WaveformInputs& in) noexcept
{
    const auto phase = std::isfinite (in.livePhase) ? in.livePhase - std::floor (in.livePhase) : 0.0f;
    // The output is limited before depth scales it, so a reading of 1.2 at depth 0.5 is drawn at
    // 0.5, not 0.6.
    return { plot.left + phase * plot.width, plot.yFor (clampUnit (in.liveOutput) * clamp01 (in.depth)) };
}

juce::String waveformCaption (const juce::String& name, int shape, float depth)
{
    return name + " / " + shapeName (shape) + " / AMP " + juce::String (juce::roundToInt (100.0f * clamp01 (depth))) + "%";
}

juce::String randomCaption (const juce::String& name, float value, bool active)
{
    if (! active)
        return name + " / OFF";

    const auto percent = captionPercent (value);
    // The sign follows the rounded percent, not the value, so 0.004 shows as 0% without a plus. A
    // negative number brings its own minus.
    return name + " / LIVE " + (percent > 0 ? "+" : "") + juce::String (percent) + "%";
}

int captionPercent (float value) noexcept
{
    return std::isfinite (value) ? juce::roundToInt (100.0f * juce::jlimit (-1.0f, 1.0f, value)) : 0;
}

// j must lie within 0 to historyLength - 1; it is not checked here.
juce::Point<float> historyPoint (const Plot& plot, const History& history, int j) noexcept
{
    const auto t = (float) j / (float) (historyLength - 1);
    return { plot.left + t * plot.width, plot.yFor (clampUnit (history[(size_t) j])) };
}

void pushHistory (History& history, float value) noexcept
{
    // Source and destination overlap. A forward copy is valid because the destination starts
    // before the source.
    std::copy (history.begin() + 1, history.end(), history.begin());
    // Values are stored unlimited apart from non-finite ones; historyPoint limits them when they
    // are drawn.
    history.back() = std::isfinite (value) ? value : 0.0f;
}

bool reachesAnotherPixel (juce::Point<float> from, juce::Point<float> to, float pixelsPerUnit) noexcept
{
    // Each position is rounded on its own, not the distance between them, so even a tiny step
    // counts when it crosses a boundary. At 2 pixels per unit, 10.2 and 10.3 round to 20 and 21;
    // at 1 both round to 10.
    const auto pixel = [pixelsPerUnit] (float v) { return std::isfinite (v) ? juce::roundToInt ((double) v * pixelsPerUnit) : 0; };
    return pixel (from.x) != pixel (to.x) || pixel (from.y) != pixel (to.y);
}

juce::Rectangle<int> markerBounds (juce::Point<float> centre) noexcept
{
    // For a centre at 50 the glow spans 41.5 to 58.5, the margin makes it 40.5 to 59.5, and
    // rounding outwards gives 40 to 60.
    return juce::Rectangle<float> (17.0f, 17.0f).withCentre (centre).expanded (1.0f).getSmallestIntegerContainer();
}

// A marker's glow, core and ring, as g.fillEllipse and g.drawEllipse draw them. A running source moves
// its marker on every tick, so: clipped to the marker first (JUCE builds each circle's table as tall as
// the clip) and filled straight into a software target where g allows, the same pixels for less work.
void paintMarker (juce::Graphics& g, juce::Point<float> centre, const MarkerLook& look)
{
    const juce::Graphics::ScopedSaveState state (g);

    // An empty clip means no part of the marker is due for repainting.
    if (! g.reduceClipRegion (markerBounds (centre)))
        return;

    std::array<std::pair<juce::Path, juce::Colour>, 3> shapes;
    shapes[0].first.addEllipse (circle (centre, 17.0f));
    shapes[0].second = look.glow;
    shapes[1].first.addEllipse (circle (centre, 7.0f));
    shapes[1].second = look.core;
    const auto count = look.ring.has_value() ? 3 : 2;

    if (look.ring.has_value())
    {
        // drawEllipse's circle: the ring between two circles half its line either side, no stroke.
        shapes[2].first.addEllipse (circle (centre, 5.6f).expanded (0.5f));
        shapes[2].first.addEllipse (circle (centre, 5.6f).reduced (0.5f));
        // Both circles run the same way round, so non-zero winding would fill the inner one too.
        // The even-odd rule leaves it as the hole of the ring.
        shapes[2].first.setUsingNonZeroWinding (false);
        shapes[2].second = *look.ring;
    }

    const auto target = edgefill::targetOf (g);
    const auto pixels =
        target ? std::optional<juce::Image::BitmapData> (std::in_place, target->state->image, juce::Image::BitmapData::readWrite)
               : std::nullopt;

    for (int i = 0; i < count; ++i)
    {
        const auto& [path, colour] = shapes[(size_t) i];
        const auto pixel = colour.getPixelARGB();

        // When there is no direct target, or the direct fill reports false, the shape falls
        // through to the ordinary fill below, so each one is still drawn in order: glow, core,
        // ring.
        if (pixels && edgefill::fill<edgefill::Paint::colour> (*pixels, target->tableFor (path), [pixel] (int) { return pixel; }))
            continue;

        g.setColour (colour);
        g.fillPath (path);
    }
}

juce::Point<float> randomDot (const Plot& plot, float value) noexcept { return { plot.right() - 1.0f, plot.yFor (clampUnit (value)) }; }

// The negative trim adds height: the bounds grow by 1 on the left, right and top, and by 4 at the
// bottom.
juce::Rectangle<int> paintedBounds (juce::Rectangle<int> area) noexcept { return area.expanded (1).withTrimmedBottom (-3); }

void paintWaveformStill (juce::Graphics& g, juce::Rectangle<int> area, const WaveformInputs& in, juce::Colour colour)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    paintFrame (g, area, colour, { 0.10f, 0.48f, juce::Colour (12, 15, 22).withAlpha (0.94f) });

    const auto plot = waveformPlot (area);

    g.setColour (juce::Colours::white.withAlpha (0.055f));
    for (int j = 1; j <= 3; ++j)
        g.drawVerticalLine (juce::roundToInt (plot.left + (float) j * plot.width / 4.0f), plot.top, plot.top + plot.height);

    g.setColour (juce::Colours::white.withAlpha (0.09f));
    g.drawHorizontalLine (juce::roundToInt (plot.mid()), plot.left, plot.right());

    const auto points = waveformPoints (plot, in);
    juce::Path curve;
    curve.startNewSubPath (points[0]);

    for (size_t j = 1; j < points.size(); ++j)
        curve.lineTo (points[j]);

    juce::Path edgePath;
    const auto edge = sawEdge (plot, in);

    if (edge)
    {
        edgePath.startNewSubPath (edge->getStart());
        edgePath.lineTo (edge->getEnd());
    }

    // Sine and triangle get rounded joints; saw and stepped get mitred ones, which keep their
    // corners sharp.
    const auto joints = shapeIndex (in.shape) < 2 ? juce::PathStrokeType::curved : juce::PathStrokeType::mitered;
    strokeTwice (g, curve, edge ? &edgePath : nullptr, colour, joints, 0.16f, 0.88f);
}

void paintWaveformLive (juce::Graphics& g, juce::Rectangle<int> area, const WaveformInputs& in, const juce::String& name,
                        juce::Colour colour)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    const auto plot = waveformPlot (area);
    paintMarker (g, liveMarker (plot, in),
                 { colour.withAlpha (in.active ? 0.22f : 0.08f), colour.brighter (0.28f).withAlpha (in.active ? 0.96f : 0.28f),
                   juce::Colours::white.withAlpha (in.active ? 0.84f : 0.24f) });

    // A repaint of the marker alone leaves the caption as it is.
    if (g.clipRegionIntersects (plot.caption))
        drawCaption (g, plot.caption, waveformCaption (name, in.shape, in.depth));
}

void paintRandomStill (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    paintFrame (g, area, colour, { 0.11f, 0.52f, juce::Colour (13, 16, 23).withAlpha (0.94f) });

    const auto plot = randomPlot (area);

    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawHorizontalLine (juce::roundToInt (plot.mid()), plot.left, plot.right());
}

void paintRandomLive (juce::Graphics& g, juce::Rectangle<int> area, const History& history, float value, bool active,
                      const juce::String& name, juce::Colour colour)
{
    if (area.getWidth() < 1 || area.getHeight() < 1)
        return;

    const auto plot = randomPlot (area);

    juce::Path trace;
    trace.startNewSubPath (historyPoint (plot, history, 0));

    for (int j = 1; j < historyLength; ++j)
        trace.lineTo (historyPoint (plot, history, j));

    // An inactive source keeps its trace, only fainter, while its caption changes to OFF.
    strokeTwice (g, trace, nullptr, colour, juce::PathStrokeType::curved, active ? 0.15f : 0.055f, active ? 0.90f : 0.26f);

    paintMarker (g, randomDot (plot, value),
                 { colour.withAlpha (active ? 0.22f : 0.07f), colour.brighter (0.28f).withAlpha (active ? 0.96f : 0.28f), std::nullopt });

    drawCaption (g, plot.caption, randomCaption (name, value, active));
}
} // namespace halvane::editor::lfodisplay
