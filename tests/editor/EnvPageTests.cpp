// The Env and Motion Env pages: modules, graphs and knobs where the layout puts them, bindings and
// double-click values, the 24 Hz timers (idle while hidden, rings repainted only past the threshold,
// markers fed from one frame), the Motion Env switches after their titles and the dimming by switch and
// performance mode, and host gestures closed when a page goes mid-drag.

#include "editor/pages/EnvelopePage.h"
#include "editor/pages/EnvelopeModuleLayout.h"
#include "editor/pages/MotionEnvelopePage.h"
#include "editor/support/EditorHarness.h"

#include <algorithm>

using namespace halvane::test::editor;
using halvane::editor::EnvelopePage;
using halvane::editor::MotionEnvelopePage;
using halvane::editor::PageKnob;
namespace envgraph = halvane::editor::envgraph;

namespace
{
// The same size the tests use for their windows, so the layout is equal with and without a
// display.
const juce::Rectangle<int> pageBounds { 0, 0, 1180, 720 };

struct Module
{
    juce::Rectangle<int> area, graph;
    // The top left corner of the module's first knob; the other five follow from it in
    // expectModuleLayout.
    int knobX0, knobY;
};

// Modules run left to right, then down. The right column is the left one moved by 578 px and the
// lower row the upper one moved by 348 px, for graphs and knobs too: 28 + 578 = 606 and 193 + 348
// = 541. Each graph starts 12 px in and 41 px down from its module's corner.
const Module expectedModules[4] = {
    { { 18, 18, 566, 336 }, { 30, 59, 542, 128 }, 28, 193 },
    { { 596, 18, 566, 336 }, { 608, 59, 542, 128 }, 606, 193 },
    { { 18, 366, 566, 336 }, { 30, 407, 542, 128 }, 28, 541 },
    { { 596, 366, 566, 336 }, { 608, 407, 542, 128 }, 606, 541 },
};

// A template because both pages offer the same accessors and must keep the same layout. The page
// needs its bounds set to pageBounds before the call.
template <typename Page>
void expectModuleLayout (Page& page)
{
    for (int m = 0; m < 4; ++m)
    {
        const auto& e = expectedModules[m];
        EXPECT_EQ (page.getModuleArea (m), e.area) << m;
        EXPECT_EQ (page.getGraph (m).getBounds(), e.graph) << m;

        // Knobs are numbered through the page, six to a module. They are 87 px wide at a step of
        // 91, which leaves 4 px between them: the last one in module 0 starts at 28 + 5 * 91 = 483
        // and ends at 570, inside the module's right edge at 584.
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ (page.getKnob (6 * m + k).getBounds(), juce::Rectangle<int> (e.knobX0 + 91 * k, e.knobY, 87, 151)) << m << " " << k;
    }
}

double doubleClickedValue (PageKnob& knob, juce::AudioProcessorParameter& parameter)
{
    // Starts from 0.8, which is neither of the expected results 0 and 0.5, so a double-click that
    // does nothing can't pass. The returned value is normalised, not in the parameter's own unit.
    parameter.setValueNotifyingHost (0.8f);
    MouseDriver (knob.getSlider()).doubleClick (knob.getSlider().getLocalBounds().getCentre().toFloat());
    return parameter.getValue();
}

// Which of the six knobs of a module double-click back to the middle.
bool returnsToMiddle (int knobInModule) { return knobInModule == 4; }
} // namespace

