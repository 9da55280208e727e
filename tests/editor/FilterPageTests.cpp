// The Filter page: controls, displays and captions where the layout puts them, bindings and double-click
// values, the 30 Hz timer (motion phase, repaints of the display areas only, idle while hidden), the
// response-display drags with a host's view of gestures and writes, and gestures closed on teardown.

#include "editor/pages/FilterPage.h"
#include "editor/look/Fonts.h"
#include "editor/support/EditorFixture.h"

#include <algorithm>
#include <cmath>

using namespace halvane::test::editor;
using halvane::editor::FilterPage;

namespace
{
const juce::Rectangle<int> pageBounds { 0, 0, 1180, 720 };

// Asks the parameter itself for the conversion, so the caller can write a choice's index; the id
// must exist in the tree, as the pointer is used unchecked.
float normalisedChoice (LiveProcessor& live, const char* id, int index)
{
    return live.tree().getParameter (id)->convertTo0to1 ((float) index);
}

// Every value change of the watched parameters, in order, as a host hears them.
class WriteLog final : private juce::AudioProcessorParameter::Listener
{
public:
    // Registers with each parameter for as long as the log lives. The parameters must therefore
    // outlive it, which the tests get by declaring the processor before the log.
    explicit WriteLog (std::initializer_list<juce::AudioProcessorParameter*> watchedParameters) : parameters (watchedParameters)
    {
        for (auto* p : parameters)
            p->addListener (this);
    }

    ~WriteLog() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    // One list for all the watched parameters: it shows the order of writes between two of them,
    // which a separate count for each could not.
    std::vector<std::pair<int, float>> writes; // parameter index, normalised value

private:
    void parameterValueChanged (int index, float value) override { writes.push_back ({ index, value }); }
    void parameterGestureChanged (int, bool) override {}

    std::vector<juce::AudioProcessorParameter*> parameters;
};

// The page on screen, so its timer works.
struct ShownPage
{
    // The members are built in the order declared and destroyed in reverse, so the window lets go
    // of the page before the page goes, and the page goes before its processor. Pumping messages
    // here handles what showing the window has queued before a test starts to look.
    ShownPage() : page (live.get()), window (page, pageBounds) { pumpMessages(); }

    LiveProcessor live;
    FilterPage page;
    ScopedDesktopWindow window;
};

// The page repaints its displays with a margin of 4 around them, so expected repaint areas are
// compared with this and not with the bare display bounds.
juce::Rectangle<int> grown (juce::Rectangle<int> r) { return r.expanded (4); }
} // namespace

