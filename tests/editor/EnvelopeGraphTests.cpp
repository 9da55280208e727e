// The envelope graph: its time laws and stage layout, curve shaping, hit test, drag mapping and live
// markers as plain functions, and the component under synthesised mouse input with a host's view of the
// gestures and writes.

#include "editor/pages/EnvelopeGraph.h"
#include "editor/support/EditorHarness.h"

#include <cmath>
#include <functional>
#include <string>

using namespace halvane::test::editor;
using halvane::editor::EnvelopeGraph;
using halvane::editor::MotionTelemetryFrame;
using halvane::editor::VoiceTelemetryFrame;
namespace envgraph = halvane::editor::envgraph;
using Target = envgraph::DragTarget;
using Source = envgraph::Source;

namespace
{
// Lays the graph out at the origin for given values, in the order attack, decay, sustain, release,
// curve. Tests that check just the rectangles leave the values at their defaults.
envgraph::GraphGeometry geometryOf (int w, int h, envgraph::EnvelopeValues values = {})
{
    return envgraph::createGeometry ({ 0, 0, w, h }, values);
}

// The amplitude graph at the Env page's size, on a live processor, with known parameter values.
struct AmpGraph
{
    // The members are built in declaration order, so the processor exists before the graph that
    // takes its pointer. The id strings match the parameters written below, and the tests compare
    // their results with these starting values.
    AmpGraph() : graph (live.get(), "MASTER AMP", juce::Colour (220, 226, 240), Source::amp, "attack", "decay", "sustain", "release")
    {
        live.setParameter ("attack", 0.3f);
        live.setParameter ("decay", 0.2f);
        live.setParameter ("sustain", 0.6f);
        live.setParameter ("release", 0.1f);
        // At 0.5 the curve is straight, so drawn levels equal the envelope's own levels and
        // expected positions need no shaping.
        live.setParameter ("envAmpCurve", 0.5f);
        graph.setBounds (0, 0, 542, 128);
        graph.setVisible (true);
    }

    // getValue() returns the normalised 0..1 value, the same scale the constructor writes and
    // dragValue returns.
    float value (const char* id) { return live.tree().getParameter (id)->getValue(); }

    // Must stay declared before the graph: construction needs it first, and destruction in reverse
    // order then removes the graph while its processor is still alive.
    LiveProcessor live;
    EnvelopeGraph graph;
};
} // namespace

//==============================================================================
TEST (EnvelopeGraphMaths, TimeLawsSpanTheirRangesAndInvert)
{
    // Each law is pinned at both ends of its normalised range. The shortest times are above zero,
    // so a stage set to 0 still has a length.
    EXPECT_FLOAT_EQ (envgraph::attackSeconds (0.0f), 0.005f);
    EXPECT_FLOAT_EQ (envgraph::attackSeconds (1.0f), 5.5f);
    EXPECT_FLOAT_EQ (envgraph::decaySeconds (0.0f), 0.035f);
    EXPECT_FLOAT_EQ (envgraph::decaySeconds (1.0f), 5.0f);
    EXPECT_FLOAT_EQ (envgraph::releaseSeconds (0.0f), 0.08f);
    EXPECT_FLOAT_EQ (envgraph::releaseSeconds (1.0f), 9.0f);
    EXPECT_FLOAT_EQ (envgraph::attackSeconds (2.0f), 5.5f); // values are clamped first
    // Sustain bottoms out at a level of 0.02, not at silence, which is why a value of 0 is still
    // drawn slightly above the plot's bottom.
    EXPECT_FLOAT_EQ (envgraph::sustainLevel (0.0f), 0.02f);
    EXPECT_FLOAT_EQ (envgraph::sustainLevel (1.0f), 1.0f);

    // Value to seconds and back must return the value, since a drag works out a time and has to
    // write it as a parameter value. The inner points catch a law that fits at its ends alone.
    for (const auto v : { 0.0f, 0.1f, 0.37f, 0.5f, 0.9f, 1.0f })
    {
        EXPECT_NEAR (envgraph::attackValue (envgraph::attackSeconds (v)), v, 1.0e-4f) << v;
        EXPECT_NEAR (envgraph::decayValue (envgraph::decaySeconds (v)), v, 1.0e-4f) << v;
        EXPECT_NEAR (envgraph::releaseValue (envgraph::releaseSeconds (v)), v, 1.0e-4f) << v;
    }

    // The tolerance is relative because the times span three orders of magnitude: 0.005 s may be
    // off by 5e-7 s, 9 s by 9e-4 s.
    for (const auto s : { 0.005f, 0.5f, 3.0f, 9.0f })
        EXPECT_NEAR (envgraph::secondsFromTimeWeight (envgraph::timeWeight (s)), s, s * 1.0e-4f) << s;

    // Zero time still weighs 0.18, which keeps some width for a very short stage. Negative times
    // count as zero.
    EXPECT_FLOAT_EQ (envgraph::timeWeight (0.0f), 0.18f);
    EXPECT_FLOAT_EQ (envgraph::timeWeight (-1.0f), 0.18f);
    // The inverse stops at zero: a weight of 0.18 or less gives exactly 0 s, never a negative
    // time.
    EXPECT_EQ (envgraph::secondsFromTimeWeight (0.18f), 0.0f);
    EXPECT_EQ (envgraph::secondsFromTimeWeight (-3.0f), 0.0f);
}

