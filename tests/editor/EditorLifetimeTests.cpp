/*
 * Closes the plug-in editor at awkward moments and checks what the host saw: gesture counts, value
 * changes, preset name and saved state. Four functions build rows for knobs, selectors, switches
 * and drag areas, and teardownCases joins them. A row holds a function that finds its control in a
 * live editor and returns a Grip, which the first test presses before closing the editor. The
 * watchers in AllParameters have to exist before the press and outlive the editor, since results
 * are read after closing. Later tests cover menu choices, finished drags, reopening during
 * playback and window-system clicks.
 */
#include "editor/support/EditorFixture.h"

#include <map>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
using Page = Editor::HalvanePage;

// The kind decides what a press is expected to do: knob, envelopeGraph and responseDisplay open a
// gesture and are dragged, while comboBox and toggle must open none. A comboBox row also has its
// menu opened before the window closes.
enum class Kind
{
    knob,
    comboBox,
    toggle,
    envelopeGraph,
    responseDisplay
};

// What a case takes hold of: the component the mouse goes to, where, and the parameters that press writes.
struct Grip
{
    // Refers to a component inside the open editor, so it must not be used once that editor is
    // closed; the ids below are copies and stay valid.
    juce::Component& component;
    // In the component's own coordinates, as centreOf gives them.
    juce::Point<float> at;
    // Empty for the two preset bar selectors, which write no parameter directly, and two entries
    // long for the filter response display.
    std::vector<juce::String> parameterIds;
};

struct TeardownCase
{
    const char* name;
    Page page;
    Kind kind;
    // A function and not a ready Grip, because the rows are built once while the components exist
    // only after a case has opened its own editor.
    std::function<Grip (Editor&)> grip;
};

juce::Point<float> centreOf (const juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }

// The slider inside the knob takes the mouse, so both the component and the point come from it and
// not from the surrounding PageKnob.
Grip knob (halvane::editor::PageKnob& k, const juce::String& id) { return { k.getSlider(), centreOf (k.getSlider()), { id } }; }
Grip control (juce::Component& c, const juce::String& id) { return { c, centreOf (c), { id } }; }

Grip lastGenericKnob (Editor& e, Page page)
{
    // Stays null when the page has no slot, and the return dereferences it, so callers must pass a
    // page with generic knobs: Engine, Layers, Aura or Drift.
    const Editor::XParameterKnobSlot* last = nullptr;

    // There is no break on a match, so the last slot of the page wins.
    for (const auto& slot : e.xParameterKnobSlots)
        if (slot.page == page)
            last = &slot;

    return knob (*last->knob, last->parameterId);
}

// The attack handle at the envelope's peak.
Grip graphHandle (halvane::editor::EnvelopeGraph& graph)
{
    // One geometry serves both the press point and the hit test, so the id is that of the handle
    // the graph itself finds at that point.
    const auto geometry = graph.createGeometry();
    return { graph, geometry.peak, { graph.getParameterId (graph.findDragTarget (geometry.peak, geometry)) } };
}

Grip responsePlot (Editor& e)
{
    // The plot is an area of the filter page and not a component of its own, so the page is
    // gripped at the plot's centre. One press there has to open gestures on both cutoff and
    // resonance.
    return { e.filterPage, e.filterPage.getFilterResponseGraphBounds (0).getCentre(), { "filter1Cutoff", "filter1Resonance" } };
}

namespace lfo = halvane::editor::lfopage;
namespace fx = halvane::editor::fxpage;
namespace matrix = halvane::editor::matrixpage;
using FilterPage = Editor::FilterPage;
using EnvelopePage = Editor::EnvelopePage;
using MotionEnvelopePage = Editor::MotionEnvelopePage;

// The last control of each kind on its page, so a watch loop that stops short is caught.
constexpr int lastEnvKnob = EnvelopePage::numKnobs - 1, lastFilterKnob = FilterPage::numKnobs - 1, lastMotionKnob = lfo::numKnobs - 1,
              lastMotionEnvKnob = MotionEnvelopePage::numKnobs - 1, lastFxKnob = fx::numKnobs - 1, lastRoute = matrix::numRoutes;
// These are zero-based indexes: LFO index 2 goes with the parameter "lfo3Shape".
constexpr int lastLfo = 2, lastMotionSource = lfo::numSources - 1, lastFxModule = fx::numModules - 1;

// lastRoute is a one-based route number, as matrix::parameterId takes it, while getRoute takes a
// zero-based index. With 12 routes, row 11 would go with the parameters of route 12.
Editor::MatrixPage::MatrixRouteRow& lastRouteRow (Editor& e) { return e.matrixPage.getRoute (lastRoute - 1); }

