#include "editor/shell/EditorTimerMaths.h"
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace timer = halvane::editor::editortimer;

TEST (EditorTimer, ActivityPhaseStepsAndWraps)
{
    struct Case
    {
        float phase, activity, expected;
    };

    const Case cases[] = {
        { 0.0f, 0.5f, 1.0f / 60.0f },
        { 10.0f, -0.2f, 10.0f }, // negative activity: no step
        { 10.0f, 3.0f, 10.0f + 1.0f / 30.0f },
        { 10.0f, 0.0f, 10.0f },
        { 4096.5f - 1.0f / 60.0f, 0.5f, 0.5f }, // past 4096: modulo 256
        { 4095.9f, 0.0f, 4095.9f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (timer::advanceActivityPhase (c.phase, c.activity), c.expected, 1.0e-3f) << c.phase << " " << c.activity;

    // In the editor: the phase stands still in silence and moves while a chord sounds.
    OpenEditor open;
    auto& e = open.editor();
    fireTimer (e, 10);
    EXPECT_FLOAT_EQ (e.activityPhase, 0.0f);

    open.live.playChord();
    const auto activity = open.processor().getGuiOutputActivity();
    fireTimer (e);
    EXPECT_NEAR (e.activityPhase, activity / 30.0f, 1.0e-6f);
}

TEST (EditorTimer, MacroRingsOnTheMainPage)
{
    OpenEditor open;
    auto& e = open.editor();

    struct Expectation
    {
        Editor::SmallMacroKnob* knob;
        float withHalvane, withDrift;
    };

    const Expectation rings[] = {
        { &e.toneKnob, 0.0984f, 0.0f },     { &e.motionKnob, 0.0f, 0.1288f },   { &e.depthKnob, 0.0432f, 0.0476f },
        { &e.widthKnob, 0.0f, 0.1008f },    { &e.spaceKnob, 0.0504f, 0.0392f }, { &e.airKnob, 0.0456f, 0.0f },
        { &e.warmthKnob, 0.0264f, 0.0f },   { &e.attackKnob, 0.0f, 0.0f },      { &e.decayKnob, 0.0f, 0.0f },
        { &e.sustainKnob, 0.0f, 0.0f },     { &e.releaseKnob, 0.0f, 0.0f },     { &e.sparkleKnob, 0.0264f, 0.0f },
        { &e.reverbKnob, 0.0408f, 0.014f },
    };

    open.live.setParameter ("halvane", 1.0f);
    open.live.setParameter ("drift", 0.0f);
    fireTimer (e);

    for (const auto& ring : rings)
        EXPECT_NEAR (ring.knob->getModulationAmount(), ring.withHalvane, 1.0e-5f) << ring.knob->getTitle();

    open.live.setParameter ("halvane", 0.0f);
    open.live.setParameter ("drift", 1.0f);
    fireTimer (e);

    for (const auto& ring : rings)
        EXPECT_NEAR (ring.knob->getModulationAmount(), ring.withDrift, 1.0e-5f) << ring.knob->getTitle();

    // The orbs' own parameters are no modulation targets: their rings stay at 0.
    EXPECT_FLOAT_EQ (e.halvaneOrb.getModulationAmount(), 0.0f);
    EXPECT_FLOAT_EQ (e.driftOrb.getModulationAmount(), 0.0f);
}

TEST (EditorTimer, RingsAndRepaintsByPage)
{
    OpenEditor open;
    auto& e = open.editor();

    // Only the hand-driven ticks below may run: with the pages' own timers due, a real tick of the
    // editor's timer could otherwise land while the messages are pumped.
    e.stopTimer();
    e.setVisible (true);
    pumpMessages();

    // Pages 5-11: the editor's timer touches no ring and repaints nothing.
    e.switchToPage (Editor::pageFx);
    const auto toneRing = e.toneKnob.getModulationAmount();
    open.live.setParameter ("halvane", 1.0f);
    {
        RepaintCounter repaints (e);
        fireTimer (e, 3);
        EXPECT_EQ (repaints.count(), 0);
        EXPECT_FLOAT_EQ (e.toneKnob.getModulationAmount(), toneRing);
    }

    // Pages 1-4: the live visuals that move, on every tick while the sound plays (which areas, in
    // XPagePictures.ATickRepaintsOnlyThePicturesThatChange).
    e.switchToPage (Editor::pageLayers);
    open.live.playChord();
    {
        RepaintCounter repaints (e);
        fireTimer (e, 3);
        EXPECT_GE (repaints.count(), 3);
    }

    // Main: only rings that moved repaint their control.
    e.switchToPage (Editor::pageMain);
    fireTimer (e);
    {
        RepaintCounter tone (e.toneKnob);
        fireTimer (e, 3);
        EXPECT_EQ (tone.count(), 0);
        open.live.setParameter ("halvane", 0.5f);
        fireTimer (e);
        EXPECT_EQ (tone.count(), 1);
    }
}

TEST (EditorTimer, AHostStateRestoreReachesBothBoxesWithinOneTick)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();

    // A project saved on another preset of another category.
    HalvaneStrellAudioProcessor other;
    const auto category = other.getFactoryCategories()[5];
    const auto name = other.getFactoryPresetNames (category)[3];
    other.loadFactoryPreset (other.findFactoryPresetIndex (category, name));
    juce::MemoryBlock state;
    other.getStateInformation (state);

    const auto syncs = e.getPresetsPageSyncCount();
    p.setStateInformation (state.getData(), (int) state.getSize());
    fireTimer (e);

    EXPECT_EQ (e.categoryBox.getText(), category);
    EXPECT_EQ (e.presetBox.getText().fromFirstOccurrenceOf (" ", false, false), name);
    EXPECT_EQ (e.cachedPresetName, name);
    EXPECT_EQ (e.cachedPresetCategory, category);
    EXPECT_EQ (e.getPresetsPageSyncCount(), syncs + 1);

    // Nothing more on the next ticks.
    fireTimer (e, 3);
    EXPECT_EQ (e.getPresetsPageSyncCount(), syncs + 1);

    // A restored category that the browser does not list shows as "All Presets".
    auto preset = other.captureCurrentPresetData();
    preset.name = "Session Sketch";
    preset.category = "Somewhere Else";
    other.applyPresetData (preset);
    other.getStateInformation (state);
    p.setStateInformation (state.getData(), (int) state.getSize());
    fireTimer (e);
    EXPECT_EQ (e.categoryBox.getText(), "All Presets");
    EXPECT_EQ (e.presetBox.getText(), "Session Sketch");
}

TEST (EditorTimer, TheOutputMeterFollowsTheLevelOnTheMainPage)
{
    OpenEditor open;
    auto& e = open.editor();
    e.setVisible (true);
    pumpMessages();
    fireTimer (e); // the rings take their macro parts
    renderComponent (e);

    RepaintCounter repaints (e);
    fireTimer (e, 3);
    EXPECT_EQ (repaints.count(), 0) << "silence: the meter stays as painted";

    open.live.playChord ({ 48, 55, 60, 64 }, 20, 127);
    fireTimer (e);
    EXPECT_GE (repaints.count(), 1);

    // Once painted at that level, a tick repaints nothing more (no block renders between: the level stays).
    open.live.renderBlocks (40);
    fireTimer (e);
    renderComponent (e);
    repaints.reset();
    fireTimer (e);
    EXPECT_EQ (repaints.count(), 0);

    // Other pages have no meter.
    e.switchToPage (Editor::pageFx);
    open.live.releaseAll (20);
    repaints.reset();
    fireTimer (e);
    EXPECT_EQ (repaints.count(), 0);
}

// An open window in silence costs next to nothing: no tick of the editor or of the visual repaints.
TEST (EditorTimer, AnIdleWindowRepaintsNothing)
{
    OpenEditor open;
    auto& e = open.editor();
    e.setVisible (true);
    pumpMessages();
    fireTimer (e);
    fireTimer (e.visionCore);

    RepaintCounter repaints (e);
    fireTimer (e, 10);
    fireTimer (e.visionCore, 10);
    EXPECT_EQ (repaints.count(), 0);

    // A setting the visual shows, or sound, brings it back to life.
    open.live.setParameter ("glowAmount", 0.95f);
    fireTimer (e.visionCore);
    EXPECT_EQ (repaints.count(), 1);

    open.live.playChord();
    repaints.reset();
    fireTimer (e.visionCore, 2);
    EXPECT_EQ (repaints.count(), 2);
}