TEST (EnvelopeGraphMaths, PlotAndLabelAreasAtThePagesSizes)
{
    // The bounds are inset by half a pixel, and the plot by 18 px more on each side: 541 - 36 =
    // 505. Below the plot's bottom at 91.5 come an 8 px gap and the 18 px label band.
    const auto env = geometryOf (542, 128);
    EXPECT_EQ (env.bounds, juce::Rectangle<float> (0.5f, 0.5f, 541.0f, 127.0f));
    EXPECT_EQ (env.plot, juce::Rectangle<float> (18.5f, 15.5f, 505.0f, 76.0f));
    EXPECT_EQ (env.labelArea, juce::Rectangle<float> (18.5f, 99.5f, 505.0f, 18.0f));
    EXPECT_FLOAT_EQ (env.startX, 18.5f);
    EXPECT_FLOAT_EQ (env.endX, 523.5f);
    EXPECT_FLOAT_EQ (env.topY, 15.5f);
    EXPECT_FLOAT_EQ (env.bottomY, 91.5f);

    // The Filter page's graph (538 x 117).
    const auto filter = geometryOf (538, 117);
    // This graph is 11 px shorter than the one above, and the plot takes the whole loss, 76 to 65,
    // while the title and label bands keep their heights.
    EXPECT_EQ (filter.plot, juce::Rectangle<float> (18.5f, 15.5f, 501.0f, 65.0f));
    EXPECT_EQ (filter.labelArea, juce::Rectangle<float> (18.5f, 88.5f, 501.0f, 18.0f));

    // Short components lose the plot before the title band.
    EXPECT_EQ (geometryOf (200, 50).plot.getHeight(), 0.0f); // r = 19: title 18, plot 0
    // At 30 px there is no room left for the labels either, and the height must stop at zero
    // instead of going negative.
    EXPECT_EQ (geometryOf (200, 30).labelArea.getHeight(), 0.0f);

    // One pixel or less in either size: nothing but an empty bounds.
    for (const auto& [w, h] : { std::pair { 1, 100 }, { 100, 1 }, { 0, 0 } })
    {
        // The cases cover a size of one in each direction as well as zero in both. The rectangles
        // and the hit test must cope with all of them.
        const auto g = geometryOf (w, h);
        EXPECT_TRUE (g.isEmpty()) << w << "x" << h;
        EXPECT_TRUE (g.plot.isEmpty());
        // An empty layout must not offer a handle, even for a pointer at the origin.
        EXPECT_EQ (envgraph::findDragTarget ({ 0.0f, 0.0f }, g), Target::noTarget);
    }
}

TEST (EnvelopeGraphMaths, StageWidthsFollowTheLogOfTheirTimes)
{
    // With all times at their shortest (0.005, 0.035 and 0.08 s) the stage weights are about
    // 0.189, 0.241 and 0.315.
    const auto g = geometryOf (542, 128, { 0.0f, 0.0f, 0.7f, 0.0f, 0.5f });
    const auto w = g.plot.getWidth();
    // The plateau has no time of its own and takes a weight of 1.15. The total is 1.895, so the
    // attack gets 0.189 / 1.895 of 505 px, about 50 px.
    const auto total = 0.189f + 0.241f + 1.15f + 0.315f;

    // The tolerance of 0.002 of the width, about 1 px, absorbs the rounding of the weights to
    // three decimals.
    EXPECT_NEAR ((g.attackX - g.startX) / w, 0.189f / total, 0.002f);
    EXPECT_NEAR ((g.decayX - g.attackX) / w, 0.241f / total, 0.002f);
    EXPECT_NEAR ((g.sustainEndX - g.decayX) / w, 1.15f / total, 0.002f);
    EXPECT_NEAR ((g.endX - g.sustainEndX) / w, 0.315f / total, 0.002f);

    // A longer attack takes more width and leaves the others their weights.
    const auto longer = geometryOf (542, 128, { 1.0f, 0.0f, 0.7f, 0.0f, 0.5f });
    // All stages share one plot width, so the others shrink in pixels as the total grows although
    // their weights stay the same. The attack held a tenth of the width, so four times that is a
    // strong change.
    EXPECT_GT (longer.attackX - longer.startX, 4.0f * (g.attackX - g.startX));
}