// The table below is built from these groups, one row per kind of control on every page that has it.
std::vector<TeardownCase> knobRows()
{
    // The three main page rows press fixed points; the others press the centre of a slider.
    return {
        { "main orb", Editor::pageMain, Kind::knob,
          [] (Editor& e) {
              return Grip { e.halvaneOrb, { 225.0f, 100.0f }, { "halvane" } };
          } },
        { "main small knob", Editor::pageMain, Kind::knob,
          [] (Editor& e) {
              return Grip { e.toneKnob, { 40.0f, 55.0f }, { "tone" } };
          } },
        { "main output", Editor::pageMain, Kind::knob,
          [] (Editor& e) {
              return Grip { e.outputSlider, { 26.0f, 26.0f }, { "output" } };
          } },
        { "Engine knob", Editor::pageEngine, Kind::knob, [] (Editor& e) { return lastGenericKnob (e, Editor::pageEngine); } },
        { "Layers knob", Editor::pageLayers, Kind::knob, [] (Editor& e) { return lastGenericKnob (e, Editor::pageLayers); } },
        { "Aura knob", Editor::pageAura, Kind::knob, [] (Editor& e) { return lastGenericKnob (e, Editor::pageAura); } },
        { "Drift knob", Editor::pageDrift, Kind::knob, [] (Editor& e) { return lastGenericKnob (e, Editor::pageDrift); } },
        { "Env knob", Editor::pageEnv, Kind::knob,
          [] (Editor& e) { return knob (e.envelopePage.getKnob (lastEnvKnob), EnvelopePage::getKnobParameterId (lastEnvKnob)); } },
        { "Filter knob", Editor::pageFilter, Kind::knob,
          [] (Editor& e) { return knob (e.filterPage.getKnob (lastFilterKnob), FilterPage::getKnobParameterId (lastFilterKnob)); } },
        { "Motion knob", Editor::pageMotion, Kind::knob,
          [] (Editor& e) { return knob (e.lfoPage.getKnob (lastMotionKnob), lfo::knobParameterId (lastMotionKnob)); } },
        { "Motion Env knob", Editor::pageMotionEnv, Kind::knob,
          [] (Editor& e) {
              return knob (e.motionEnvelopePage.getKnob (lastMotionEnvKnob), e.motionEnvelopePage.getKnobParameterId (lastMotionEnvKnob));
          } },
        { "Fx knob", Editor::pageFx, Kind::knob,
          [] (Editor& e) { return knob (e.fxPage.getKnob (lastFxKnob), fx::knobParameterId (lastFxKnob)); } },
        { "Matrix amount knob", Editor::pageMatrix, Kind::knob,
          [] (Editor& e) { return knob (lastRouteRow (e).amountKnob, matrix::parameterId (lastRoute, "Amount")); } },
    };
}

std::vector<TeardownCase> selectorRows()
{
    // The selector choice test also runs over these rows and uses the first id of each, so an id
    // given here must be the parameter that the box sets.
    return {
        { "Filter selector", Editor::pageFilter, Kind::comboBox,
          [] (Editor& e) { return control (e.filterPage.getComboBox (FilterPage::numComboBoxes - 1), "filterRouting"); } },
        { "Motion shape selector", Editor::pageMotion, Kind::comboBox,
          [] (Editor& e) { return control (e.lfoPage.getShapeBox (lastLfo), "lfo3Shape"); } },
        { "Matrix source selector", Editor::pageMatrix, Kind::comboBox,
          [] (Editor& e) { return control (lastRouteRow (e).sourceBox, matrix::parameterId (lastRoute, "Source")); } },
        { "Matrix target selector", Editor::pageMatrix, Kind::comboBox,
          [] (Editor& e) { return control (lastRouteRow (e).targetBox, matrix::parameterId (lastRoute, "Target")); } },
        { "preset bar preset selector", Editor::pageMain, Kind::comboBox,
          [] (Editor& e) {
              // With no ids the checks by id are skipped, leaving the whole-processor gesture
              // check and the preset name to show that nothing was chosen.
              return Grip { e.presetBox, centreOf (e.presetBox), {} };
          } },
        { "preset bar category selector", Editor::pageMain, Kind::comboBox,
          [] (Editor& e) {
              return Grip { e.categoryBox, centreOf (e.categoryBox), {} };
          } },
    };
}