//==============================================================================
TEST (EnvPage, ModulesGraphsAndKnobsAtTheirPlaces)
{
    // Declared before the page so that it is destroyed after it. The other tests keep this order
    // too.
    LiveProcessor live;
    EnvelopePage page (live.get());
    page.setBounds (pageBounds);
    expectModuleLayout (page);

    const char* const titles[] = { "MASTER AMP", "GESTURE EXCITATION", "ENSEMBLE BODY", "SPECTRAL SHAPE" };
    const envgraph::Source sources[] = { envgraph::Source::amp, envgraph::Source::gesture, envgraph::Source::body,
                                         envgraph::Source::spectral };

    for (int m = 0; m < 4; ++m)
    {
        // Title and source are checked by index, so swapping two graphs in the page fails even
        // though the rectangles still match.
        EXPECT_EQ (page.getGraph (m).getTitle(), titles[m]);
        EXPECT_EQ (page.getGraph (m).getSource(), sources[m]);
    }

    EXPECT_EQ (page.getGraph (1).getParameterId (envgraph::DragTarget::sustainHandle), "envGestureSustain");
    EXPECT_EQ (page.getGraph (0).getParameterId (envgraph::DragTarget::attackHandle), "attack");
    EXPECT_EQ (page.getGraph (1).getAccent(), juce::Colour (164, 82, 104));

    // Every knob is bound, compact, and shows its parameter's value in its own format.
    EXPECT_EQ (page.getNumSliderAttachments(), 24);
    // Knob 15 is 6 * 2 + 3, the fourth knob of the third module. Setting the parameter to its
    // normalised maximum must reach that knob through its attachment and show as 9.00 s.
    live.setParameter ("envBodyRelease", 1.0f);
    EXPECT_EQ (page.getKnob (15).getValueText(), "9.00 s");
    EXPECT_EQ (page.getKnob (10).getTitle(), "Amount");
    EXPECT_EQ (page.getKnob (4).getTitle(), "Curve");

    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE (page.getKnob (i).isCompactLayout()) << i;
}

TEST (EnvPage, DoubleClickReturnsCurveAndAmountsToTheMiddleAndTheRestToZero)
{
    LiveProcessor live;
    EnvelopePage page (live.get());
    page.setBounds (pageBounds);

    for (int i = 0; i < 24; ++i)
    {
        // The id comes from the page's own table, so the parameter moved and the knob clicked
        // share one index. A wrong pairing would leave the parameter at 0.8.
        const auto id = EnvelopePage::getKnobParameterId (i);
        auto* parameter = live.tree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        EXPECT_NEAR (doubleClickedValue (page.getKnob (i), *parameter), returnsToMiddle (i % 6) ? 0.5 : 0.0, 0.0006) << id;
    }
}

TEST (EnvPage, TimerIdlesWhileHiddenAndFeedsTheGraphsWhenShown)
{
    HALVANE_REQUIRE_DISPLAY();
    LiveProcessor live;
    EnvelopePage page (live.get());
    page.setBounds (pageBounds);
    // Played before the page is on screen, so there are markers a hidden tick could have picked
    // up. Without sounding voices the zero count below would prove nothing.
    live.playChord ({ 48, 55, 60, 64 }, 8);
    page.setVisible (true);
    page.stopTimer(); // only the ticks fired here

    // The page's counter also hears its children's repaints.
    RepaintCounter graphRepaints (page.getGraph (0));
    // Two counters are needed: this one gives the areas in page coordinates, the other tells how
    // often graph 0 itself was repainted.
    RepaintCounter pageRepaints (page);

    // Hidden (not on screen): no telemetry read, no repaint.
    fireTimer (page, 3);
    EXPECT_EQ (pageRepaints.count(), 0);
    EXPECT_EQ (graphRepaints.count(), 0);
    EXPECT_EQ (page.getGraph (0).getLiveMarkers().count, 0);

    {
        // Lives only for this block. When it ends the page is off screen again, which the last
        // part of the test depends on.
        ScopedDesktopWindow window (page, { 0, 0, 1180, 720 });
        pumpMessages();
        // Drops the repaints caused by showing the page, so the next counts belong to the one tick
        // fired.
        pageRepaints.reset();
        graphRepaints.reset();

        fireTimer (page);
        EXPECT_EQ (page.getGraph (0).getLiveMarkers().count, 4);
        EXPECT_EQ (graphRepaints.count(), 1);

        // The first tick shown repaints the four graphs and nothing else: the panels are static.
        const std::vector<juce::Rectangle<int>> graphs { page.getGraph (0).getBounds(), page.getGraph (1).getBounds(),
                                                         page.getGraph (2).getBounds(), page.getGraph (3).getBounds() };
        // Compares the list as it stands: one whole repaint per graph, in the order 0 to 3.
        // Merged, repeated or reordered repaints fail.
        EXPECT_EQ (pageRepaints.repaintedAreas(), graphs);

        // While the chord sounds on, the amp graph's markers move: only around them is repainted, the
        // still graphs are left alone.
        pageRepaints.reset();
        live.renderBlocks (4);
        fireTimer (page);
        // This counter was not reset and still holds the 1 from the first tick, so more than 1
        // means at least one new repaint.
        EXPECT_GT (graphRepaints.count(), 1);

        for (const auto& area : pageRepaints.repaintedAreas())
        {
            EXPECT_TRUE (std::any_of (graphs.begin(), graphs.end(), [&area] (auto g) { return g.contains (area); })) << area.toString();
            // Limits the area to 900 square pixels, not each side: a 10 x 80 strip would pass, a
            // whole 542 x 128 graph would not.
            EXPECT_LE (area.getWidth() * area.getHeight(), 30 * 30) << area.toString();
        }
    }

    // Hidden again: the next ticks change nothing.
    pageRepaints.reset();
    graphRepaints.reset();
    // Changes the state of the voices while the page is hidden, so a tick that still read the
    // processor would have something new to show.
    live->triggerPanic();
    EXPECT_EQ (pageRepaints.count(), 0);
    EXPECT_FALSE (page.isShowing());
    fireTimer (page, 2);
    EXPECT_EQ (pageRepaints.count(), 0);
    // The four markers are the ones from the last tick on screen. They stay because hidden ticks
    // return before feeding the graphs.
    EXPECT_EQ (page.getGraph (0).getLiveMarkers().count, 4);
}