//==============================================================================
TEST (FilterPage, ControlsDisplaysAndPanelsAtTheirPlaces)
{
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);

    EXPECT_EQ (page.getFilterOneArea(), juce::Rectangle<int> (18, 18, 566, 336));
    EXPECT_EQ (page.getFilterTwoArea(), juce::Rectangle<int> (596, 18, 566, 336));
    EXPECT_EQ (page.getFilterEnvelopeArea(), juce::Rectangle<int> (18, 366, 566, 336));
    EXPECT_EQ (page.getCharacterArea(), juce::Rectangle<int> (596, 366, 566, 336));
    EXPECT_EQ (page.getFilterOneResponseArea(), juce::Rectangle<int> (30, 114, 542, 91));
    EXPECT_EQ (page.getFilterTwoResponseArea(), juce::Rectangle<int> (608, 114, 542, 91));
    EXPECT_EQ (page.getCharacterDisplayArea(), juce::Rectangle<int> (608, 459, 542, 91));
    EXPECT_EQ (page.getEnvelopeGraph().getBounds(), juce::Rectangle<int> (32, 413, 538, 117));

    const int comboX[] = { 30, 213, 396, 608, 791, 974 };

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (page.getComboBox (i).getBounds(), juce::Rectangle<int> (comboX[i], 79, 175, 27)) << i;

    EXPECT_EQ (page.getComboBox (6).getBounds(), juce::Rectangle<int> (774, 427, 210, 27));

    const int knobX0[] = { 30, 608, 30, 608 };
    const int knobY[] = { 246, 246, 594, 594 };

    for (int i = 0; i < 24; ++i)
    {
        // Four rows of six, one row per module: i / 6 picks the module and i % 6 the column. Knob
        // 8 is in the second module's third column, at 608 + 180 = 788 across and 246 down.
        EXPECT_EQ (page.getKnob (i).getBounds(), juce::Rectangle<int> (knobX0[i / 6] + 90 * (i % 6), knobY[i / 6], 87, 96)) << i;
        EXPECT_TRUE (page.getKnob (i).isCompactLayout()) << i;
    }

    const char* const titles[] = { "FILTER ONE", "FILTER TWO", "FILTER ENVELOPE" };
    const juce::Rectangle<int> modules[] = { page.getFilterOneArea(), page.getFilterTwoArea(), page.getFilterEnvelopeArea() };
    const char* const texts[] = { "ON / OFF", "ON / OFF", "ENV" };

    for (int i = 0; i < 3; ++i)
    {
        const auto titleWidth = juce::roundToInt (halvane::editor::textWidth (halvane::editor::makeFont (11.6f), titles[i]));
        // The switch follows the title's measured width, 20 + width from the panel's left, so the
        // expected place is worked out with the same font size instead of being written down as a
        // number.
        EXPECT_EQ (page.getSwitch (i).getBounds(),
                   juce::Rectangle<int> (modules[i].getX() + 20 + titleWidth, modules[i].getY() + 4, 72, 18))
            << i;
        EXPECT_EQ (page.getSwitch (i).getButtonText(), texts[i]);
        EXPECT_EQ (page.getSwitch (i).getComponentID(), "filter-header-toggle");
    }

    // The response area plus the plot's inset: 30 + 14 = 44 across and 114 + 18 = 132 down. These
    // are the bounds that the drag tests aim at.
    EXPECT_EQ (page.getFilterResponseGraphBounds (0), juce::Rectangle<float> (44.0f, 132.0f, 514.0f, 55.0f));
    EXPECT_EQ (page.getFilterResponseGraphBounds (1), juce::Rectangle<float> (622.0f, 132.0f, 514.0f, 55.0f));
    // An index that names no filter is answered with the first filter's bounds.
    EXPECT_EQ (page.getFilterResponseGraphBounds (7), page.getFilterResponseGraphBounds (0));
}