std::vector<TeardownCase> switchRows()
{
    // The Engine row takes the last entry of xParameterButtonSlots without looking at its page, so
    // that entry has to belong to Engine.
    return {
        { "main effect toggle", Editor::pageMain, Kind::toggle, [] (Editor& e) { return control (e.reverbToggle, "reverb"); } },
        { "Engine switch", Editor::pageEngine, Kind::toggle,
          [] (Editor& e) { return control (*e.xParameterButtonSlots.back().button, e.xParameterButtonSlots.back().parameterId); } },
        { "Filter switch", Editor::pageFilter, Kind::toggle,
          [] (Editor& e) { return control (e.filterPage.getSwitch (FilterPage::numSwitches - 1), "filterEnvEnabled"); } },
        { "Motion switch", Editor::pageMotion, Kind::toggle,
          [] (Editor& e) { return control (e.lfoPage.getToggle (lastMotionSource), "rnd2Enabled"); } },
        { "Motion Env switch", Editor::pageMotionEnv, Kind::toggle,
          [] (Editor& e)
          { return control (e.motionEnvelopePage.getEnableToggle (MotionEnvelopePage::numModules - 1), "modEnv4Enabled"); } },
        { "Fx switch", Editor::pageFx, Kind::toggle,
          [] (Editor& e) { return control (e.fxPage.getToggle (lastFxModule), fx::toggleParameterId (lastFxModule)); } },
        { "Matrix switch", Editor::pageMatrix, Kind::toggle,
          [] (Editor& e) { return control (lastRouteRow (e).routeToggle, matrix::parameterId (lastRoute, "Enabled")); } },
    };
}

std::vector<TeardownCase> dragAreaRows()
{
    // responsePlot already has the signature a row needs, so it is passed directly; the graph rows
    // need a lambda to pick their graph.
    return {
        { "Env graph", Editor::pageEnv, Kind::envelopeGraph,
          [] (Editor& e) { return graphHandle (e.envelopePage.getGraph (EnvelopePage::numModules - 1)); } },
        { "Filter envelope graph", Editor::pageFilter, Kind::envelopeGraph,
          [] (Editor& e) { return graphHandle (e.filterPage.getEnvelopeGraph()); } },
        { "Motion Env graph", Editor::pageMotionEnv, Kind::envelopeGraph,
          [] (Editor& e) { return graphHandle (e.motionEnvelopePage.getGraph (MotionEnvelopePage::numModules - 1)); } },
        { "Filter response display", Editor::pageFilter, Kind::responseDisplay, responsePlot },
    };
}

const std::vector<TeardownCase>& teardownCases()
{
    // Built on the first call and kept for the whole run, which is why a reference can be
    // returned.
    static const auto cases = []
    {
        std::vector<TeardownCase> all;

        // Elements of a braced list are const, so the rows are copied into the joined table and
        // not moved.
        for (auto group : { knobRows(), selectorRows(), switchRows(), dragAreaRows() })
            all.insert (all.end(), group.begin(), group.end());

        return all;
    }();

    return cases;
}

// A press opens a selector's menu on the next message; this opens it at once. Delivering messages instead
// could also run the menu's own timer, which closes it for want of keyboard focus, and a test process on a
// shared display may never have focus. Returns the menu, or null.
juce::Component* openMenuNow (juce::Component& selector)
{
    // For a component that is not a ComboBox the cast gives null, nothing is opened, and the
    // result is whatever happens to be modal already.
    if (auto* box = dynamic_cast<juce::ComboBox*> (&selector))
        box->showPopup();

    // JUCE runs an open popup menu as a modal component, so the current modal component is the
    // menu just shown.
    return juce::Component::getCurrentlyModalComponent();
}

// Every parameter of the processor, watched as a host does.
struct AllParameters
{
    explicit AllParameters (juce::AudioProcessor& processor)
    {
        // Parameters without an ID are passed over, as there would be no key for them.
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                watchers.emplace (withId->paramID, std::make_unique<ParameterWatcher> (*parameter));
    }

    // at() throws for an unknown id, so a mistyped id in a row fails the test instead of adding an
    // empty entry to the map.
    ParameterWatcher& operator[] (const juce::String& id) { return *watchers.at (id); }

    // Covers parameters that no row names, so a gesture begun on the wrong parameter shows up as
    // well.
    std::map<juce::String, std::unique_ptr<ParameterWatcher>> watchers;
};
} // namespace