TEST (EnvPage, RingsRepaintOnlyWhenTheAmountMovesPastTheThreshold)
{
    HALVANE_REQUIRE_DISPLAY();
    LiveProcessor live;
    EnvelopePage page (live.get());
    ScopedDesktopWindow window (page, { 0, 0, 1180, 720 });
    pumpMessages();

    // Nothing modulates the page's parameters, so the processor reports 0 for each.
    auto& attack = page.getKnob (0);
    auto& decay = page.getKnob (1);
    // Two steps are needed. Set straight from 0, an amount of 0.0004 would be too small a move to
    // be stored; going by way of 0.001 makes the move 0.0006, which is enough.
    attack.setModulationAmount (0.001f);
    attack.setModulationAmount (0.0004f); // stored: it moved by 0.0006
    decay.setModulationAmount (0.0009f);
    ASSERT_FLOAT_EQ (attack.getModulationAmount(), 0.0004f);
    ASSERT_FLOAT_EQ (decay.getModulationAmount(), 0.0009f);

    // The counters start after the amounts are set, so they hear only the tick. It brings 0 to
    // both knobs: attack would move by 0.0004 and keeps its value, decay moves by 0.0009 and is
    // repainted. The threshold thus lies between 0.0004 and 0.0006.
    RepaintCounter attackRepaints (attack);
    RepaintCounter decayRepaints (decay);
    fireTimer (page);

    EXPECT_EQ (attackRepaints.count(), 0);
    EXPECT_FLOAT_EQ (attack.getModulationAmount(), 0.0004f);
    EXPECT_EQ (decayRepaints.count(), 1);
    EXPECT_FLOAT_EQ (decay.getModulationAmount(), 0.0f);

    // A real route: LFO 1 on the amplitude attack moves that ring and no other.
    live.setParameter ("lfo1Enabled", 1.0f);
    live.setParameter ("lfo1Depth", 1.0f);
    live.setParameter ("matrix1Enabled", 1.0f);
    // setParameter takes normalised values, so the source and target numbers go through each
    // parameter's own range first. Passing 137 directly would be far outside 0 to 1.
    live.setParameter ("matrix1Source", live.tree().getParameter ("matrix1Source")->convertTo0to1 (1.0f));
    live.setParameter ("matrix1Target", live.tree().getParameter ("matrix1Target")->convertTo0to1 (137.0f));
    live.setParameter ("matrix1Amount", 1.0f);
    live.playChord ({ 60 }, 30);
    fireTimer (page);

    // Keeps the next check from passing with 0 on both sides when the route carries nothing.
    EXPECT_NE (live->getModulationLedAmountForParameter ("attack"), 0.0f);
    EXPECT_FLOAT_EQ (attack.getModulationAmount(), live->getModulationLedAmountForParameter ("attack"));
    EXPECT_EQ (decay.getModulationAmount(), 0.0f);
}