TEST (EnvelopeGraphMaths, CurveShapingBendsEveryDrawnLevel)
{
    struct Case
    {
        // The curve and the level go in, and the shaped level is what must come out.
        float curve, level, shaped;
    };
    // The level is raised to a power that runs from 1 at the middle to 4 at either end, inverted
    // above 0.5. So curve 0.75 lifts a level of 0.5 to 0.5^0.4 = 0.76, and curve 0.25 lowers it to
    // 0.5^2.5 = 0.18. The last two cases need the clamp: without it, -0.2 to the fourth power
    // would give 0.0016 instead of 0.
    const Case cases[] = {
        { 0.5f, 0.3f, 0.3f },
        { 0.50004f, 0.3f, 0.3f }, // within 0.00005 of straight
        { 1.0f, 0.3f, std::pow (0.3f, 0.25f) },
        { 0.0f, 0.3f, std::pow (0.3f, 4.0f) },
        { 0.75f, 0.5f, std::pow (0.5f, 1.0f / 2.5f) },
        { 0.25f, 0.5f, std::pow (0.5f, 2.5f) },
        { 1.0f, 0.0f, 0.0f },
        { 0.0f, 1.0f, 1.0f },
        { 0.0f, -0.2f, 0.0f },
        { 1.0f, 1.4f, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (envgraph::shapeLevel (c.level, c.curve), c.shaped, 1.0e-5f) << c.curve << " " << c.level;

    // The sustain line and the path both sit at the shaped level; the handles ride on the path.
    const auto g = geometryOf (542, 128, { 0.3f, 0.4f, 0.5f, 0.5f, 1.0f });
    // A sustain value of 0.5 is level 0.51, which the strongest upward curve shapes to 0.51^0.25,
    // about 0.845.
    const auto shaped = envgraph::shapeLevel (envgraph::sustainLevel (0.5f), 1.0f);
    // Screen y grows downwards, so a level is measured from bottomY towards topY. The same
    // conversion returns in the marker tests.
    EXPECT_NEAR (g.sustainY, g.bottomY + (g.topY - g.bottomY) * shaped, 1.0e-3f);

    const auto path = envgraph::createEnvelopePath (g);
    // For moves and lines the iterator keeps the end point in x1 and y1. Reading just those works
    // as long as the path is a polyline; a cubic element would end in x3 and y3.
    juce::Path::Iterator it (path);
    std::vector<juce::Point<float>> points;

    while (it.next())
        points.push_back ({ it.x1, it.y1 });

    // This has to be an ASSERT, because the checks below index the points directly and would read
    // out of range on a shorter path.
    ASSERT_EQ (points.size(), 146u); // start, 48 attack, 48 decay, plateau end, 48 release
    EXPECT_EQ (points.front(), g.attackStart);
    // Index 0 is the start, so 48 attack steps end at 48 and 48 decay steps at 96. The plateau is
    // one line, ending at 97.
    EXPECT_NEAR (points[48].getDistanceFrom (g.peak), 0.0f, 1.0e-3f);
    EXPECT_NEAR (points[96].getDistanceFrom (g.sustainStart), 0.0f, 1.0e-3f);
    EXPECT_NEAR (points[97].getDistanceFrom (g.sustainEnd), 0.0f, 1.0e-3f);
    EXPECT_NEAR (points.back().getDistanceFrom (g.releaseEnd), 0.0f, 1.0e-3f);
    // Point 24 is half way through the attack, where the unshaped level is 0.5. Shaping turns it
    // into 0.5^0.25, about 0.84, which shows that the curve bends the points between the handles
    // too.
    EXPECT_NEAR (points[24].y, g.bottomY + (g.topY - g.bottomY) * std::pow (0.5f, 0.25f), 1.0e-3f);
}

TEST (EnvelopeGraphMaths, HitTestDistancesAndTies)
{
    const auto g = geometryOf (542, 128, { 0.3f, 0.4f, 0.6f, 0.5f, 0.5f });
    const auto plateauMiddle = (g.sustainStart + g.sustainEnd) * 0.5f;
    // The plateau's middle must be well out of reach of both end handles. Over 60 px of length
    // puts it more than 30 px from each, so the cases there test the line alone.
    ASSERT_GT (g.sustainEnd.x - g.sustainStart.x, 60.0f);

    struct Case
    {
        const char* what;
        juce::Point<float> q;
        Target expected;
    };
    // A handle within 15 px wins, even when the pointer lies exactly on the plateau line. Beyond
    // that the plateau answers up to 12 px above or below, and the attack and release curves stand
    // for their own handles. The pairs 15 and 16, 12 and 13 pin both limits from either side.
    const Case cases[] = {
        { "on the peak", g.peak, Target::attackHandle },
        { "at the release end", g.releaseEnd, Target::releaseHandle },
        { "15 px right of the decay handle, on the plateau", g.sustainStart + juce::Point<float> (15.0f, 0.0f), Target::decayHandle },
        { "16 px from every handle, on the plateau", g.sustainStart + juce::Point<float> (16.0f, 0.0f), Target::sustainHandle },
        { "11 px above the plateau's middle", plateauMiddle - juce::Point<float> (0.0f, 11.0f), Target::sustainHandle },
        { "12 px below the plateau's middle", plateauMiddle + juce::Point<float> (0.0f, 12.0f), Target::sustainHandle },
        { "13 px above the plateau's middle", plateauMiddle - juce::Point<float> (0.0f, 13.0f), Target::noTarget },
        { "on the release curve", envgraph::cubicPoint (g.sustainEnd, g.releaseControl1, g.releaseControl2, g.releaseEnd, 0.5f),
          Target::releaseHandle },
        { "on the attack curve", envgraph::cubicPoint (g.attackStart, g.attackControl1, g.attackControl2, g.peak, 0.4f),
          Target::attackHandle },
        { "far below the plot", { 300.0f, 127.0f }, Target::noTarget },
    };

    for (const auto& c : cases)
        EXPECT_EQ (envgraph::findDragTarget (c.q, g), c.expected) << c.what;

    // Handles at equal distance: the earlier of attack, decay, sustain, release wins.
    envgraph::GraphGeometry close = g;
    // The four handles are set 20 px apart on one line, so each pointer below is exactly 10 px
    // from two of them and the order alone decides.
    close.peak = { 100.0f, 40.0f };
    close.sustainStart = { 120.0f, 40.0f };
    close.sustainEnd = { 140.0f, 40.0f };
    close.releaseEnd = { 160.0f, 40.0f };
    EXPECT_EQ (envgraph::findDragTarget ({ 110.0f, 40.0f }, close), Target::attackHandle);
    EXPECT_EQ (envgraph::findDragTarget ({ 130.0f, 40.0f }, close), Target::decayHandle);
    EXPECT_EQ (envgraph::findDragTarget ({ 150.0f, 40.0f }, close), Target::sustainHandle);

    // A degenerate segment measures to its start.
    EXPECT_FLOAT_EQ (envgraph::distanceToSegment ({ 3.0f, 4.0f }, { 0.0f, 0.0f }, { 0.0f, 0.005f }), 5.0f);
    // The foot of the perpendicular falls inside the segment, so the distance is the plain height
    // of 3.
    EXPECT_FLOAT_EQ (envgraph::distanceToSegment ({ 5.0f, 3.0f }, { 0.0f, 0.0f }, { 10.0f, 0.0f }), 3.0f);
    // The foot would fall past the end, so the distance runs to the end point: 3 across and 4 up
    // give 5. An endless line would give 4.
    EXPECT_FLOAT_EQ (envgraph::distanceToSegment ({ 13.0f, 4.0f }, { 0.0f, 0.0f }, { 10.0f, 0.0f }), 5.0f);
}

TEST (EnvelopeGraphMaths, TimeDragsMoveTheBoundaryWithThePointerAndKeepTheOtherStages)
{
    const envgraph::EnvelopeValues start { 0.3f, 0.2f, 0.6f, 0.1f, 0.5f };
    const auto g = geometryOf (542, 128, start);
    const auto m = envgraph::minimumStageSpacing (g);
    // Two boundaries may come no closer than 1.8 % of the plot's width, with a floor of 7 px. Here
    // that is 0.018 * 505 = 9.09 px.
    EXPECT_FLOAT_EQ (m, std::max (0.018f * 505.0f, 7.0f));

    // Where the moved boundary lands, or (negative) the value written when the stage's time range ends
    // the move first.
    struct Case
    {
        const char* what;
        Target target;
        float dx;
        // An x position in the component, not an offset. It is ignored when expectedValue is set.
        float expectedBoundary;
        // Zero is a real expectation, the shortest time, so a negative number has to mark the
        // cases that check the boundary instead.
        float expectedValue = -1.0f;
    };

    // Two different limits can end a move: the spacing to the neighbouring boundary, or the end of
    // the stage's own time range. The far cases show which one is met first for each handle and
    // direction.
    const Case cases[] = {
        { "attack 30 px right", Target::attackHandle, 30.0f, g.attackX + 30.0f },
        { "attack 20 px left", Target::attackHandle, -20.0f, g.attackX - 20.0f },
        { "attack far right stops m before the decay end", Target::attackHandle, 900.0f, g.decayX - m },
        { "attack far left stops at its shortest time", Target::attackHandle, -900.0f, 0.0f, 0.0f },
        { "decay 25 px right", Target::decayHandle, 25.0f, g.decayX + 25.0f },
        { "decay far left stops at its shortest time", Target::decayHandle, -900.0f, 0.0f, 0.0f },
        { "release start 40 px left", Target::releaseHandle, -40.0f, g.sustainEndX - 40.0f },
        { "release start far left stops m after the decay end", Target::releaseHandle, -900.0f, g.decayX + m },
        { "release start far right gives the shortest release", Target::releaseHandle, 900.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // The press lands exactly on the handle, so no grab offset enters the result. The release
        // is grabbed at its end although the boundary it moves is its start.
        const auto press = c.target == Target::attackHandle ? g.peak : c.target == Target::decayHandle ? g.sustainStart : g.releaseEnd;
        // The 3 px of vertical travel must have no effect, since the time handles follow x alone.
        const auto value = envgraph::dragValue (c.target, g, press, press + juce::Point<float> (c.dx, 3.0f), 0.0f, 1.0f);
        ASSERT_TRUE (value.has_value()) << c.what;
        EXPECT_GE (*value, 0.0f) << c.what;
        EXPECT_LE (*value, 1.0f) << c.what;

        // Here the time range ended the move, so the boundary is not where the pointer asked and
        // just the written value is compared.
        if (c.expectedValue >= 0.0f)
        {
            EXPECT_NEAR (*value, c.expectedValue, 1.0e-4f) << c.what;
            continue;
        }

        // The result is checked through a fresh layout. Changing one time changes the total weight
        // and so shifts all inner boundaries; the drag has to allow for that to put its own
        // boundary under the pointer.
        auto after = start;
        (c.target == Target::attackHandle ? after.attack : c.target == Target::decayHandle ? after.decay : after.release) = *value;
        const auto moved = geometryOf (542, 128, after);
        // Each handle moves one boundary: the attack its end, the decay its end, the release its
        // start at the plateau's end.
        const auto boundary = c.target == Target::attackHandle  ? moved.attackX
                              : c.target == Target::decayHandle ? moved.decayX
                                                                : moved.sustainEndX;
        EXPECT_NEAR (boundary, c.expectedBoundary, 0.05f) << c.what;
    }

    // The release handle moves the release start: right is shorter, left longer.
    const auto right =
        *envgraph::dragValue (Target::releaseHandle, g, g.releaseEnd, g.releaseEnd + juce::Point<float> (30.0f, 0.0f), 0.0f, 1.0f);
    const auto left =
        *envgraph::dragValue (Target::releaseHandle, g, g.releaseEnd, g.releaseEnd - juce::Point<float> (30.0f, 0.0f), 0.0f, 1.0f);
    // A release start further right leaves less width before the fixed right edge, hence a shorter
    // time.
    EXPECT_LT (right, start.release);
    EXPECT_GT (left, start.release);

    // No area, no target: nothing to write.
    EXPECT_FALSE (envgraph::dragValue (Target::noTarget, g, g.peak, g.peak, 0.0f, 1.0f).has_value());
    // At 200 x 50 the plot has no height, so even a valid handle with a real move yields no value.
    EXPECT_FALSE (envgraph::dragValue (Target::attackHandle, geometryOf (200, 50), {}, { 10.0f, 0.0f }, 0.0f, 1.0f).has_value());
}

TEST (EnvelopeGraphMaths, SustainDragsFollowThePointersHeight)
{
    const auto g = geometryOf (542, 128, { 0.3f, 0.4f, 0.6f, 0.5f, 0.5f });
    // The x stays at 200, away from the press point, so any change in the result comes from the
    // height alone.
    const auto at = [&g] (float y) { return *envgraph::dragValue (Target::sustainHandle, g, g.sustainEnd, { 200.0f, y }, 0.0f, 1.0f); };

    EXPECT_FLOAT_EQ (at (g.plot.getY() - 40.0f), 1.0f);      // above the plot: the top
    EXPECT_FLOAT_EQ (at (g.plot.getBottom() + 40.0f), 0.0f); // below it: the bottom (level 0.02)
    EXPECT_FLOAT_EQ (at (g.plot.getY()), 1.0f);
    // Levels run from 0.02 to 1, so the middle value is not at the middle height: 49 % down is
    // level 0.51, and 0.02 + 0.98 * 0.5 = 0.51.
    EXPECT_NEAR (at (g.plot.getY() + 0.49f * g.plot.getHeight()), 0.5f, 1.0e-5f);

    // With a straight curve the handle lands under the pointer.
    const auto y = g.plot.getY() + 0.3f * g.plot.getHeight();
    // For example, 30 % down is level 0.7, which is written as (0.7 - 0.02) / 0.98, about 0.694,
    // and must be drawn at that same height again.
    const auto moved = geometryOf (542, 128, { 0.3f, 0.4f, at (y), 0.5f, 0.5f });
    EXPECT_NEAR (moved.sustainY, y, 1.0e-3f);
}

//==============================================================================
TEST (EnvelopeGraph, ADragIsOneGestureAndThePressWritesNothing)
{
    AmpGraph fixture;
    auto& graph = fixture.graph;
    // Taken before the press, because the layout changes with each written value. The expectations
    // at the end are computed from this one.
    const auto g = graph.createGeometry();
    ParameterWatcher attack (*fixture.live.tree().getParameter ("attack"));
    // The neighbouring stage is watched as well: an attack drag must leave the decay parameter
    // alone.
    ParameterWatcher decay (*fixture.live.tree().getParameter ("decay"));
    MouseDriver mouse (graph);

    mouse.press (g.peak);
    EXPECT_TRUE (graph.isDragging());
    EXPECT_EQ (graph.getDragTarget(), Target::attackHandle);
    // The gesture opens on the press, before any value moves, so a host knows of the touch while a
    // mere click leaves the parameter as it was.
    EXPECT_EQ (attack.gestureBegins, 1);
    EXPECT_EQ (attack.valueChanges, 0);
    EXPECT_FLOAT_EQ (fixture.value ("attack"), 0.3f);

    for (int i = 1; i <= 6; ++i)
        mouse.dragTo (g.peak + juce::Point<float> (5.0f * (float) i, 0.0f));

    // The hover target stays as it was through the drag.
    graph.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), g.releaseEnd, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &graph, &graph, juce::Time::getCurrentTime(), g.releaseEnd, juce::Time::getCurrentTime(), 0, false));
    // The pointer was reported over the release handle in mid drag; the highlight must stay with
    // the handle being held.
    EXPECT_EQ (graph.getHoverTarget(), Target::attackHandle);

    // Released outside the graph: the final value still comes from the pointer, then the gesture ends.
    mouse.dragTo ({ 1000.0f, -200.0f });
    mouse.release();

    EXPECT_FALSE (graph.isDragging());
    EXPECT_EQ (attack.gestureBegins, 1);
    EXPECT_EQ (attack.gestureEnds, 1);
    // Six steps and the move outside make at least seven changes. The release may add one more, so
    // this is a lower bound.
    EXPECT_GE (attack.valueChanges, 7);
    // A write before the begin or after the end would reach the host as a change that belongs to
    // no gesture.
    EXPECT_EQ (attack.valueChangesOutsideGesture, 0);
    EXPECT_EQ (decay.gestureBegins, 0);
    EXPECT_EQ (decay.valueChanges, 0);

    // The plain function, given the layout of the press and the last pointer position, must agree
    // with what the component wrote.
    const auto expected = *envgraph::dragValue (Target::attackHandle, g, g.peak, { 1000.0f, -200.0f }, 0.0f, 1.0f);
    EXPECT_NEAR (fixture.value ("attack"), expected, 0.001f);
    // The pointer is far past the decay end, so the attack stops at the minimum spacing. The limit
    // is measured from the decay end as it stood at the press, since the decay end itself moves
    // along when the attack grows.
    EXPECT_NEAR (graph.createGeometry().attackX, g.decayX - envgraph::minimumStageSpacing (g), 0.5f);
}