TEST (FilterPage, EveryControlIsBoundWithItsItemsAndDoubleClickValue)
{
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);

    EXPECT_EQ (page.getNumSliderAttachments(), 24);
    EXPECT_EQ (page.getNumComboAttachments(), 7);
    EXPECT_EQ (page.getNumButtonAttachments(), 3);

    const juce::StringArray items[] = {
        { "Silk", "Ladder", "Ripple" },   { "Low Pass", "Band Pass", "High Pass", "Notch" }, { "12 dB", "24 dB" },
        { "Silk", "Ladder", "Ripple" },   { "Low Pass", "Band Pass", "High Pass", "Notch" }, { "12 dB", "24 dB" },
        { "Serial", "Parallel", "Split" }
    };

    for (int i = 0; i < 7; ++i)
    {
        // An assertion that ends the test, as the loop below would otherwise ask for items that
        // are not there.
        ASSERT_EQ (page.getComboBox (i).getNumItems(), items[i].size()) << i;

        for (int k = 0; k < items[i].size(); ++k)
        {
            EXPECT_EQ (page.getComboBox (i).getItemText (k), items[i][k]);
            // Ids start at 1, because JUCE keeps 0 for no selection; id k + 1 belongs to choice k.
            EXPECT_EQ (page.getComboBox (i).getItemId (k), k + 1);
        }
    }

    // Choices and switches follow their parameters.
    live.setParameter ("filter2Mode", normalisedChoice (live, "filter2Mode", 3));
    // Box 4 is the second filter's mode: three boxes per filter, then box 6 for the routing.
    EXPECT_EQ (page.getComboBox (4).getText(), "Notch");
    live.setParameter ("filterRouting", normalisedChoice (live, "filterRouting", 2));
    EXPECT_EQ (page.getComboBox (6).getText(), "Split");
    live.setParameter ("filterEnvEnabled", 0.0f);
    EXPECT_FALSE (page.getSwitch (2).getToggleState());
    live.setParameter ("filterEnvEnabled", 1.0f);
    EXPECT_TRUE (page.getSwitch (2).getToggleState());

    for (int i = 0; i < 24; ++i)
    {
        const auto id = FilterPage::getKnobParameterId (i);
        auto* parameter = live.tree().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // Moves the value away first: 0.8 is none of the double-click values, so a control that
        // ignores the double click cannot pass.
        parameter->setValueNotifyingHost (0.8f);
        MouseDriver (page.getKnob (i).getSlider()).doubleClick ({ 43.0f, 40.0f });

        // The amounts return to 0.34, where the envelope depth is zero, and the two controls with
        // a centre to 0.5. The rest go to 0.
        const auto expected = (id == "filter1EnvAmount" || id == "filter2EnvAmount")   ? 0.34
                              : (id == "filterEnvCurve" || id == "filterFormantShift") ? 0.5
                                                                                       : 0.0;
        EXPECT_NEAR (parameter->getValue(), expected, 0.0006) << id;
    }

    EXPECT_EQ (page.getParameterValue ("noSuchParameter", 0.3f), 0.3f);
    live.setParameter ("filterStereo", 0.25f);
    EXPECT_FLOAT_EQ (page.getParameterValue ("filterStereo", 0.9f), 0.25f);
}

//==============================================================================
TEST (FilterPage, MotionPhaseFollowsTheGateTheMotionKnobAndTheOutput)
{
    HALVANE_REQUIRE_DISPLAY();

    struct Case
    {
        const char* what;
        int mode;
        bool filter1, filter2, envelope;
        float motion;
        bool advances;
        float scale;
    };

    const Case cases[] = {
        { "full, filter 1", 0, true, false, false, 0.8f, true, 1.0f },
        { "optimal, filter 2 alone", 1, false, true, false, 0.8f, true, 1.0f },
        { "CPU saver, filter 2 alone", 2, false, true, false, 0.8f, false, 0.0f },
        { "CPU saver, the envelope alone", 2, false, false, true, 0.8f, true, 0.42f },
        { "ultra saver, filter 1", 3, true, false, false, 0.8f, true, 0.12f },
        { "ultra saver, filter 2 and the envelope", 3, false, true, true, 0.8f, false, 0.0f },
        { "motion at 0", 0, true, true, true, 0.0f, false, 0.0f },
        { "everything off", 0, false, false, false, 0.8f, false, 0.0f },
    };

    ShownPage shown;
    auto& live = shown.live;
    auto& page = shown.page;
    // Something has to sound before the first case, since the phase step is multiplied by the
    // output activity.
    live.playChord ({ 48, 60 }, 30);

    for (const auto& c : cases)
    {
        live.setParameter ("performanceMode", normalisedChoice (live, "performanceMode", c.mode));
        live.setParameter ("filter1Enabled", c.filter1 ? 1.0f : 0.0f);
        live.setParameter ("filter2Enabled", c.filter2 ? 1.0f : 0.0f);
        live.setParameter ("filterEnvEnabled", c.envelope ? 1.0f : 0.0f);
        live.setParameter ("filterMotion", c.motion);
        // Lets the processor run once with the new settings, so the activity read below belongs to
        // them.
        live.renderBlocks (1);

        const auto before = page.getMotionPhase();
        // Knob 23 is the last one, the motion knob. Its value is multiplied by the mode's scale
        // before the limit: 0.8 * 0.42 = 0.336 in the CPU saver case.
        const auto m = juce::jlimit (0.0f, 1.0f, (float) page.getKnob (23).getSlider().getValue() * c.scale);
        const auto a = live->getGuiOutputActivity();
        // Needed above all for the cases that stand still: with no activity the phase would not
        // move in them either way, and they would prove nothing about the gate.
        ASSERT_GT (a, 0.0f) << c.what;
        fireTimer (page);

        if (c.advances)
            EXPECT_NEAR (page.getMotionPhase(), before + m * a * (0.7f * m + 0.1f) / 30.0f, 1.0e-6f) << c.what;
        else
            EXPECT_EQ (page.getMotionPhase(), before) << c.what;
    }
}