TEST (EnvPage, TheAmpCurveReshapesAllFourGraphs)
{
    LiveProcessor live;
    EnvelopePage page (live.get());
    page.setBounds (pageBounds);
    // Fixes the starting point at the middle, so the move to 1 below is a real change whatever the
    // default is.
    live.setParameter ("envAmpCurve", 0.5f);

    float before[4];

    for (int m = 0; m < 4; ++m)
        before[m] = page.getGraph (m).createGeometry().sustainY;

    live.setParameter ("envAmpCurve", 1.0f);

    for (int m = 0; m < 4; ++m)
    {
        EXPECT_FLOAT_EQ (page.getGraph (m).createGeometry().curve, 1.0f) << m;
        // Y grows downwards, so a smaller value means the sustain level is drawn higher than it
        // was at curve 0.5.
        EXPECT_LT (page.getGraph (m).createGeometry().sustainY, before[m]) << m;
    }
}

TEST (EnvPage, ClosingMidDragEndsTheGestures)
{
    LiveProcessor live;
    // The watchers stand outside the inner block and outlive the page, so they can still count the
    // gesture ends sent while it is destroyed.
    ParameterWatcher release (*live.tree().getParameter ("release"));
    ParameterWatcher sustain (*live.tree().getParameter ("envBodySustain"));

    {
        EnvelopePage page (live.get());
        page.setBounds (pageBounds);

        // A knob drag and a graph drag, both cut short.
        MouseDriver knob (page.getKnob (3).getSlider());
        knob.press ({ 40.0f, 40.0f });
        knob.dragTo ({ 40.0f, 20.0f });

        auto& graph = page.getGraph (2);
        MouseDriver graphMouse (graph);
        // The press point comes from the graph's current geometry, so it lands on the handle
        // wherever the sustain level puts it.
        graphMouse.press (graph.createGeometry().sustainEnd);
        graphMouse.dragTo (graph.createGeometry().sustainEnd + juce::Point<float> (0.0f, 20.0f));

        // Both gestures must be open at this point. Otherwise equal counts after the block could
        // simply mean that no drag had started.
        ASSERT_TRUE (release.inGesture());
        ASSERT_TRUE (sustain.inGesture());
    }

    EXPECT_EQ (release.gestureBegins, release.gestureEnds);
    EXPECT_EQ (sustain.gestureBegins, 1);
    EXPECT_EQ (sustain.gestureEnds, 1);
}