// Closing the window with the mouse button held ends the host gesture the press began (a knob, an envelope
// handle, a response display) and begins none where the press began none (a switch, a selector whose menu
// is open): otherwise the host keeps the parameter "touched" and ignores its automation until the project
// is reloaded. A selector's open menu goes with the window and chooses nothing.
TEST (EditorLifetime, ClosingMidDragEndsEveryOpenGesture)
{
    for (const auto& c : teardownCases())
    {
        SCOPED_TRACE (c.name);
        // Closing uses up the editor, so each row opens its own. Being declared before the
        // watchers, it is also destroyed after them.
        OpenEditor open;
        auto& e = open.editor();
        e.switchToPage (c.page);
        // Created after the page switch and before the press, so that the counts cover just the
        // press, the drag and the closing.
        AllParameters parameters (open.processor());
        const auto presetBefore = open.processor().getCurrentPresetName();

        const auto grip = c.grip (e);
        const auto dragged = c.kind == Kind::knob || c.kind == Kind::envelopeGraph || c.kind == Kind::responseDisplay;
        MouseDriver mouse (grip.component);
        // No release follows anywhere in this test: the button is still down when the window
        // closes.
        mouse.press (grip.at);

        // Moves 12 to the right and 30 up, as y grows downwards. On the output slider this goes
        // from (26, 26) to (38, -4), past its top edge.
        if (dragged)
            mouse.dragTo (grip.at + juce::Point<float> (12.0f, -30.0f));

        // The selector's menu is open (on a display; without one its opening is still pending).
        if (c.kind == Kind::comboBox && displayAvailable())
        {
            EXPECT_NE (openMenuNow (grip.component), nullptr);
        }

        // Checked while the button is held: without an open gesture here, the balanced counts
        // after closing would prove nothing about ending one.
        for (const auto& id : grip.parameterIds)
            EXPECT_EQ (parameters[id].inGesture(), dragged) << id;

        open.close();
        // Delivers what the press left queued, such as a selector's pending menu, now that the
        // editor is gone.
        pumpMessages();
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
        // Returns true if there was a menu to dismiss, so false means that none was left open.
        EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus());

        for (const auto& id : grip.parameterIds)
        {
            // Press and movement together make one gesture, so a dragged parameter has exactly one
            // begin and not one for each mouse event.
            EXPECT_EQ (parameters[id].gestureBegins, dragged ? 1 : 0) << id;

            // Dragged rows are left out because their movement is free to change the value.
            if (! dragged)
            {
                EXPECT_EQ (parameters[id].valueChanges, 0) << id;
            }
        }

        // Goes through the whole map: a dragged parameter should show 1 begin and 1 end, an
        // untouched one 0 and 0.
        for (const auto& [id, watcher] : parameters.watchers)
        {
            EXPECT_EQ (watcher->gestureEnds, watcher->gestureBegins) << id;
            EXPECT_FALSE (watcher->inGesture()) << id;
        }

        EXPECT_EQ (open.processor().getCurrentPresetName(), presetBefore);
    }
}

// A choice made in a selector's menu before the window closes is one complete gesture.
TEST (EditorLifetime, ASelectorChoiceBeforeClosingIsOneCompleteGesture)
{
    HALVANE_REQUIRE_DISPLAY();

    for (const auto& c : selectorRows())
    {
        OpenEditor open;
        auto& e = open.editor();
        e.switchToPage (c.page);
        const auto grip = c.grip (e);

        if (grip.parameterIds.empty())
            continue; // a preset choice loads a preset: no gesture

        SCOPED_TRACE (c.name);
        auto& parameter = *open.live.tree().getParameter (grip.parameterIds.front());
        ParameterWatcher watcher (parameter);
        // Read before the menu opens, so that the later comparison shows that the choice reached
        // the parameter.
        const auto before = parameter.getValue();

        auto* menu = openMenuNow (grip.component);
        ASSERT_NE (menu, nullptr);
        // The keys go straight to the menu component, so no keyboard focus is needed: Down moves
        // to an entry and Return chooses it.
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The menu reports its choice through the message queue, so the parameter changes only
        // once messages have been delivered.
        pumpMessages();

        EXPECT_NE (parameter.getValue(), before);
        EXPECT_EQ (watcher.gestureBegins, 1);
        EXPECT_EQ (watcher.gestureEnds, 1);

        // Closing afterwards adds nothing.
        open.close();
        pumpMessages();
        EXPECT_EQ (watcher.gestureBegins, 1);
        EXPECT_EQ (watcher.gestureEnds, 1);
    }
}

TEST (EditorLifetime, AFinishedDragLeavesNothingToEnd)
{
    OpenEditor open;
    auto& e = open.editor();
    ParameterWatcher watcher (*open.live.tree().getParameter ("drift"));

    MouseDriver mouse (e.driftOrb);
    mouse.drag ({ 225.0f, 100.0f }, { 300.0f, 150.0f });
    // Has to be read before close(), since e refers to the editor. A count of 0 means closing has
    // nothing left to end, and the watcher must still show one end afterwards.
    EXPECT_EQ (e.gestureGuard.getNumOpenGestures(), 0);

    open.close();
    EXPECT_EQ (watcher.gestureBegins, 1);
    EXPECT_EQ (watcher.gestureEnds, 1);
}