TEST (FilterPage, MotionPhaseStandsStillInSilenceAndStaysBelowOne)
{
    HALVANE_REQUIRE_DISPLAY();
    ShownPage shown;
    auto& page = shown.page;
    shown.live.setParameter ("filter1Enabled", 1.0f);
    shown.live.setParameter ("filterMotion", 1.0f);
    shown.live.setParameter ("performanceMode", normalisedChoice (shown.live, "performanceMode", 0));
    // Nothing has been played yet. The gate is open and motion is at 1, so silence alone has to
    // hold the phase.
    ASSERT_EQ (shown.live->getGuiOutputActivity(), 0.0f);

    fireTimer (page, 5);
    EXPECT_EQ (page.getMotionPhase(), 0.0f);

    // Loud and fast for a long while: the phase wraps and stays in [0, 1).
    shown.live.setParameter ("attack", 0.0f);
    shown.live.setParameter ("output", 1.0f);
    shown.live.playChord ({ 36, 48, 55, 60, 64 }, 20, 127);
    // With motion at 1 a tick adds activity * 0.8 / 30. At an activity of 0.5 that is 0.0133, and
    // the phase wraps after some 75 of the 100 ticks.
    ASSERT_GT (shown.live->getGuiOutputActivity(), 0.3f);
    float previous = page.getMotionPhase();
    int wraps = 0;

    for (int i = 0; i < 100; ++i)
    {
        fireTimer (page);
        const auto phase = page.getMotionPhase();
        ASSERT_GE (phase, 0.0f);
        ASSERT_LT (phase, 1.0f);
        // The phase never runs backwards by itself, so a smaller value than before means that it
        // has passed 1.
        wraps += phase < previous ? 1 : 0;
        previous = phase;
    }

    EXPECT_GE (wraps, 1);
}

