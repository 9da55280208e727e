#include "editor/render/StillLayer.h"
#include "editor/pages/LfoDisplays.h"
#include "editor/support/EditorFixture.h"
#include "editor/support/StillPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace lfodisplay = halvane::editor::lfodisplay;
namespace lfopage = halvane::editor::lfopage;

namespace
{
constexpr float alphaStep = 1.0f / 255.0f;
constexpr double pi = 3.141592653589793;

// A page rectangle in window pixels at the design size.
juce::Rectangle<int> inWindow (juce::Rectangle<int> r) { return r.translated (0, 52); }

enum Shape
{
    sine,
    triangle,
    saw,
    stepped
};

lfodisplay::Plot testPlot() { return lfodisplay::waveformPlot ({ 330, 64, 235, 80 }); }

float yOf (const lfodisplay::Plot& plot, float depth, float value) { return plot.mid() - plot.height * 0.42f * depth * value; }
} // namespace

//==============================================================================
TEST (LfoDisplays, ShapedValues)
{
    struct Case
    {
        int shape;
        double x;
        float bend, bias, expected;
    };

    const auto s = [] (double u) { return (float) std::sin (2.0 * pi * u); };

    const Case cases[] = {
        // Plain waveforms (bend and bias at the centre); any real phase wraps.
        { sine, 0.0, 0.5f, 0.5f, 0.0f },
        { sine, 0.25, 0.5f, 0.5f, 1.0f },
        { sine, 1.75, 0.5f, 0.5f, -1.0f },
        { sine, -0.25, 0.5f, 0.5f, -1.0f },
        { triangle, 0.0, 0.5f, 0.5f, -1.0f },
        { triangle, 0.5, 0.5f, 0.5f, 1.0f },
        { triangle, 0.25, 0.5f, 0.5f, 0.0f },
        { saw, 0.0, 0.5f, 0.5f, -1.0f },
        { saw, 0.75, 0.5f, 0.5f, 0.5f },
        { saw, 2.999, 0.5f, 0.5f, 0.998f },
        // Eight stepped levels from -1 to +1 in steps of 2/7.
        { stepped, 0.0, 0.5f, 0.5f, -1.0f },
        { stepped, 0.124, 0.5f, 0.5f, -1.0f },
        { stepped, 0.126, 0.5f, 0.5f, -5.0f / 7.0f },
        { stepped, 0.5, 0.5f, 0.5f, 1.0f / 7.0f },
        { stepped, 0.999, 0.5f, 0.5f, 1.0f },
        // No selection and out-of-range indices clamp: -1 is a sine, 9 the stepped wave.
        { -1, 0.25, 0.5f, 0.5f, 1.0f },
        { 9, 0.0, 0.5f, 0.5f, -1.0f },
        // Bend: exponent 4 at 0, 1/4 at 1, on the magnitude with the sign kept.
        { sine, 1.0 / 12.0, 0.0f, 0.5f, 0.0625f },
        { sine, 7.0 / 12.0, 0.0f, 0.5f, -0.0625f },
        { sine, 1.0 / 12.0, 1.0f, 0.5f, (float) std::pow (0.5, 0.25) },
        { sine, 1.0 / 12.0, 0.75f, 0.5f, (float) std::pow (0.5, 0.4) },
        { sine, 1.0 / 12.0, 0.25f, 0.5f, (float) std::pow (0.5, 2.5) },
        // Bias lifts by up to 0.4 and the result clips at +-1.
        { sine, 0.0, 0.5f, 1.0f, 0.4f },
        { sine, 0.25, 0.5f, 1.0f, 1.0f },
        { sine, 0.75, 0.5f, 0.0f, -1.0f },
        { sine, 0.1, 0.5f, 0.75f, s (0.1) + 0.2f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (lfodisplay::shapedValue (c.shape, c.x, c.bend, c.bias), c.expected, 1.0e-5f)
            << "shape " << c.shape << " x " << c.x << " bend " << c.bend << " bias " << c.bias;
}

TEST (LfoDisplays, GeometryOfBothDisplays)
{
    const auto wave = lfodisplay::waveformPlot ({ 330, 64, 235, 80 });
    EXPECT_EQ (wave.caption, juce::Rectangle<int> (340, 121, 215, 16));
    EXPECT_FLOAT_EQ (wave.left, 342.0f);
    EXPECT_FLOAT_EQ (wave.top, 73.0f);
    EXPECT_FLOAT_EQ (wave.width, 211.0f);
    EXPECT_FLOAT_EQ (wave.height, 46.0f);
    EXPECT_FLOAT_EQ (wave.mid(), 96.0f);

    const auto random = lfodisplay::randomPlot ({ 468, 431, 324, 72 });
    EXPECT_EQ (random.caption, juce::Rectangle<int> (477, 480, 306, 16));
    EXPECT_FLOAT_EQ (random.left, 479.0f);
    EXPECT_FLOAT_EQ (random.width, 302.0f);
    EXPECT_FLOAT_EQ (random.height, 38.0f);

    // Tiny areas never give negative sizes.
    const auto tiny = lfodisplay::waveformPlot ({ 0, 0, 10, 10 });
    EXPECT_EQ (tiny.caption.getHeight(), 0);
    EXPECT_FLOAT_EQ (tiny.width, 0.0f);
    EXPECT_FLOAT_EQ (tiny.height, 0.0f);
}

TEST (LfoDisplays, CurveFollowsShapeDepthAndSmoothing)
{
    const auto plot = testPlot();

    // The plain sine from its zero crossing, at 0.42 of the plot height either side at full depth.
    lfodisplay::WaveformInputs in;
    in.shape = sine;
    in.depth = 1.0f;
    auto points = lfodisplay::waveformPoints (plot, in);
    EXPECT_FLOAT_EQ (points[0].x, plot.left);
    EXPECT_FLOAT_EQ (points[159].x, plot.right());

    for (int j : { 0, 20, 40, 79, 120, 159 })
        EXPECT_NEAR (points[(size_t) j].y, yOf (plot, 1.0f, (float) std::sin (2.0 * pi * j / 159.0)), 1.0e-3f) << j;

    // Depth 0 lays it flat on the centre line.
    in.depth = 0.0f;
    for (const auto& p : lfodisplay::waveformPoints (plot, in))
        EXPECT_FLOAT_EQ (p.y, plot.mid());

    // The phase knob starts the cycle further on: the first point is always the shaped value there.
    in.depth = 0.5f;
    in.phaseOffset = 0.25f;
    EXPECT_NEAR (lfodisplay::waveformPoints (plot, in)[0].y, yOf (plot, 0.5f, 1.0f), 1.0e-4f);

    // Smooth at 1 lags far behind: a saw becomes a slow rise from its starting value.
    in = {};
    in.shape = saw;
    in.depth = 1.0f;
    in.smooth = 1.0f;
    points = lfodisplay::waveformPoints (plot, in);
    EXPECT_FLOAT_EQ (points[0].y, yOf (plot, 1.0f, -1.0f));
    EXPECT_GT (points[157].y, yOf (plot, 1.0f, 0.5f)) << "far below the ramp's top near the end of the cycle";

    for (size_t j = 1; j < 159; ++j)
        EXPECT_LE (points[j].y, points[j - 1].y + 1.0e-4f) << "rising up to the wrap, " << j;
}

TEST (LfoDisplays, SawEdgeOnlyWhileUnsmoothed)
{
    const auto plot = testPlot();

    struct Case
    {
        int shape;
        float phase, smooth;
        bool edge;
        float x; // fraction of the plot width
    };

    const Case cases[] = {
        { saw, 0.0f, 0.0f, true, 1.0f },      { saw, 0.3f, 0.0f, true, 0.7f },      { saw, 1.0f, 0.0f, true, 1.0f },
        { saw, 0.99995f, 0.0f, false, 0.0f }, { saw, 0.3f, 0.014f, true, 0.7f },    { saw, 0.3f, 0.015f, false, 0.0f },
        { sine, 0.3f, 0.0f, false, 0.0f },    { stepped, 0.3f, 0.0f, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        lfodisplay::WaveformInputs in;
        in.shape = c.shape;
        in.phaseOffset = c.phase;
        in.smooth = c.smooth;
        in.depth = 1.0f;
        const auto edge = lfodisplay::sawEdge (plot, in);
        ASSERT_EQ (edge.has_value(), c.edge) << c.shape << " " << c.phase << " " << c.smooth;

        if (! c.edge)
            continue;

        EXPECT_NEAR (edge->getStartX(), plot.left + c.x * plot.width, 1.0e-3f);
        EXPECT_FLOAT_EQ (edge->getEndX(), edge->getStartX());
        EXPECT_NEAR (edge->getStartY(), yOf (plot, 1.0f, 0.997f), 1.0e-3f) << "from the top of the ramp";
        EXPECT_NEAR (edge->getEndY(), yOf (plot, 1.0f, -0.997f), 1.0e-3f) << "to its start";
    }
}

TEST (LfoDisplays, MarkerAndCaptions)
{
    const auto plot = testPlot();
    lfodisplay::WaveformInputs in;
    in.depth = 0.5f;
    in.livePhase = 2.25f;
    in.liveOutput = 3.0f;
    const auto marker = lfodisplay::liveMarker (plot, in);
    EXPECT_FLOAT_EQ (marker.x, plot.left + 0.25f * plot.width);
    EXPECT_FLOAT_EQ (marker.y, yOf (plot, 0.5f, 1.0f)) << "the live value is limited to -1..1 before the depth";

    in.depth = 0.0f;
    EXPECT_FLOAT_EQ (lfodisplay::liveMarker (plot, in).y, plot.mid());

    EXPECT_EQ (lfodisplay::waveformCaption ("LFO 1", saw, 0.75f), "LFO 1 / SAW / AMP 75%");
    EXPECT_EQ (lfodisplay::waveformCaption ("LFO 2", -1, 0.0f), "LFO 2 / SINE / AMP 0%");
    EXPECT_EQ (lfodisplay::waveformCaption ("LFO 3", stepped, 1.0f), "LFO 3 / STEPPED / AMP 100%");
    EXPECT_EQ (lfodisplay::waveformCaption ("LFO 3", triangle, 0.333f), "LFO 3 / TRIANGLE / AMP 33%");

    struct Case
    {
        float value;
        bool active;
        const char* text;
    };

    const Case cases[] = {
        { 0.37f, true, "RANDOM 1 / LIVE +37%" },  { -0.12f, true, "RANDOM 1 / LIVE -12%" }, { 0.0f, true, "RANDOM 1 / LIVE 0%" },
        { 0.004f, true, "RANDOM 1 / LIVE 0%" },   { -0.004f, true, "RANDOM 1 / LIVE 0%" },  { 1.5f, true, "RANDOM 1 / LIVE +100%" },
        { -2.0f, true, "RANDOM 1 / LIVE -100%" }, { 0.37f, false, "RANDOM 1 / OFF" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lfodisplay::randomCaption ("RANDOM 1", c.value, c.active), c.text) << c.value;
}

// A marker is redrawn once its centre lands on another device pixel, at the window's scale.
TEST (LfoDisplays, AMarkerMovesOnceItReachesAnotherPixel)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        juce::Point<float> from, to;
        float pixelsPerUnit;
        bool moves;
    };

    const Case cases[] = {
        { { 40.0f, 30.0f }, { 40.0f, 30.0f }, 1.0f, false },  { { 40.1f, 30.0f }, { 40.45f, 30.2f }, 1.0f, false },
        { { 40.45f, 30.0f }, { 40.55f, 30.0f }, 1.0f, true }, { { 40.0f, 30.45f }, { 40.0f, 30.55f }, 1.0f, true },
        { { 40.1f, 30.0f }, { 39.9f, 30.0f }, 1.0f, false },  { { 40.1f, 30.0f }, { 40.3f, 30.0f }, 2.0f, true },
        { { 40.1f, 30.0f }, { 40.2f, 30.0f }, 2.0f, false },  { { 40.0f, 30.0f }, { 40.6f, 30.0f }, 0.75f, false },
        { { 40.0f, 30.0f }, { 40.7f, 30.0f }, 0.75f, true },  { { 40.0f, 30.0f }, { 47.0f, 12.0f }, 1.0f, true },
        { { 40.0f, nan }, { 40.0f, nan }, 1.0f, false },      { { 0.2f, 0.0f }, { -0.2f, 0.0f }, 1.0f, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (lfodisplay::reachesAnotherPixel (c.from, c.to, c.pixelsPerUnit), c.moves)
            << c.from.toString() << " to " << c.to.toString() << " at " << c.pixelsPerUnit;
}

namespace
{
// Paints on a ground with texture (a blend over the wrong pixel shows) under a device clip and a transform;
// `direct` has JUCE draw everything.
juce::Image paintOnGround (juce::Image::PixelFormat format, const juce::RectangleList<int>& clip, const juce::AffineTransform& transform,
                           bool direct, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (format, 180, 140, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colour (10, 40, 90), 0.0f, 0.0f, juce::Colour (200, 60, 20), 180.0f, 140.0f, false));
    g.fillAll();

    for (int x = 0; x < 180; x += 5)
    {
        g.setColour (juce::Colour ((juce::uint8) x, 180, (juce::uint8) (255 - x)).withAlpha (0.5f));
        g.fillRect ((float) x, 0.0f, 2.5f, 140.0f);
    }

    const halvane::editor::StillLayer::ScopedBypass bypass (direct);
    g.reduceClipRegion (clip);
    g.addTransform (transform);
    draw (g);
    return image;
}

// The marker as the displays drew it before, with JUCE's ellipses.
void paintMarkerAsBefore (juce::Graphics& g, juce::Point<float> centre, const lfodisplay::MarkerLook& look)
{
    g.setColour (look.glow);
    g.fillEllipse (juce::Rectangle<float> (17.0f, 17.0f).withCentre (centre));
    g.setColour (look.core);
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (centre));

    if (look.ring)
    {
        g.setColour (*look.ring);
        g.drawEllipse (juce::Rectangle<float> (5.6f, 5.6f).withCentre (centre), 1.0f);
    }
}
} // namespace

// A marker or a dot gives the pixels of JUCE's own ellipses: filled straight into the target, and drawn
// by JUCE where the target does not allow that, at the editor's scales and off the pixel grid, at centres
// between pixels, on both image formats, under clips that hold it, cut through it, split it or miss it.
TEST (LfoDisplays, MarkersGiveJucesPixels)
{
    struct Placement
    {
        const char* what;
        juce::AffineTransform transform;
    };

    const Placement placements[] = {
        { "1x", {} },
        { "2x", juce::AffineTransform::scale (2.0f) },
        { "0.75x", juce::AffineTransform::scale (0.75f) },
        { "1.5x off the grid", juce::AffineTransform::scale (1.5f).translated (0.3f, 0.7f) },
    };

    const juce::Point<float> centres[] = { { 40.0f, 30.0f }, { 40.37f, 29.81f }, { 41.5f, 30.5f }, { 40.999f, 31.0004f } };
    const juce::Colour accent (164, 82, 104);
    const lfodisplay::MarkerLook looks[] = {
        { accent.withAlpha (0.22f), accent.brighter (0.28f).withAlpha (0.96f), juce::Colours::white.withAlpha (0.84f) },
        { accent.withAlpha (0.08f), accent.brighter (0.28f).withAlpha (0.28f), juce::Colours::white.withAlpha (0.24f) },
        { accent.withAlpha (0.22f), accent.brighter (0.28f).withAlpha (0.96f), std::nullopt },
    };

    juce::RectangleList<int> split ({ 20, 10, 22, 60 });
    split.add ({ 48, 30, 30, 30 });
    const juce::RectangleList<int> clips[] = { { { 0, 0, 180, 140 } }, { { 36, 24, 30, 40 } }, split, { { 120, 100, 20, 20 } } };

    for (const auto format : { juce::Image::ARGB, juce::Image::RGB })
        for (const auto& placement : placements)
            for (const auto centre : centres)
                for (const auto& look : looks)
                    for (const auto& clip : clips)
                    {
                        SCOPED_TRACE (juce::String (placement.what) + (format == juce::Image::RGB ? ", RGB" : ", ARGB") + ", centre "
                                      + centre.toString() + (look.ring ? ", ring" : ", no ring") + ", clip " + clip.getBounds().toString());
                        const auto before = paintOnGround (format, clip, placement.transform, true,
                                                           [&] (juce::Graphics& g) { paintMarkerAsBefore (g, centre, look); });

                        for (const auto direct : { false, true })
                        {
                            const auto now = paintOnGround (format, clip, placement.transform, direct,
                                                            [&] (juce::Graphics& g) { lfodisplay::paintMarker (g, centre, look); });
                            EXPECT_EQ (largestChannelDifference (before, now), 0) << (direct ? "drawn by JUCE" : "filled straight in");
                        }
                    }
}

TEST (LfoDisplays, HistoryShiftsTowardsTheOldEnd)
{
    lfodisplay::History history {};
    history[0] = 0.9f;

    for (int k = 1; k <= 3; ++k)
        lfodisplay::pushHistory (history, 0.1f * (float) k);

    EXPECT_FLOAT_EQ (history[95], 0.3f);
    EXPECT_FLOAT_EQ (history[94], 0.2f);
    EXPECT_FLOAT_EQ (history[93], 0.1f);
    EXPECT_FLOAT_EQ (history[0], 0.0f) << "the oldest value dropped out";

    lfodisplay::pushHistory (history, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (history[95], 0.0f);

    const auto plot = lfodisplay::randomPlot ({ 468, 431, 324, 72 });
    history[0] = -4.0f;
    EXPECT_FLOAT_EQ (lfodisplay::historyPoint (plot, history, 0).x, plot.left);
    EXPECT_FLOAT_EQ (lfodisplay::historyPoint (plot, history, 0).y, yOf (plot, 1.0f, -1.0f));
    EXPECT_FLOAT_EQ (lfodisplay::historyPoint (plot, history, 95).x, plot.right());
}

//==============================================================================
TEST (MotionPage, LayoutAtThePageSize)
{
    LiveProcessor live;
    Editor::LfoPage page (live.get());
    page.setBounds (0, 0, 1180, 720);
    const auto& l = page.getLayout();

    EXPECT_EQ (l.lfoArea[0], juce::Rectangle<int> (18, 18, 567, 337));
    EXPECT_EQ (l.lfoArea[1], juce::Rectangle<int> (595, 18, 567, 337));
    EXPECT_EQ (l.lfoArea[2], juce::Rectangle<int> (18, 365, 420, 337));
    EXPECT_EQ (l.randomArea, juce::Rectangle<int> (448, 365, 714, 337));
    EXPECT_EQ (l.shapingArea[0], juce::Rectangle<int> (322, 151, 251, 192));
    EXPECT_EQ (l.shapingArea[1], juce::Rectangle<int> (899, 151, 251, 192));
    EXPECT_EQ (l.waveArea[0], juce::Rectangle<int> (330, 64, 235, 80));
    EXPECT_EQ (l.waveArea[1], juce::Rectangle<int> (907, 64, 235, 80));
    EXPECT_EQ (l.waveArea[2], juce::Rectangle<int> (282, 435, 138, 227));
    EXPECT_EQ (l.randomHalf[0], juce::Rectangle<int> (460, 407, 340, 283));
    EXPECT_EQ (l.randomHalf[1], juce::Rectangle<int> (810, 407, 340, 283));
    EXPECT_EQ (l.randomDisplay[0], juce::Rectangle<int> (468, 431, 324, 72));
    EXPECT_EQ (l.randomDisplay[1], juce::Rectangle<int> (818, 431, 324, 72));

    const juce::Rectangle<int> knobs[] = {
        { 58, 118, 108, 106 }, { 174, 118, 108, 106 }, { 369, 173, 74, 81 },   { 451, 173, 74, 81 },  { 369, 259, 74, 82 },
        { 451, 259, 74, 82 },  { 635, 118, 108, 106 }, { 751, 118, 108, 106 }, { 946, 173, 74, 81 },  { 1028, 173, 74, 81 },
        { 946, 259, 74, 82 },  { 1028, 259, 74, 82 },  { 41, 461, 66, 112 },   { 115, 461, 66, 112 }, { 189, 461, 66, 112 },
        { 41, 578, 66, 112 },  { 115, 578, 66, 112 },  { 189, 578, 66, 112 },  { 534, 509, 92, 88 },  { 634, 509, 92, 88 },
        { 534, 601, 92, 89 },  { 634, 601, 92, 89 },   { 884, 509, 92, 88 },   { 984, 509, 92, 88 },  { 884, 601, 92, 89 },
        { 984, 601, 92, 89 },
    };

    for (int k = 0; k < lfopage::numKnobs; ++k)
        EXPECT_EQ (page.getKnob (k).getBounds(), knobs[k]) << lfopage::knobParameterId (k);

    EXPECT_EQ (page.getShapeBox (0).getBounds(), juce::Rectangle<int> (85, 81, 170, 26));
    EXPECT_EQ (page.getShapeBox (1).getBounds(), juce::Rectangle<int> (662, 81, 170, 26));
    EXPECT_EQ (page.getShapeBox (2).getBounds(), juce::Rectangle<int> (58, 427, 180, 26));

    // The switches follow their titles; the random ones stand centred with their labels.
    const auto tw = [] (const char* text, float h) { return lfopage::measureTitle (text, h); };
    const auto rnd1 = tw ("RND 1", 11.2f);
    const auto rnd2 = tw ("RND 2", 11.2f);
    EXPECT_GT (tw ("LFO 1", 11.6f), 15);
    EXPECT_EQ (page.getToggle (0).getBounds(), juce::Rectangle<int> (40 + tw ("LFO 1", 11.6f), 20, 72, 19));
    EXPECT_EQ (page.getToggle (1).getBounds(), juce::Rectangle<int> (617 + tw ("LFO 2", 11.6f), 20, 72, 19));
    EXPECT_EQ (page.getToggle (2).getBounds(), juce::Rectangle<int> (40 + tw ("LFO 3", 11.6f), 367, 72, 19));
    EXPECT_EQ (page.getToggle (3).getBounds(), juce::Rectangle<int> (630 - (rnd1 + 80) / 2 + rnd1 + 8, 408, 72, 19));
    EXPECT_EQ (page.getToggle (4).getBounds(), juce::Rectangle<int> (980 - (rnd2 + 80) / 2 + rnd2 + 8, 408, 72, 19));

    // Bounds smaller than the margins give nothing negative.
    page.setBounds (0, 0, 30, 30);
    for (int k = 0; k < lfopage::numKnobs; ++k)
    {
        EXPECT_GE (page.getKnob (k).getWidth(), 0);
        EXPECT_GE (page.getKnob (k).getHeight(), 0);
    }
}

TEST (MotionPage, ControlsAreBoundWithTheirStylesAndResets)
{
    LiveProcessor live;
    Editor::LfoPage page (live.get());
    page.setBounds (0, 0, 1180, 720);

    struct Case
    {
        int knob;
        const char* title;
        halvane::editor::ValueStyle style;
        double reset;
    };

    using VS = halvane::editor::ValueStyle;
    const Case cases[] = {
        { 0, "Rate", VS::lfoRate, 0.0 },         { 1, "Depth", VS::percent, 0.0 },        { 2, "Phase", VS::percent, 0.0 },
        { 3, "Smooth", VS::percent, 0.0 },       { 4, "Bend", VS::bipolarPercent, 0.5 },  { 5, "Bias", VS::bipolarPercent, 0.5 },
        { 16, "Bend", VS::bipolarPercent, 0.5 }, { 18, "Rate", VS::lfoRate, 0.0 },        { 21, "Bias", VS::bipolarPercent, 0.5 },
        { 24, "Smooth", VS::percent, 0.0 },      { 25, "Bias", VS::bipolarPercent, 0.5 },
    };

    for (const auto& c : cases)
    {
        auto& knob = page.getKnob (c.knob);
        SCOPED_TRACE (lfopage::knobParameterId (c.knob));
        EXPECT_EQ (knob.getTitle(), c.title);
        EXPECT_EQ (knob.getValueStyle(), c.style);
        EXPECT_TRUE (knob.isCompactLayout());
        EXPECT_EQ (knob.getSlider().getDoubleClickReturnValue(), c.reset);

        // Bound: a host change moves the knob.
        live.setParameter (lfopage::knobParameterId (c.knob), 0.8f);
        EXPECT_NEAR (knob.getSlider().getValue(), 0.8, 1.0e-3);
    }

    EXPECT_EQ (page.getKnob (0).getAccent(), juce::Colour (164, 82, 104));
    EXPECT_EQ (page.getKnob (8).getAccent(), juce::Colour (234, 193, 124));

    for (int lfo = 0; lfo < 3; ++lfo)
    {
        auto& box = page.getShapeBox (lfo);
        ASSERT_EQ (box.getNumItems(), 4);
        EXPECT_EQ (box.getItemText (2), "Saw");
        EXPECT_EQ (box.getItemId (3), 4);

        live.setParameter ("lfo" + juce::String (lfo + 1) + "Shape", 1.0f);
        EXPECT_EQ (box.getText(), "Stepped");
    }

    const char* const switches[] = { "lfo1Enabled", "lfo2Enabled", "lfo3Enabled", "rnd1Enabled", "rnd2Enabled" };

    for (int s = 0; s < 5; ++s)
    {
        auto& toggle = page.getToggle (s);
        EXPECT_EQ (toggle.getButtonText(), "ON / OFF");
        EXPECT_EQ (toggle.getComponentID(), "filter-header-toggle");
        EXPECT_TRUE (toggle.getClickingTogglesState());

        live.setParameter (switches[s], 1.0f);
        EXPECT_TRUE (toggle.getToggleState());
        live.setParameter (switches[s], 0.0f);
        EXPECT_FALSE (toggle.getToggleState());
    }
}

TEST (MotionPage, SourceDimmingByModeAndSwitch)
{
    // Alpha per mode 0..3 with the switch on: LFO 1, LFO 2, LFO 3, Random 1, Random 2.
    const std::array<std::array<float, 5>, 4> on { { { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
                                                     { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
                                                     { 1.0f, 0.48f, 1.0f, 1.0f, 0.48f },
                                                     { 0.48f, 0.48f, 0.48f, 0.48f, 0.48f } } };

    for (int mode = 0; mode < 4; ++mode)
        for (int source = 0; source < 5; ++source)
        {
            EXPECT_FLOAT_EQ (lfopage::sourceAlpha (source, mode, true), on[(size_t) mode][(size_t) source]) << mode << " " << source;
            EXPECT_FLOAT_EQ (lfopage::sourceAlpha (source, mode, false), 0.48f);
        }
}

namespace
{
// One tick's repaints, with the engine running, fall inside the five displays, which cover a small part of the page.
void expectATickRepaintsWithinTheDisplays (OpenEditor& open, halvane::editor::LfoPage& page)
{
    RepaintCounter repaints (page);
    open.live.renderBlocks (2);
    fireTimer (page);

    const auto displays = page.getDisplayAreas();
    const auto& l = page.getLayout();
    EXPECT_TRUE (displays[2].contains (l.waveArea[2]));
    EXPECT_TRUE (displays[4].contains (l.randomDisplay[1]));
    auto covered = 0;
    for (const auto& r : displays)
        covered += r.getWidth() * r.getHeight();
    EXPECT_LT (covered, 1180 * 720 / 5);

    for (const auto& r : repaints.repaintedAreas())
        EXPECT_TRUE (std::any_of (displays.begin(), displays.end(), [r] (auto d) { return d.contains (r); })) << r.toString();
}

// With LFO 2 and Random 1 on and Random 2 off: the mode dims its sources, and a switch dims its own.
void expectAlphasFollowTheModeAndTheSwitches (OpenEditor& open, halvane::editor::LfoPage& page)
{
    // "CPU Saver": LFO 2 and Random 2 dim although LFO 2 is on; Random 1 follows its switch.
    open.live.setParameter ("performanceMode", 2.0f / 3.0f);
    fireTimer (page);
    EXPECT_NEAR (page.getKnob (6).getAlpha(), 0.48f, alphaStep);
    EXPECT_NEAR (page.getShapeBox (1).getAlpha(), 0.48f, alphaStep);
    EXPECT_NEAR (page.getKnob (18).getAlpha(), 1.0f, alphaStep);
    EXPECT_NEAR (page.getKnob (22).getAlpha(), 0.48f, alphaStep);
    EXPECT_FLOAT_EQ (page.getToggle (1).getAlpha(), 1.0f) << "switches never dim";
    EXPECT_TRUE (page.getKnob (6).isEnabled()) << "dimmed controls stay usable";

    // Switching a source off dims it within one tick.
    clickButton (page.getToggle (3));
    fireTimer (page);
    EXPECT_NEAR (page.getKnob (18).getAlpha(), 0.48f, alphaStep);
    EXPECT_FLOAT_EQ (open.live.tree().getRawParameterValue ("rnd1Enabled")->load(), 0.0f);
}
} // namespace

TEST (MotionPage, TimerFeedsHistoriesRingsAndAlphasOnlyWhileShown)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.lfoPage;
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

    open.live.setParameter ("rnd1Enabled", 1.0f);
    open.live.setParameter ("rnd1Depth", 1.0f);
    open.live.setParameter ("rnd1Rate", 0.9f);
    open.live.setParameter ("rnd2Enabled", 0.0f);
    open.live.setParameter ("lfo2Enabled", 1.0f);
    open.live.setParameter ("performanceMode", 0.0f);

    // Hidden: no tick does anything.
    ASSERT_FALSE (page.isShowing());
    open.live.playChord();
    fireTimer (page, 5);
    EXPECT_EQ (page.getHistory (0), lfodisplay::History {});
    EXPECT_FLOAT_EQ (page.getKnob (6).getAlpha(), 1.0f);

    e.switchToPage (Editor::pageMotion);
    ASSERT_TRUE (page.isShowing());

    // Shown: a tick repaints within the five displays only, which cover a small part of the page (with the
    // engine standing still no ring or alpha moves, which would repaint its knob).
    fireTimer (page);
    expectATickRepaintsWithinTheDisplays (open, page);

    for (int tick = 0; tick < 8; ++tick)
    {
        open.live.renderBlocks (2);
        fireTimer (page);
    }

    // Random 1 is live: its newest value is its output times its depth; Random 2 is off and feeds zeros.
    const auto readout = page.getReadout();
    ASSERT_TRUE (readout.active[3]);
    EXPECT_FALSE (readout.active[4]);
    EXPECT_FLOAT_EQ (page.getHistory (0)[95], readout.randomOutput[0] * readout.depth[3]);
    EXPECT_FLOAT_EQ (page.getHistory (0)[85], 0.0f) << "ten ticks so far";
    EXPECT_NE (page.getHistory (0)[88], 0.0f);
    EXPECT_EQ (page.getHistory (1), lfodisplay::History {});

    // Rings follow the engine's amounts for each knob's parameter.
    for (int k = 0; k < lfopage::numKnobs; ++k)
        EXPECT_NEAR (page.getKnob (k).getModulationAmount(),
                     open.processor().getModulationLedAmountForParameter (lfopage::knobParameterId (k)), 0.0005f);

    expectAlphasFollowTheModeAndTheSwitches (open, page);

    // A source that is off feeds zeros (once a block has taken the switch): its trace flattens to the
    // centre line over 96 ticks.
    open.live.renderBlocks (1);
    fireTimer (page, 96);
    EXPECT_EQ (page.getHistory (0), lfodisplay::History {});
}

namespace
{
struct DisplayRepaints
{
    int wholeDisplays = 0, markerAreas = 0;
};

// Sorts a tick's repaints that touch the displays into whole displays and a marker's small areas; anything
// else on a display is a fault.
DisplayRepaints countDisplayRepaints (halvane::editor::LfoPage& page, RepaintCounter& repaints)
{
    const auto displays = page.getDisplayAreas();
    DisplayRepaints counted;

    for (const auto& r : repaints.repaintedAreas())
    {
        const auto inDisplay = std::any_of (displays.begin(), displays.end(), [r] (auto d) { return d.contains (r); });
        const auto onDisplay = std::any_of (displays.begin(), displays.end(), [r] (auto d) { return d.intersects (r); });

        if (! onDisplay)
            continue; // a knob whose ring or alpha moved

        EXPECT_TRUE (inDisplay) << r.toString();

        if (std::find (displays.begin(), displays.end(), r) != displays.end())
            ++counted.wholeDisplays;
        else if (r.getWidth() <= 2 * 19 && r.getHeight() <= 2 * 19)
            ++counted.markerAreas;
        else
            ADD_FAILURE() << "more than a marker, less than a display: " << r.toString();
    }

    return counted;
}
} // namespace

// What one tick repaints, by what moved: nothing while the engine stands still, a marker's old and new
// places while only an LFO runs (one area where they overlap: the window sends each rectangle of a
// repaint to the screen on its own), a whole display when its curve or trace changes.
TEST (MotionPage, ATickRepaintsOnlyWhatMoved)
{
    HALVANE_REQUIRE_DISPLAY();

    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, float>> settings;
        std::function<void (halvane::editor::LfoPage&)> between; // done between the two ticks
        int wholeDisplays;                                       // displays repainted whole
        int markerAreas;                                         // areas of a marker's move repainted
    };

    const std::vector<std::pair<const char*, float>> allOff {
        { "lfo1Enabled", 0.0f }, { "lfo2Enabled", 0.0f }, { "lfo3Enabled", 0.0f }, { "rnd1Enabled", 0.0f }, { "rnd2Enabled", 0.0f }
    };
    auto lfo1Running = allOff;
    lfo1Running.insert (lfo1Running.end(), { { "lfo1Enabled", 1.0f }, { "lfo1Depth", 1.0f }, { "lfo1Rate", 1.0f } });
    auto lfo1Slow = allOff;
    lfo1Slow.insert (lfo1Slow.end(), { { "lfo1Enabled", 1.0f }, { "lfo1Depth", 1.0f }, { "lfo1Rate", 0.55f } });
    auto random1Running = allOff;
    random1Running.insert (random1Running.end(), { { "rnd1Enabled", 1.0f }, { "rnd1Depth", 1.0f }, { "rnd1Rate", 0.95f } });

    const Case cases[] = {
        { "every source off, nothing moves", allOff, nullptr, 0, 0 },
        { "LFO 1 running fast: its marker's old and new places, apart", lfo1Running, nullptr, 0, 2 },
        { "LFO 1 running slowly: its marker's old and new places as one", lfo1Slow, nullptr, 0, 1 },
        { "the phase knob turned: LFO 1's display", lfo1Running,
          [] (halvane::editor::LfoPage& page) { page.getKnob (2).getSlider().setValue (0.3, juce::sendNotificationSync); }, 1, 0 },
        { "Random 1 running: its trace", random1Running, nullptr, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OpenEditor open;
        auto& e = open.editor();
        auto& page = e.lfoPage;
        ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

        for (const auto& [id, value] : c.settings)
            open.live.setParameter (id, value);

        e.switchToPage (Editor::pageMotion);

        // Long enough for switched-off sources to decay and their traces to flatten.
        for (int tick = 0; tick < 160; ++tick)
        {
            open.live.renderBlocks (1);
            fireTimer (page);
        }

        RepaintCounter repaints (page);
        open.live.renderBlocks (2);

        if (c.between != nullptr)
            c.between (page);

        repaints.reset();
        fireTimer (page);

        const auto counted = countDisplayRepaints (page, repaints);
        EXPECT_EQ (counted.wholeDisplays, c.wholeDisplays);
        EXPECT_EQ (counted.markerAreas, c.markerAreas);
    }
}

// A tick's repaint of the places the markers left and reached, painted over the frame the window shows,
// gives the pixels of the whole window painted anew, everywhere: the backdrop the window keeps lies under
// the displays, the captions and labels a marker's area reaches are drawn as before, and a marker that has
// not reached another pixel stays drawn where the screen shows it. The default LFO creeps by a part of a
// pixel per tick: some ticks repaint nothing.
TEST (MotionPage, MarkerRepaintsGiveTheWholeWindowsPixels)
{
    HALVANE_REQUIRE_DISPLAY();

    struct Case
    {
        const char* what;
        int width, height;
        std::vector<std::pair<const char*, float>> settings;
        bool someTicksStill; // ticks whose marker moves stay within a pixel
    };

    const std::vector<std::pair<const char*, float>> fastAndDeep {
        { "lfo1Enabled", 1.0f },      { "lfo1Depth", 1.0f }, { "lfo1Rate", 0.8f },    { "lfo2Enabled", 1.0f }, { "lfo2Depth", 1.0f },
        { "lfo2Shape", 2.0f / 3.0f }, { "lfo2Rate", 0.75f }, { "lfo3Enabled", 1.0f }, { "lfo3Depth", 1.0f },   { "lfo3Rate", 0.7f }
    };

    const Case cases[] = {
        { "the default sound in silence", 1180, 772, {}, true },
        { "three LFOs at full depth", 1180, 772, fastAndDeep, false },
        { "three LFOs at full depth, twice the size", 2360, 1544, fastAndDeep, false },
        { "three LFOs at full depth, three quarters of the size", 885, 579, fastAndDeep, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OpenEditor open;
        auto& e = open.editor();
        auto& page = e.lfoPage;
        ScopedDesktopWindow window (e, { 0, 0, c.width, c.height });

        for (const auto& [id, value] : c.settings)
            open.live.setParameter (id, value);

        e.switchToPage (Editor::pageMotion);
        fireTimer (page, 8);
        RepaintCounter repaints (page);
        auto frame = renderWindow (e);
        auto markersRepainted = 0, stillTicks = 0;

        for (int tick = 0; tick < 24; ++tick)
        {
            open.live.renderBlocks (2);
            repaints.reset();
            fireTimer (page);

            juce::RectangleList<int> region;

            for (const auto& r : repaints.repaintedAreas())
                region.add (e.getLocalArea (&page, r));

            markersRepainted += (int) repaints.repaintedAreas().size();
            stillTicks += region.isEmpty() ? 1 : 0;

            {
                juce::Graphics g (frame);
                g.reduceClipRegion (region);
                e.paintEntireComponent (g, true);
            }

            ASSERT_EQ (largestChannelDifference (frame, renderWindow (e)), 0) << "tick " << tick << ", " << region.getBounds().toString();
        }

        EXPECT_GT (markersRepainted, 0) << "no marker moved";
        EXPECT_EQ (stillTicks > 0, c.someTicksStill) << stillTicks << " ticks repainted nothing";
    }
}

TEST (MotionPage, ShapeChangeRepaintsAtOnce)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });
    e.switchToPage (Editor::pageMotion);

    RepaintCounter repaints (e.lfoPage);
    chooseItem (e.lfoPage.getShapeBox (0), 3);
    EXPECT_GE (repaints.count(), 1);
    EXPECT_FLOAT_EQ (open.live.tree().getRawParameterValue ("lfo1Shape")->load(), 2.0f);
}

TEST (MotionPage, PictureWithAChordPlaying)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.lfoPage;
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

    open.live.setParameter ("lfo1Enabled", 1.0f);
    open.live.setParameter ("lfo1Depth", 0.75f);
    open.live.setParameter ("lfo2Enabled", 1.0f);
    open.live.setParameter ("lfo2Depth", 0.6f);
    open.live.setParameter ("lfo2Shape", 2.0f / 3.0f);
    open.live.setParameter ("lfo2Smooth", 0.0f);
    open.live.setParameter ("lfo3Enabled", 0.0f);
    open.live.setParameter ("rnd1Enabled", 1.0f);
    open.live.setParameter ("rnd1Depth", 0.8f);
    open.live.setParameter ("rnd1Rate", 0.8f);
    open.live.setParameter ("rnd2Enabled", 0.0f);
    e.switchToPage (Editor::pageMotion);
    open.live.playChord();

    for (int tick = 0; tick < 32; ++tick)
    {
        open.live.renderBlocks (2);
        fireTimer (page);
    }

    const auto image = renderComponent (e);
    savePicture (image, "page-motion");
    const auto& l = page.getLayout();

    // Module panels stand out from the page background between them.
    const auto panel = averageColour (image, inWindow ({ 40, 300, 100, 30 }));
    const auto gap = averageColour (image, inWindow ({ 586, 100, 8, 100 }));
    EXPECT_GT (panel.getBrightness(), gap.getBrightness());

    // Titles, captions and the curve of each live LFO draw bright pixels; LFO 3 (off, depth 0) has a
    // flat line and its caption only.
    EXPECT_GT (countBrightPixels (image, inWindow ({ 30, 18, 40, 24 })), 10) << "LFO 1 title";
    EXPECT_GT (countBrightPixels (image, inWindow (lfodisplay::waveformPlot (l.waveArea[0]).caption)), 40) << "caption";
    EXPECT_GT (countBrightPixels (image, inWindow (l.randomDisplay[0].withTrimmedBottom (20)), 0.3f), 60) << "live trace";
    EXPECT_GT (countBrightPixels (image, inWindow (lfodisplay::randomPlot (l.randomDisplay[1]).caption)), 20) << "OFF caption";

    // LFO 1's curve reaches well above and below the middle of its plot at 75 % depth.
    const auto plot = lfodisplay::waveformPlot (l.waveArea[0]);
    const auto upper = juce::Rectangle<int> ((int) plot.left, (int) plot.top, (int) plot.width, (int) (plot.height * 0.3f));
    const auto lower = upper.translated (0, (int) (plot.height * 0.7f));
    EXPECT_GT (countBrightPixels (image, inWindow (upper), 0.35f), 20);
    EXPECT_GT (countBrightPixels (image, inWindow (lower), 0.35f), 20);

    // The dimmed LFO 3 knobs are darker than the LFO 1 knobs in the same style.
    const auto dimmed = averageColour (image, inWindow (page.getKnob (13).getBounds()));
    const auto full = averageColour (image, inWindow (page.getKnob (1).getBounds().withSizeKeepingCentre (66, 112)));
    EXPECT_LT (dimmed.getBrightness(), full.getBrightness());
}

// The display draws the shape the box holds, item by item; no item selected draws the sine.
TEST (MotionPage, TheDisplayFollowsTheShapeBoxItemByItem)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.lfoPage;
    open.live.setParameter ("lfo1Enabled", 1.0f);
    open.live.setParameter ("lfo1Depth", 1.0f);
    open.live.renderBlocks (1);
    e.switchToPage (Editor::pageMotion);

    auto& box = page.getShapeBox (0);
    const auto display = inWindow (page.getDisplayAreas()[0]);
    std::vector<juce::Image> shown;

    for (const auto id : { 1, 2, 3, 4 })
    {
        box.setSelectedId (id, juce::dontSendNotification);
        shown.push_back (renderWindow (e));
    }

    for (size_t a = 0; a < shown.size(); ++a)
        for (size_t b = a + 1; b < shown.size(); ++b)
            EXPECT_GT (largestChannelDifference (shown[a], shown[b], display), 0) << "items " << a + 1 << " and " << b + 1;

    box.setSelectedId (0, juce::dontSendNotification);
    ASSERT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (largestChannelDifference (renderWindow (e), shown[0], display), 0) << "none selected: the sine";
}