TEST (EnvelopeGraph, EveryStepIsComputedFromThePress)
{
    // Many small moves end where one jump to the same point ends.
    AmpGraph stepwise, jump;
    // Both fixtures hold the same values and size, so one layout serves for both drags.
    const auto g = stepwise.graph.createGeometry();
    const auto target = g.sustainStart + juce::Point<float> (-22.0f, 5.0f);

    MouseDriver (stepwise.graph).drag (g.sustainStart, target, 40);
    MouseDriver (jump.graph).drag (g.sustainStart, target, 1);

    // If each step built on the previous value, small errors would add up over 40 steps and the
    // two results would drift apart.
    EXPECT_FLOAT_EQ (stepwise.value ("decay"), jump.value ("decay"));
    // Two graphs that ignored the mouse would agree as well; this makes sure the drag had an
    // effect.
    EXPECT_NE (stepwise.value ("decay"), 0.2f);
}

TEST (EnvelopeGraph, OtherButtonsDoNothing)
{
    for (const auto button : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
    {
        // A new fixture for each button, so one button's effects cannot carry over to the next.
        AmpGraph fixture;
        auto& graph = fixture.graph;
        const auto g = graph.createGeometry();
        ParameterWatcher attack (*fixture.live.tree().getParameter ("attack"));
        // Attached after the fixture has set its size and visibility, so the repaints of that
        // setup are not counted.
        RepaintCounter repaints (graph);

        MouseDriver mouse (graph);
        mouse.useButton (button);
        // The drag starts on the peak, where the left button would take the attack handle.
        mouse.drag (g.peak, g.peak + juce::Point<float> (40.0f, 0.0f), 6);

        EXPECT_FALSE (graph.isDragging()) << button;
        EXPECT_EQ (graph.getDragTarget(), Target::noTarget);
        EXPECT_EQ (graph.getHoverTarget(), Target::noTarget);
        EXPECT_EQ (attack.gestureBegins, 0);
        EXPECT_EQ (attack.valueChanges, 0);
        EXPECT_EQ (repaints.count(), 0);
        EXPECT_FLOAT_EQ (fixture.value ("attack"), 0.3f);
    }
}

TEST (EnvelopeGraph, KeepsItsOwnCopiesOfIdsBuiltAtRunTime)
{
    LiveProcessor live;
    // The ids live in local strings and reach the graph as bare character pointers.
    std::string attack = "modEnv" + std::to_string (2) + "Attack";
    std::string decay = "modEnv" + std::to_string (2) + "Decay";
    std::string sustain = "modEnv" + std::to_string (2) + "Sustain";
    std::string release = "modEnv" + std::to_string (2) + "Release";

    EnvelopeGraph graph (live.get(), "MOTION ENV 2", juce::Colour (154, 176, 218), Source::motionEnvelope2, attack.c_str(), decay.c_str(),
                         sustain.c_str(), release.c_str());
    graph.setBounds (0, 0, 542, 128);

    // The caller's buffers change after construction; the graph must not care.
    for (auto* s : { &attack, &decay, &sustain, &release })
        std::fill (s->begin(), s->end(), 'x');

    // The buffers were overwritten in place and keep their length, so a graph that had stored the
    // pointers would read a row of x here instead of the id.
    EXPECT_EQ (graph.getParameterId (Target::attackHandle), "modEnv2Attack");
    EXPECT_EQ (graph.getParameterId (Target::releaseHandle), "modEnv2Release");

    // A real drag shows that the copied id is also the one used for gestures and writes, not just
    // the one reported.
    ParameterWatcher watched (*live.tree().getParameter ("modEnv2Attack"));
    const auto g = graph.createGeometry();
    MouseDriver (graph).drag (g.peak, g.peak + juce::Point<float> (12.0f, 0.0f), 3);

    EXPECT_EQ (watched.gestureBegins, 1);
    EXPECT_EQ (watched.gestureEnds, 1);
    EXPECT_GT (watched.valueChanges, 0);
}

TEST (EnvelopeGraph, MissingIdsDrawTheirFallbacksAndCannotBeDragged)
{
    LiveProcessor live;
    EnvelopeGraph graph (live.get(), "NONE", juce::Colour (200, 200, 200), Source::amp, "noAttack", "noDecay", "noSustain", "noRelease");
    graph.setBounds (0, 0, 542, 128);

    const auto g = graph.createGeometry();
    // Each stage has its own fallback value, passed through the same law as a real parameter, so
    // the graph still has a complete shape.
    EXPECT_FLOAT_EQ (g.attackSeconds, envgraph::attackSeconds (0.25f));
    EXPECT_FLOAT_EQ (g.decaySeconds, envgraph::decaySeconds (0.6f));
    EXPECT_FLOAT_EQ (g.sustainLevel, envgraph::sustainLevel (0.7f));
    EXPECT_FLOAT_EQ (g.releaseSeconds, envgraph::releaseSeconds (0.42f));

    MouseDriver mouse (graph);
    mouse.press (g.peak);
    // Hit testing works from the layout, so the handle is found and highlighted, but without a
    // parameter there is nothing to open a gesture on.
    EXPECT_FALSE (graph.isDragging());
    EXPECT_EQ (graph.getDragTarget(), Target::noTarget);
    EXPECT_EQ (graph.getHoverTarget(), Target::attackHandle);
    mouse.dragTo (g.peak + juce::Point<float> (30.0f, 0.0f));
    mouse.release();
    EXPECT_FALSE (graph.isDragging());

    // The cursor tells the user what a press would take.
    graph.mouseMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), g.sustainEnd, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       &graph, &graph, juce::Time::getCurrentTime(), g.sustainEnd, juce::Time::getCurrentTime(), 0, false));
    // The end of the plateau is the sustain handle, which moves vertically and so shows the
    // up-down cursor.
    EXPECT_EQ (graph.getHoverTarget(), Target::sustainHandle);
    EXPECT_EQ (graph.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::UpDownResizeCursor));
}