TEST (FilterPage, TimerRepaintsOnlyTheDisplaysAndIdlesWhileHidden)
{
    HALVANE_REQUIRE_DISPLAY();
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);
    // Visible, but in no window, so the page is not showing: visibility alone must not make the
    // timer repaint.
    page.setVisible (true);
    live.playChord ({ 48, 55, 60 }, 20);
    page.stopTimer(); // only the ticks fired here

    RepaintCounter repaints (page);
    fireTimer (page, 3);
    EXPECT_EQ (repaints.count(), 0);

    ScopedDesktopWindow window (page, pageBounds);
    pumpMessages();
    // Forgets the repaints that showing the window has caused, so the next list holds one tick's
    // areas.
    repaints.reset();
    fireTimer (page);

    // Compared as a list, so the order counts as well: the envelope graph first, then the two
    // responses, then the character display. An extra or doubled repaint fails too.
    const std::vector<juce::Rectangle<int>> expected { page.getEnvelopeGraph().getBounds(), grown (page.getFilterOneResponseArea()),
                                                       grown (page.getFilterTwoResponseArea()), grown (page.getCharacterDisplayArea()) };
    EXPECT_EQ (repaints.repaintedAreas(), expected);
    EXPECT_EQ (page.getEnvelopeGraph().getLiveMarkers().count, 3);

    // Nothing rendered since: the envelope graph and the response displays would draw the same pixels
    // and keep them; only the character display moves on with the motion phase.
    repaints.reset();
    fireTimer (page);
    EXPECT_EQ (repaints.repaintedAreas(), std::vector<juce::Rectangle<int>> { grown (page.getCharacterDisplayArea()) });

    // A choice repaints the whole page; the switches only their modules (the envelope's also both displays).
    page.stopTimer();
    repaints.reset();
    // Sent synchronously, so the page has reacted by the time the next line looks at the repaints.
    // Id 2 is the second item, Band Pass.
    page.getComboBox (1).setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE (std::count (repaints.repaintedAreas().begin(), repaints.repaintedAreas().end(), page.getLocalBounds()) >= 1);

    // What a click repaints, however its button's own repaints interleave: all of it inside the listed
    // areas, each listed area among it.
    const auto expectRepaintsWithin = [&repaints] (const std::vector<juce::Rectangle<int>>& listed)
    {
        const auto& areas = repaints.repaintedAreas();

        for (const auto& area : areas)
            EXPECT_TRUE (std::any_of (listed.begin(), listed.end(), [&area] (auto r) { return r.contains (area); })) << area.toString();

        for (const auto& r : listed)
            EXPECT_NE (std::find (areas.begin(), areas.end(), r), areas.end()) << r.toString();
    };

    repaints.reset();
    page.getSwitch (1).triggerClick();
    // triggerClick only posts the click; it is carried out when the messages are pumped, so
    // without this line the list would still be empty.
    pumpMessages();
    expectRepaintsWithin ({ page.getFilterTwoArea() });

    repaints.reset();
    page.getSwitch (2).triggerClick();
    pumpMessages();
    expectRepaintsWithin (
        { page.getFilterEnvelopeArea(), grown (page.getFilterOneResponseArea()), grown (page.getFilterTwoResponseArea()) });
}

//==============================================================================
TEST (FilterPage, APressAndDragWritesCutoffThenResonanceInOneGestureEach)
{
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);
    page.setVisible (true);

    auto* cutoff = live.tree().getParameter ("filter2Cutoff");
    auto* resonance = live.tree().getParameter ("filter2Resonance");
    ParameterWatcher cutoffWatch (*cutoff), resonanceWatch (*resonance);
    // The first filter's cutoff is watched to show that a drag in the second display stays with
    // its own filter.
    ParameterWatcher otherCutoff (*live.tree().getParameter ("filter1Cutoff"));
    WriteLog log { cutoff, resonance };

    const auto plot = page.getFilterResponseGraphBounds (1);
    MouseDriver mouse (page);
    // The press alone already writes: a quarter across the plot is cutoff 0.25, and half way up is
    // resonance 0.5.
    mouse.press ({ plot.getX() + 0.25f * plot.getWidth(), plot.getY() + 0.5f * plot.getHeight() });

    EXPECT_EQ (page.getDraggedFilterIndex(), 1);
    EXPECT_TRUE (page.isDraggingOverResponse());
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    // Exactly one write for each parameter, cutoff before resonance. The assertion also protects
    // the two index accesses that follow.
    ASSERT_EQ (log.writes.size(), 2u);
    EXPECT_EQ (log.writes[0].first, cutoff->getParameterIndex());
    EXPECT_EQ (log.writes[1].first, resonance->getParameterIndex());
    EXPECT_NEAR (cutoff->getValue(), 0.25f, 0.001f);
    EXPECT_NEAR (resonance->getValue(), 0.5f, 0.001f);

    // Out past the plot's top-right corner: the edges.
    mouse.dragTo ({ plot.getRight() + 80.0f, plot.getY() - 50.0f });
    // Positions outside the plot are pinned to its edges, so the drag carries on there instead of
    // stopping. Resonance grows upwards: above the top it is 1, below the bottom 0.
    EXPECT_FLOAT_EQ (cutoff->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (resonance->getValue(), 1.0f);
    mouse.dragTo ({ plot.getX() - 80.0f, plot.getBottom() + 50.0f });
    mouse.release();

    EXPECT_FLOAT_EQ (cutoff->getValue(), 0.0f);
    EXPECT_FLOAT_EQ (resonance->getValue(), 0.0f);
    // -1 stands for no drag. The pointer was let go outside the plot, so hovering has ended along
    // with it.
    EXPECT_EQ (page.getDraggedFilterIndex(), -1);
    EXPECT_FALSE (page.isDraggingOverResponse());
    EXPECT_FALSE (page.isHoveringOverResponse());

    for (const auto* w : { &cutoffWatch, &resonanceWatch })
    {
        // The press, both moves and the release share one gesture per parameter, so a host sees a
        // single edit. No value may be written before its gesture begins or after it ends.
        EXPECT_EQ (w->gestureBegins, 1);
        EXPECT_EQ (w->gestureEnds, 1);
        EXPECT_EQ (w->valueChangesOutsideGesture, 0);
    }

    EXPECT_EQ (otherCutoff.gestureBegins, 0);
    EXPECT_EQ (otherCutoff.valueChanges, 0);

    // The cutoff lands under the pointer: the knob shows the frequency of that point on the axis.
    MouseDriver (page).drag ({ plot.getX() + 0.5f * plot.getWidth(), plot.getCentreY() },
                             { plot.getX() + 0.5f * plot.getWidth(), plot.getCentreY() }, 1);
    EXPECT_EQ (page.getKnob (6).getValueText(), "1.20 kHz"); // 80 Hz * 225^0.5
}

