#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

// Closing the window in the middle of a drag ends the host gesture the drag began: otherwise the host
// keeps the parameter "touched" and ignores its automation until the project is reloaded.
TEST (EditorLifetime, ClosingMidDragEndsEveryOpenGesture)
{
    struct Case
    {
        const char* parameterId;
        std::function<juce::Component&(Editor&)> target;
        juce::Point<float> press;
    };

    const Case cases[] = {
        { "halvane", [] (Editor& e) -> juce::Component& { return e.halvaneOrb; }, { 225.0f, 100.0f } },
        { "tone", [] (Editor& e) -> juce::Component& { return e.toneKnob; }, { 40.0f, 55.0f } },
        { "output", [] (Editor& e) -> juce::Component& { return e.outputSlider; }, { 26.0f, 26.0f } },
        { "osc1Level", [] (Editor& e) -> juce::Component& { return e.xParameterKnobSlots[3].knob->getSlider(); }, { 20.0f, 20.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.parameterId);
        OpenEditor open;
        auto& e = open.editor();

        if (juce::String (c.parameterId) == "osc1Level")
            e.switchToPage (Editor::pageEngine);

        ParameterWatcher watcher (*open.live.tree().getParameter (c.parameterId));
        MouseDriver mouse (c.target (e));
        mouse.press (c.press);
        mouse.dragTo (c.press + juce::Point<float> (0.0f, -30.0f));
        ASSERT_TRUE (watcher.inGesture());
        EXPECT_EQ (e.gestureGuard.getNumOpenGestures(), 1);

        open.close();
        EXPECT_FALSE (watcher.inGesture());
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
    live->getStateInformation (stateBefore);

    for (int round = 0; round < 3; ++round)
    {
        live.playChord ({ 48, 55, 60 }, 4);
        std::unique_ptr<juce::AudioProcessorEditor> editor (live->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        {
            ScopedDesktopWindow window (*editor, { 30, 30, 1180, 772 });
            pumpMessages();
            EXPECT_TRUE (editor->isShowing());

            editor->setBoundsConstrained ({ 30, 30, 100, 100 });
            EXPECT_EQ (editor->getWidth(), 885);
            live.renderBlocks (2);
            pumpMessages();
            editor->setBoundsConstrained ({ 30, 30, 5000, 5000 });
            EXPECT_EQ (editor->getWidth(), 2360);
            live.renderBlocks (2);
            pumpMessages();
        }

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
    ASSERT_NE (before, nullptr);
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false));
}

// Clicks through the window system land on the scaled controls: tabs under the full-window transform, the
// mode segments under the main-area one.
TEST (EditorLifetime, TabsAndSegmentsTakeRealClicksAtEveryScale)
{
    HALVANE_REQUIRE_DISPLAY();

    for (const auto& [w, h] : { std::pair { 885, 579 }, { 1180, 772 }, { 1400, 772 } })
    {
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        OpenEditor open;
        auto& e = open.editor();
        ScopedDesktopWindow window (e, { 20, 20, w, h });
        pumpMessages();
        PeerMouse mouse (e);

        const auto fxTab = e.tabButtons[Editor::pageFx].getBoundsInParent().getCentre().toFloat();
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
        EXPECT_FLOAT_EQ (open.live.tree().getRawParameterValue ("performanceMode")->load(), 3.0f);
        open.live.setParameter ("performanceMode", 1.0f / 3.0f);
    }
}