TEST (EnvelopeGraph, DestroyedMidDragEndsTheGesture)
{
    LiveProcessor live;
    // Declared outside the inner block, so it is still listening when the graph is destroyed.
    ParameterWatcher sustain (*live.tree().getParameter ("sustain"));

    {
        EnvelopeGraph graph (live.get(), "MASTER AMP", juce::Colour (220, 226, 240), Source::amp, "attack", "decay", "sustain", "release");
        graph.setBounds (0, 0, 542, 128);
        const auto g = graph.createGeometry();
        MouseDriver mouse (graph);
        mouse.press (g.sustainEnd);
        mouse.dragTo (g.sustainEnd - juce::Point<float> (0.0f, 10.0f));
        // The gesture is still open here and release() is not called, so the end counted below can
        // come only from leaving the scope.
        ASSERT_TRUE (sustain.inGesture());
    }

    EXPECT_EQ (sustain.gestureBegins, 1);
    // Without this end a host would go on treating the parameter as held by the user.
    EXPECT_EQ (sustain.gestureEnds, 1);
}

//==============================================================================
TEST (EnvelopeGraph, LiveMarkersPerVoiceWithTheirOwnHues)
{
    VoiceTelemetryFrame frame;
    const int stages[] = { 1, 2, 3, 4 };

    // The four voices are in attack, decay, sustain and release, one each. Entry 0 of the arrays
    // is the amplitude envelope and entry 4 the filter envelope; the three between are left at
    // stage 0.
    for (int k = 0; k < 4; ++k)
    {
        auto& v = frame.voices[(size_t) k];
        v.active = true;
        v.note = 48 + 4 * k;
        v.stage = { stages[k], 0, 0, 0, stages[k] };
        v.progress = { 0.5f, 0.0f, 0.0f, 0.0f, 0.25f };
        v.level = { 0.8f, 0.0f, 0.0f, 0.0f, 0.4f };
    }

    const auto amp = envgraph::collectMarkers (Source::amp, frame);
    // The checks below index all four markers, so the test stops here if any is missing.
    ASSERT_EQ (amp.count, 4);
    EXPECT_FALSE (amp.motion);

    // Each pair is compared once. By the formula below, note 52 in entry 1 has the hue 0.364 +
    // 0.618034 + 0.08 = 1.062, which wraps to 0.062.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_GT (std::abs (amp.markers[(size_t) i].colour.getHue() - amp.markers[(size_t) j].colour.getHue()), 0.05f);

    // Hue from the note and the voice's place: note 52 in entry 1.
    EXPECT_TRUE (colourNear (amp.markers[1].colour,
                             juce::Colour::fromHSV (std::fmod (52 * 0.007f + 0.618034f + 0.08f, 1.0f), 0.48f, 1.0f, 1.0f), 1));

    // A disabled envelope reports stage 0 and shows nothing; the filter envelope reads its own entry.
    EXPECT_EQ (envgraph::collectMarkers (Source::gesture, frame).count, 0);
    EXPECT_EQ (envgraph::collectMarkers (Source::filterEnvelope, frame).markers[0].level, 0.4f);
    // Motion envelopes are not part of a voice frame, so such a source finds nothing in it.
    EXPECT_EQ (envgraph::collectMarkers (Source::motionEnvelope1, frame).count, 0);

    // Positions: along the stage by progress, at the unshaped level.
    const auto g = geometryOf (542, 128, { 0.3f, 0.4f, 0.6f, 0.5f, 1.0f });
    // The curve is at 1.0 to tell the two levels apart: unshaped, 0.8 lies at 91.5 - 76 * 0.8 =
    // 30.7, while the shaped level would lie near 19.6.
    const auto y = g.bottomY + (g.topY - g.bottomY) * 0.8f;
    // Stage numbers 1 to 4 pick the span between two neighbouring boundaries, and a progress of
    // 0.5 puts the marker at its middle.
    EXPECT_EQ (*envgraph::markerPosition (amp.markers[0], false, g), juce::Point<float> (g.startX + 0.5f * (g.attackX - g.startX), y));
    EXPECT_EQ (*envgraph::markerPosition (amp.markers[1], false, g), juce::Point<float> (g.attackX + 0.5f * (g.decayX - g.attackX), y));
    EXPECT_EQ (*envgraph::markerPosition (amp.markers[2], false, g), juce::Point<float> (g.decayX + 0.5f * (g.sustainEndX - g.decayX), y));
    EXPECT_EQ (*envgraph::markerPosition (amp.markers[3], false, g),
               juce::Point<float> (g.sustainEndX + 0.5f * (g.endX - g.sustainEndX), y));
    // Stage 0 means the envelope is idle, so there is no span to place a marker on and the result
    // is empty.
    EXPECT_FALSE (envgraph::markerPosition ({ 0, 0.5f, 0.5f, {} }, false, g).has_value());
}