//==============================================================================
TEST (MotionEnvPage, ModulesGraphsKnobsAndSwitchesAtTheirPlaces)
{
    LiveProcessor live;
    MotionEnvelopePage page (live.get());
    page.setBounds (pageBounds);
    expectModuleLayout (page);

    EXPECT_EQ (page.getNumSliderAttachments(), 24);
    EXPECT_EQ (page.getNumButtonAttachments(), 4);

    for (int n = 0; n < 4; ++n)
    {
        const auto title = "MOTION ENV " + juce::String (n + 1);
        const auto area = page.getModuleArea (n);
        // Measured rather than written down, because text width depends on the font. The switch
        // starts 22 px plus this width from the module's left edge: at a width of 90 in module 0
        // it would stand at 18 + 22 + 90 = 130.
        const auto titleWidth = juce::roundToInt (MotionEnvelopePage::measureTitle (title));
        // Guards the placement check: a measurement of 0 would otherwise go into the expected and
        // the actual position alike and still match.
        EXPECT_GT (titleWidth, 50);
        EXPECT_EQ (page.getEnableToggle (n).getBounds(), juce::Rectangle<int> (area.getX() + 22 + titleWidth, area.getY() + 3, 72, 19))
            << n;
        EXPECT_EQ (page.getEnableToggle (n).getButtonText(), "ON / OFF");
        EXPECT_EQ (page.getEnableToggle (n).getComponentID(), "filter-header-toggle");
        EXPECT_TRUE (page.getEnableToggle (n).getClickingTogglesState());

        auto& graph = page.getGraph (n);
        EXPECT_EQ (graph.getTitle(), title);
        // The four motion envelopes take consecutive source values from 6 to 9, so inserting a
        // source before them in the enum breaks this mapping.
        EXPECT_EQ ((int) graph.getSource(), 6 + n);
        EXPECT_EQ (graph.getParameterId (envgraph::DragTarget::decayHandle), "modEnv" + juce::String (n + 1) + "Decay");
    }

    // The ids are built at run time: every knob reaches its own envelope's parameter.
    const char* const suffixes[] = { "Attack", "Decay", "Sustain", "Release", "Curve", "Velocity" };

    // For i = 15, 15 / 6 + 1 gives envelope 3 and 15 % 6 gives "Release", so the id is
    // modEnv3Release, the parameter the next step sets to its maximum.
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ (page.getKnobParameterId (i), "modEnv" + juce::String (i / 6 + 1) + suffixes[i % 6]) << i;

    live.setParameter ("modEnv3Release", 1.0f);
    EXPECT_EQ (page.getKnob (15).getValueText(), "9.00 s");
    // Set on and then off, so the switch is seen to follow in both directions and its initial
    // state doesn't matter.
    live.setParameter ("modEnv4Enabled", 1.0f);
    EXPECT_TRUE (page.getEnableToggle (3).getToggleState());
    live.setParameter ("modEnv4Enabled", 0.0f);
    EXPECT_FALSE (page.getEnableToggle (3).getToggleState());
}

TEST (MotionEnvPage, DoubleClickReturnsCurvesToTheMiddleAndTheRestToZero)
{
    LiveProcessor live;
    MotionEnvelopePage page (live.get());
    page.setBounds (pageBounds);

    for (int i = 0; i < 24; ++i)
    {
        auto* parameter = live.tree().getParameter (page.getKnobParameterId (i));
        ASSERT_NE (parameter, nullptr) << i;
        EXPECT_NEAR (doubleClickedValue (page.getKnob (i), *parameter), returnsToMiddle (i % 6) ? 0.5 : 0.0, 0.0006) << i;
    }
}