TEST (FilterPage, OtherButtonsAndPressesOutsideThePlotsStartNothing)
{
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);
    ParameterWatcher cutoff (*live.tree().getParameter ("filter1Cutoff"));
    const auto plot = page.getFilterResponseGraphBounds (0);

    for (const auto button : { juce::ModifierKeys::rightButtonModifier, juce::ModifierKeys::middleButtonModifier })
    {
        MouseDriver mouse (page);
        mouse.useButton (button);
        mouse.drag (plot.getCentre(), plot.getCentre() + juce::Point<float> (30.0f, 0.0f), 3);
    }

    // Just outside the plot (the caption band above it, the bottom edge) and between the displays.
    for (const auto& p : { juce::Point<float> (plot.getCentreX(), plot.getY() - 1.0f),
                           juce::Point<float> (plot.getCentreX(), plot.getBottom()), juce::Point<float> (590.0f, 150.0f) })
    {
        // The first point moves from 131 to 136 down, past the plot's top at 132: a drag that
        // began outside must not take hold when it enters. The bottom edge itself is outside, as a
        // rectangle's contains leaves its right and bottom edges out.
        MouseDriver (page).drag (p, p + juce::Point<float> (20.0f, 5.0f), 2);
        EXPECT_EQ (page.getDraggedFilterIndex(), -1);
    }

    EXPECT_EQ (cutoff.gestureBegins, 0);
    EXPECT_EQ (cutoff.valueChanges, 0);
}

TEST (FilterPage, HoverSetsTheCrosshairAndRepaintsOnlyOnChange)
{
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);
    page.setVisible (true);
    RepaintCounter repaints (page);
    const auto plot = page.getFilterResponseGraphBounds (0);

    page.updateFilterResponseCursor (plot.getCentre());
    EXPECT_TRUE (page.isHoveringOverResponse());
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::CrosshairCursor));
    // One repaint for entering and one for leaving, none for moving about inside: the page
    // repaints when the hover state changes, not with each mouse move.
    EXPECT_EQ (repaints.count(), 1);

    page.updateFilterResponseCursor (plot.getCentre() + juce::Point<float> (10.0f, 0.0f));
    EXPECT_EQ (repaints.count(), 1);

    page.updateFilterResponseCursor ({ 5.0f, 5.0f });
    EXPECT_FALSE (page.isHoveringOverResponse());
    EXPECT_EQ (page.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    EXPECT_EQ (repaints.count(), 2);
}