TEST (EnvelopeGraph, AMotionEnvelopeShowsAtMostOneMarker)
{
    MotionTelemetryFrame frame;
    // Sources 1 to 3 read entries 0 to 2: the first is in sustain, the second idle, the third in
    // attack.
    frame.stage = { 3, 0, 1, 0 };
    frame.level = { 0.6f, 0.0f, 0.2f, 0.0f };
    frame.progress = { 0.5f, 0.0f, 0.3f, 0.0f };

    const auto first = envgraph::collectMarkers (Source::motionEnvelope1, frame);
    ASSERT_EQ (first.count, 1);
    // The flag travels with the markers because their placement in the sustain stage depends on
    // it.
    EXPECT_TRUE (first.motion);
    EXPECT_EQ (envgraph::collectMarkers (Source::motionEnvelope2, frame).count, 0);
    EXPECT_EQ (envgraph::collectMarkers (Source::motionEnvelope3, frame).count, 1);
    EXPECT_EQ (envgraph::collectMarkers (Source::amp, frame).count, 0);

    // In sustain it sits at 0.52 of the plateau.
    const auto g = geometryOf (542, 128);
    // The progress of 0.5 is passed over in this stage; a voice marker with the same numbers would
    // sit at 0.5 of the plateau.
    EXPECT_FLOAT_EQ (envgraph::markerPosition (first.markers[0], true, g)->x, g.decayX + 0.52f * (g.sustainEndX - g.decayX));
}