TEST (MotionEnvPage, DimmingFollowsTheSwitchesAndThePerformanceMode)
{
    HALVANE_REQUIRE_DISPLAY();
    LiveProcessor live;
    MotionEnvelopePage page (live.get());
    ScopedDesktopWindow window (page, { 0, 0, 1180, 720 });
    pumpMessages();

    // full tells which envelopes keep full strength: the switch must be on and the performance
    // mode must let the envelope through.
    struct Case
    {
        int mode;
        bool on[4];
        bool full[4];
    };

    // Modes 0 and 1 follow the switches alone. Mode 2 leaves only envelope 1, and only while it is
    // on; mode 3 dims all four even with every switch on.
    const Case cases[] = {
        { 0, { true, true, true, true }, { true, true, true, true } },
        { 1, { true, false, true, false }, { true, false, true, false } },
        { 2, { true, true, true, true }, { true, false, false, false } },
        { 2, { false, true, true, true }, { false, false, false, false } },
        { 3, { true, true, true, true }, { false, false, false, false } },
    };

    for (const auto& c : cases)
    {
        live.setParameter ("performanceMode", live.tree().getParameter ("performanceMode")->convertTo0to1 ((float) c.mode));

        for (int n = 0; n < 4; ++n)
            live.setParameter ("modEnv" + juce::String (n + 1) + "Enabled", c.on[n] ? 1.0f : 0.0f);

        // The dimming is worked out in the tick, so the alphas are read only after it, and the
        // page has to be on screen or the tick does nothing.
        fireTimer (page);

        for (int n = 0; n < 4; ++n)
        {
            const auto alpha = c.full[n] ? 1.0f : MotionEnvelopePage::dimmedAlpha;
            // Components keep their alpha in 8 bits, so a value read back may be off by up to one
            // step of 1/255.
            EXPECT_NEAR (page.getGraph (n).getAlpha(), alpha, 1.0f / 255.0f) << "mode " << c.mode << " envelope " << n + 1;

            for (int k = 0; k < 6; ++k)
                EXPECT_NEAR (page.getKnob (6 * n + k).getAlpha(), alpha, 1.0f / 255.0f) << "mode " << c.mode << " knob " << 6 * n + k;

            // The switch itself is not dimmed in any of the cases, including those where its
            // envelope is off.
            EXPECT_FLOAT_EQ (page.getEnableToggle (n).getAlpha(), 1.0f);
        }
    }

    // A dimmed graph still takes a drag.
    auto& graph = page.getGraph (3);
    // The last case left mode 3 set, so envelope 4 is dimmed here although its switch is on. The
    // drag must still open and close one gesture and move the value.
    ParameterWatcher attack (*live.tree().getParameter ("modEnv4Attack"));
    MouseDriver (graph).drag (graph.createGeometry().peak, graph.createGeometry().peak + juce::Point<float> (10.0f, 0.0f), 2);
    EXPECT_EQ (attack.gestureEnds, 1);
    EXPECT_GT (attack.valueChanges, 0);
}

TEST (MotionEnvPage, EachCurveShapesOnlyItsOwnGraph)
{
    LiveProcessor live;
    MotionEnvelopePage page (live.get());
    page.setBounds (pageBounds);

    for (int n = 1; n <= 4; ++n)
        live.setParameter ("modEnv" + juce::String (n) + "Curve", 0.5f);

    // Only envelope 2 leaves the common 0.5, so graph 1 alone may change. This is the opposite of
    // the Env page, where the amp curve shapes all four graphs.
    live.setParameter ("modEnv2Curve", 0.0f);

    for (int n = 0; n < 4; ++n)
        EXPECT_FLOAT_EQ (page.getGraph (n).createGeometry().curve, n == 1 ? 0.0f : 0.5f) << n;
}

TEST (MotionEnvPage, TimerIdlesWhileHiddenAndShowsTheCarryingVoice)
{
    HALVANE_REQUIRE_DISPLAY();
    LiveProcessor live;
    MotionEnvelopePage page (live.get());
    page.setBounds (pageBounds);
    live.setParameter ("modEnv1Enabled", 1.0f);
    live.setParameter ("modEnv2Enabled", 0.0f);
    live.playChord ({ 48, 60 }, 8);
    page.stopTimer(); // only the ticks fired here

    // Hidden: the dimming is not even worked out.
    page.getGraph (1).setAlpha (0.9f);
    fireTimer (page);
    EXPECT_NEAR (page.getGraph (1).getAlpha(), 0.9f, 1.0f / 255.0f);
    EXPECT_EQ (page.getGraph (0).getLiveMarkers().count, 0);

    ScopedDesktopWindow window (page, { 0, 0, 1180, 720 });
    page.stopTimer(); // shown, the page started its timer again
    pumpMessages();
    fireTimer (page);
    // Two notes sound but there is one marker: a motion envelope graph shows a single voice, where
    // the Env page's amp graph shows one for each.
    EXPECT_EQ (page.getGraph (0).getLiveMarkers().count, 1);
    EXPECT_EQ (page.getGraph (1).getLiveMarkers().count, 0); // switched off: no voice carries it
    EXPECT_NEAR (page.getGraph (1).getAlpha(), MotionEnvelopePage::dimmedAlpha, 1.0f / 255.0f);

    // Once the dimming has settled, a tick repaints only around the marker that moves.
    RepaintCounter repaints (page);
    // Moves the envelope on between the two ticks. Without it the marker could stay where it is
    // and the count below could be 0.
    live.renderBlocks (4);
    fireTimer (page);
    ASSERT_GT (repaints.count(), 0);

    for (const auto& area : repaints.repaintedAreas())
    {
        EXPECT_TRUE (page.getGraph (0).getBounds().contains (area)) << area.toString();
        EXPECT_LE (area.getWidth() * area.getHeight(), 30 * 30) << area.toString();
    }
}