TEST (FilterPage, ClosingMidDragEndsEveryGesture)
{
    LiveProcessor live;
    ParameterWatcher cutoff (*live.tree().getParameter ("filter1Cutoff"));
    ParameterWatcher resonance (*live.tree().getParameter ("filter1Resonance"));
    ParameterWatcher drive (*live.tree().getParameter ("filter2Drive"));
    // The watchers live outside the block below, so they still listen while the page is being
    // destroyed and can count the gesture ends sent from its teardown.
    ParameterWatcher attack (*live.tree().getParameter ("filterEnvAttack"));

    {
        FilterPage page (live.get());
        page.setBounds (pageBounds);

        MouseDriver response (page);
        response.press (page.getFilterResponseGraphBounds (0).getCentre());
        response.dragTo (page.getFilterResponseGraphBounds (0).getCentre() + juce::Point<float> (20.0f, 0.0f));

        // Knob 8 is the second filter's drive. Along with the plot drag and the graph's peak,
        // which moves the attack, it covers three different owners of a gesture.
        MouseDriver knob (page.getKnob (8).getSlider());
        knob.press ({ 43.0f, 40.0f });
        knob.dragTo ({ 43.0f, 10.0f });

        auto& graph = page.getEnvelopeGraph();
        MouseDriver graphMouse (graph);
        graphMouse.press (graph.createGeometry().peak);
        graphMouse.dragTo (graph.createGeometry().peak + juce::Point<float> (15.0f, 0.0f));

        for (const auto* w : { &cutoff, &resonance, &drive, &attack })
            ASSERT_TRUE (w->inGesture());
    }

    for (const auto* w : { &cutoff, &resonance, &drive, &attack })
        EXPECT_EQ (w->gestureBegins, w->gestureEnds);
}

TEST (FilterPage, ClosingTheEditorMidDragEndsTheGesturesOfEveryPage)
{
    OpenEditor open;
    // A reference into the open editor. Neither it nor the graph and mouse drivers taken from it
    // may be used once the editor is closed; the tree belongs to the processor, which stays.
    auto& e = open.editor();
    auto& tree = open.live.tree();
    ParameterWatcher cutoff (*tree.getParameter ("filter2Cutoff"));
    ParameterWatcher resonance (*tree.getParameter ("filter2Resonance"));
    ParameterWatcher sustain (*tree.getParameter ("envSpectralSustain"));
    ParameterWatcher velocity (*tree.getParameter ("modEnv2Velocity"));

    // Drags on three pages at once cannot happen with one mouse, but each is cut short the same way.
    const auto plot = e.filterPage.getFilterResponseGraphBounds (1);
    MouseDriver response (e.filterPage);
    response.press (plot.getCentre());
    response.dragTo (plot.getCentre() + juce::Point<float> (10.0f, -5.0f));

    auto& graph = e.envelopePage.getGraph (3);
    MouseDriver graphMouse (graph);
    // Takes hold of the handle at the end of the sustain; dragging it down by 15 moves the sustain
    // level, whose parameter is watched above.
    graphMouse.press (graph.createGeometry().sustainEnd);
    graphMouse.dragTo (graph.createGeometry().sustainEnd + juce::Point<float> (0.0f, 15.0f));

    MouseDriver knob (e.motionEnvelopePage.getKnob (11).getSlider());
    knob.press ({ 40.0f, 40.0f });
    knob.dragTo ({ 40.0f, 15.0f });

    for (const auto* w : { &cutoff, &resonance, &sustain, &velocity })
        ASSERT_TRUE (w->inGesture());

    open.close();

    for (const auto* w : { &cutoff, &resonance, &sustain, &velocity })
    {
        // Exactly one of each, which rules out a gesture closed twice, once by its control and
        // again by the editor, as well as one left open.
        EXPECT_EQ (w->gestureBegins, 1);
        EXPECT_EQ (w->gestureEnds, 1);
    }
}