TEST (EnvelopeGraph, FollowsTheSoundingVoices)
{
    AmpGraph fixture;
    auto& graph = fixture.graph;
    // Staggered notes, so each voice's marker stands apart.
    for (const auto note : { 48, 55, 60, 64 })
        fixture.live.playChord ({ note }, 10);

    graph.setLiveTelemetry (halvane::editor::readVoiceTelemetry (fixture.live.get()));
    EXPECT_EQ (graph.getLiveMarkers().count, 4);

    // The markers are drawn: bright voice colours where the plot was dark, in the attack stage.
    const auto image = renderOnBackground (graph, juce::Colour (8, 10, 16), 2.0f);
    savePicture (image, "envelope-graph-live");
    const auto g = graph.createGeometry();
    const auto marker = *envgraph::markerPosition (graph.getLiveMarkers().markers[0], false, g);
    // The picture is rendered at twice the size, so component coordinates are doubled to find the
    // pixel.
    const auto pixel = image.getPixelAt (juce::roundToInt (marker.x * 2.0f), juce::roundToInt (marker.y * 2.0f));
    EXPECT_GT (pixel.getBrightness(), 0.8f);
    // The graph's own colour has a saturation of just 20 / 240, about 0.08, so this limit tells a
    // voice marker from the envelope line.
    EXPECT_GT (pixel.getSaturation(), 0.2f);

    // A motion frame means nothing to a voice envelope's graph.
    graph.setLiveTelemetry (MotionTelemetryFrame {});
    // The frame of the other kind must be ignored, not taken as silence, so the four markers stay.
    EXPECT_EQ (graph.getLiveMarkers().count, 4);

    // Nothing sounding: no markers.
    fixture.live->triggerPanic();
    // Blocks are rendered after the panic, before the telemetry is read again, so the frame
    // describes the voices as they are afterwards.
    fixture.live.renderBlocks (2);
    graph.setLiveTelemetry (halvane::editor::readVoiceTelemetry (fixture.live.get()));
    EXPECT_EQ (graph.getLiveMarkers().count, 0);
}