TEST (MotionEnvPage, ALongerTitleLeavesLessRoomForTheSubtitle)
{
    LiveProcessor live;
    MotionEnvelopePage page (live.get());
    const juce::Rectangle<int> area { 0, 0, 566, 336 };
    // The right end of the header band, stopping at 554, which is 12 px inside the module's edge.
    // A bright pixel here belongs to the subtitle when the title is short.
    const juce::Rectangle<int> subtitleEnd { 400, 4, 154, 18 };

    // Paints one module straight into an image, with neither window nor page bounds. Both variants
    // differ only in the subtitle, so any difference between two pictures of the same title comes
    // from it.
    const auto paintModule = [&] (const juce::String& title, bool withSubtitle)
    {
        const juce::String subtitle (withSubtitle ? "fast articulation and rhythmic contour" : "");
        return renderWith (566, 336, juce::Colours::black, 1.0f,
                           [&] (juce::Graphics& g) { page.drawModule (g, area, title, subtitle, juce::Colour (172, 76, 104)); });
    };

    const auto shortTitle = paintModule ("MOTION ENV 1", true);
    EXPECT_GT (countBrightPixels (shortTitle, subtitleEnd, 0.25f), 20);
    EXPECT_FALSE (imagesIdentical (shortTitle, paintModule ("MOTION ENV 1", false)));

    // A title that fills the header leaves the subtitle no room at all.
    const juce::String longTitle ("MOTION ENVELOPE WITH A VERY LONG TITLE THAT FILLS THE WHOLE HEADER BAND AND MORE");
    // 542 is the module width less 12 px on each side. The title must be wider than 452 px,
    // leaving under 90, or the comparison below would not reach the case it is about.
    ASSERT_GT (MotionEnvelopePage::measureTitle (longTitle), 542.0f - 90.0f);
    EXPECT_TRUE (imagesIdentical (paintModule (longTitle, true), paintModule (longTitle, false)));
}

TEST (MotionEnvPage, ClosingMidDragEndsTheGestures)
{
    LiveProcessor live;
    ParameterWatcher curve (*live.tree().getParameter ("modEnv3Curve"));
    ParameterWatcher release (*live.tree().getParameter ("modEnv1Release"));

    {
        MotionEnvelopePage page (live.get());
        page.setBounds (pageBounds);

        // Knob 16 is 6 * 2 + 4, the curve of envelope 3. The graph drag below is on envelope 1, so
        // the two open gestures belong to different parameters and modules.
        MouseDriver knob (page.getKnob (16).getSlider());
        knob.press ({ 40.0f, 40.0f });
        knob.dragTo ({ 40.0f, 10.0f });

        auto& graph = page.getGraph (0);
        MouseDriver graphMouse (graph);
        graphMouse.press (graph.createGeometry().releaseEnd);
        // Drags to the left, which shortens the release, and stops without letting go.
        graphMouse.dragTo (graph.createGeometry().releaseEnd - juce::Point<float> (30.0f, 0.0f));

        ASSERT_TRUE (curve.inGesture());
        ASSERT_TRUE (release.inGesture());
    }

    // For the knob only the balance of begins and ends counts; the graph's drag must have made
    // exactly one of each.
    EXPECT_EQ (curve.gestureBegins, curve.gestureEnds);
    EXPECT_EQ (release.gestureBegins, 1);
    EXPECT_EQ (release.gestureEnds, 1);
}