TEST (FilterPage, TheDisplayShowsANewModelWhileHeldNotesKeepTheOld)
{
    LiveProcessor live;
    FilterPage page (live.get());
    page.setBounds (pageBounds);
    live.setParameter ("filter1Enabled", 1.0f);
    // Mode 0 overrides neither model nor slope; in the saver modes the caption would say 12 dB
    // whatever the slope parameter holds.
    live.setParameter ("performanceMode", normalisedChoice (live, "performanceMode", 0));
    live.setParameter ("filter1Model", normalisedChoice (live, "filter1Model", 0));
    live.setParameter ("filter1Slope", normalisedChoice (live, "filter1Slope", 0));
    live.playChord ({ 48, 60 }, 10);

    live.setParameter ("filter1Model", normalisedChoice (live, "filter1Model", 2));
    live.setParameter ("filter1Slope", normalisedChoice (live, "filter1Slope", 1));
    live.renderBlocks (2);

    // The caption follows the parameters and not the sounding voices: the chord began with Silk at
    // 12 dB, but the display already names the new choice.
    EXPECT_EQ (page.getFilterResponseModel (0).getCaption(), "RIPPLE  /  LP  /  24 dB");
}

TEST (FilterPage, ItsPaintGivesThePixelsOfItsPartsDrawnInTurn)
{
    // The page draws its backdrop, panels, display frames and captions as one kept picture, then the
    // displays' moving parts over it. Drawn directly, that must give the pixels of the parts drawn one
    // after another: backdrop, panels, both response displays, the character display, the captions.
    LiveProcessor live;
    live.setParameter ("filter1Enabled", 1.0f);
    live.setParameter ("filter2Enabled", 0.0f);
    live.setParameter ("filterMotion", 1.0f);
    live.setParameter ("filterAirDamping", 0.7f);
    live.playChord ({ 48, 55, 60 }, 20);

    FilterPage page (live.get());
    page.setBounds (pageBounds);
    // The ticks have to stop, and the refresh below then takes in the processor's state once: both
    // pictures must be drawn from the same phase and voice values to be comparable pixel by pixel.
    page.stopTimer();
    page.refreshFromProcessor();

    const auto inTurn = [&page] (juce::Graphics& g)
    {
        g.fillAll (juce::Colours::black.withAlpha (0.08f));
        page.drawModule (g, page.getFilterOneArea(), "FILTER ONE", "Primary contour and articulation", { 218, 224, 238 });
        page.drawModule (g, page.getFilterTwoArea(), "FILTER TWO", "Secondary colour and routing balance", { 162, 184, 220 });
        page.drawModule (g, page.getFilterEnvelopeArea(), "FILTER ENVELOPE", "Independent per-voice spectral ADSR", { 150, 72, 98 });
        page.drawModule (g, page.getCharacterArea(), "SPECTRAL CHARACTER", "Formant, damping, focus and stereo motion", { 178, 190, 220 });
        page.drawFilterResponse (g, page.getFilterOneResponseArea(), 0);
        page.drawFilterResponse (g, page.getFilterTwoResponseArea(), 1);
        page.drawCharacterDisplay (g, page.getCharacterDisplayArea());

        const char* captions[] = { "MODEL", "MODE", "SLOPE", "MODEL", "MODE", "SLOPE", "ROUTING" };

        // The captions must match the number of boxes and their order: three for each filter, then
        // the routing.
        for (int i = 0; i < FilterPage::numComboBoxes; ++i)
            page.drawComboLabel (g, page.getComboBox (i), captions[i]);
    };

    for (const auto scale : { 1.0f, 2.0f })
    {
        // Has to be a named object: the bypass lasts for its scope, here both renderings of one
        // scale, while an unnamed one would end at its own semicolon.
        const halvane::editor::StillLayer::ScopedBypass direct;
        const juce::Colour backdrop (8, 13, 24);
        const auto painted = renderWith (1180, 720, backdrop, scale, [&page] (juce::Graphics& g) { page.paint (g); });
        const auto parts = renderWith (1180, 720, backdrop, scale, inTurn);
        EXPECT_TRUE (imagesIdentical (painted, parts)) << scale << "x";
    }
}