TEST (EnvelopeGraph, RepaintsOnlyWhenWhatItDrawsChanges)
{
    AmpGraph fixture;
    auto& graph = fixture.graph;
    RepaintCounter repaints (graph);

    VoiceTelemetryFrame sounding;
    auto& voice = sounding.voices[0];
    voice.active = true;
    voice.note = 60;
    voice.stage = { 3, 0, 0, 0, 3 };
    voice.progress = { 0.5f, 0.0f, 0.0f, 0.0f, 0.5f };
    voice.level = { 0.6f, 0.0f, 0.0f, 0.0f, 0.6f };

    // One level differs between the frames, by 0.02, which is about 1.5 px of the 76 px plot. Even
    // so small a move has to be repainted.
    auto moved = sounding;
    moved.voices[0].level[0] = 0.58f;

    // A change of what the envelope looks like repaints the graph whole; markers that come, go or move
    // repaint only the squares around where they were and are.
    enum class Repaint
    {
        nothing,
        whole,
        markers
    };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        Repaint repaint;
        // The number of separate repaint calls expected from one tick.
        int areas;
    };

    // The steps build on each other and must run in this order: a repeat counts as unchanged only
    // against the step before it. A marker that appears has just a new square, one that vanishes
    // just an old one, and one that moves has both, hence 1, 1 and 2 areas.
    const Step steps[] = {
        { "first tick", [] {}, Repaint::whole, 1 },
        { "nothing changed", [] {}, Repaint::nothing, 0 },
        { "host writes the decay", [&] { fixture.live.setParameter ("decay", 0.7f); }, Repaint::whole, 1 },
        { "host writes the same decay", [&] { fixture.live.setParameter ("decay", 0.7f); }, Repaint::nothing, 0 },
        { "host writes the curve", [&] { fixture.live.setParameter ("envAmpCurve", 0.2f); }, Repaint::whole, 1 },
        { "a voice appears", [&] { graph.setLiveTelemetry (sounding); }, Repaint::markers, 1 },
        { "the same frame again", [&] { graph.setLiveTelemetry (sounding); }, Repaint::nothing, 0 },
        { "its level moves", [&] { graph.setLiveTelemetry (moved); }, Repaint::markers, 2 },
        { "a motion frame", [&] { graph.setLiveTelemetry (MotionTelemetryFrame {}); }, Repaint::nothing, 0 },
        { "silence", [&] { graph.setLiveTelemetry (VoiceTelemetryFrame {}); }, Repaint::markers, 1 },
        { "silence again", [&] { graph.setLiveTelemetry (VoiceTelemetryFrame {}); }, Repaint::nothing, 0 },
    };

    for (const auto& step : steps)
    {
        step.change();
        // The counter is cleared after the change and before the tick, so just what
        // repaintIfChanged() asks for is counted.
        repaints.reset();
        graph.repaintIfChanged();
        EXPECT_EQ (repaints.count(), step.areas) << step.what;

        for (const auto& area : repaints.repaintedAreas())
        {
            // Steps that expect no repaint have no areas and do not reach these checks.
            if (step.repaint == Repaint::whole)
                EXPECT_EQ (area, graph.getLocalBounds()) << step.what;
            else
                EXPECT_TRUE (area.getWidth() <= 30 && area.getHeight() <= 30 && graph.getLocalBounds().contains (area))
                    << step.what << ": " << area.toString();
        }
    }

    // The squares cover the marker where it was and where it is.
    graph.setLiveTelemetry (sounding);
    // The steps ended in silence, so this tick first establishes the marker at its old place.
    // Clearing the counter afterwards leaves just the move to be recorded.
    graph.repaintIfChanged();
    repaints.reset();
    graph.setLiveTelemetry (moved);
    graph.repaintIfChanged();
    const auto geometry = graph.createGeometry();

    for (const auto* frame : { &sounding, &moved })
    {
        // The steps left the curve at 0.2, but markers sit at the unshaped level, so the frame's
        // level is used directly.
        const auto y = geometry.bottomY + (geometry.topY - geometry.bottomY) * frame->voices[0].level[0];
        const auto x = geometry.decayX + 0.5f * (geometry.sustainEndX - geometry.decayX);
        // Each marker needs the 20 px square around it covered. The check is made on all repainted
        // areas joined together, as the old and new squares overlap almost entirely.
        EXPECT_TRUE (repaints.repaintedArea().containsRectangle (
            juce::Rectangle<float> (x - 10.0f, y - 10.0f, 20.0f, 20.0f).getSmallestIntegerContainer()))
            << x << ", " << y;
    }
}