TEST (EditorLifetime, OpenedAndClosedAgainAndAgainInAWindowWhileSoundPlays)
{
    HALVANE_REQUIRE_DISPLAY();

    LiveProcessor live;
    juce::MemoryBlock stateBefore;
    // Taken before the first editor exists, so anything that opening, resizing or closing writes
    // into the state shows in the final comparison.
    live->getStateInformation (stateBefore);

    for (int round = 0; round < 3; ++round)
    {
        // Played again in each round and released only after the loop, so notes are held while
        // editors come and go.
        live.playChord ({ 48, 55, 60 }, 4);
        std::unique_ptr<juce::AudioProcessorEditor> editor (live->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            // The inner scope takes the window away before the editor it holds is deleted.
            ScopedDesktopWindow window (*editor, { 30, 30, 1180, 772 });
            pumpMessages();
            EXPECT_TRUE (editor->isShowing());

            // Far too small and then far too large, so the size limits decide: 0.75 x 1180 = 885
            // at the bottom and 2 x 1180 = 2360 at the top.
            editor->setBoundsConstrained ({ 30, 30, 100, 100 });
            EXPECT_EQ (editor->getWidth(), 885);
            live.renderBlocks (2);
            pumpMessages();
            editor->setBoundsConstrained ({ 30, 30, 5000, 5000 });
            EXPECT_EQ (editor->getWidth(), 2360);
            live.renderBlocks (2);
            pumpMessages();
        }

        // JUCE expects the processor to be told before its editor is deleted. Otherwise it would
        // keep the old pointer, and createEditorIfNeeded would return that in the next round.
        live->editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages();
        EXPECT_EQ (live->getActiveEditor(), nullptr);
    }

    live.releaseAll();

    // Opening and closing the window changed nothing the host saves.
    juce::MemoryBlock stateAfter;
    live->getStateInformation (stateAfter);
    auto before = juce::AudioProcessor::getXmlFromBinary (stateBefore.getData(), (int) stateBefore.getSize());
    auto after = juce::AudioProcessor::getXmlFromBinary (stateAfter.getData(), (int) stateAfter.getSize());
    // getXmlFromBinary gives null for data that is not in its format, so this stops the test
    // before the pointers are used.
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);
    // Passing false makes the order of attributes count in the comparison too.
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
}

// Clicks through the window system land on the scaled controls: tabs under the full-window transform, the
// mode segments under the main-area one.
TEST (EditorLifetime, TabsAndSegmentsTakeRealClicksAtEveryScale)
{
    HALVANE_REQUIRE_DISPLAY();

    // 885 x 579 is 0.75 of 1180 x 772, while 1400 x 772 is wider than that proportion.
    for (const auto& [w, h] : { std::pair { 885, 579 }, { 1180, 772 }, { 1400, 772 } })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        OpenEditor open;
        auto& e = open.editor();
        ScopedDesktopWindow window (e, { 20, 20, w, h });
        pumpMessages();
        PeerMouse mouse (e);

        // getBoundsInParent includes the component's transform, so the centre is where the tab
        // appears in the editor at this scale.
        const auto fxTab = e.tabButtons[Editor::pageFx].getBoundsInParent().getCentre().toFloat();
        // Confirms that the tab is topmost at that point before clicking, so a covered tab is told
        // apart from a click that does not arrive.
        ASSERT_EQ (componentUnder (e, fxTab.toInt()), &e.tabButtons[Editor::pageFx]);
        mouse.click (fxTab);
        pumpMessages();
        EXPECT_EQ (e.currentPage, Editor::pageFx);

        const auto mainTab = e.tabButtons[Editor::pageMain].getBoundsInParent().getCentre().toFloat();
        mouse.click (mainTab);
        pumpMessages();
        EXPECT_EQ (e.currentPage, Editor::pageMain);

        const auto ultra = e.ultraSaverModeButton.getBoundsInParent().getCentre().toFloat();
        mouse.click (ultra);
        pumpMessages();
        // The raw value is not normalised, so 3 is the mode's own number and not a fraction
        // between 0 and 1.
        EXPECT_FLOAT_EQ (open.live.tree().getRawParameterValue ("performanceMode")->load(), 3.0f);
        open.live.setParameter ("performanceMode", 1.0f / 3.0f);
    }
}
