/*
 * Checks the effects page of the plugin editor: where its controls sit, how they are bound to
 * parameters, and how performance modes grey them. The tests share one indexing, in which knobs
 * run module by module and a module's number also selects its toggle. The first two build a bare
 * page on a live processor, while the rest open the whole editor, since mode buttons, page
 * switching and window pictures need it. Parameter changes go in through the processor and results
 * are read back from the controls. Timer-driven updates are triggered by hand with fireTimer, so
 * each must be fired before its result is checked.
 */
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace fxpage = halvane::editor::fxpage;

namespace
{
// One step of an 8-bit alpha. A component stores its alpha in 255 steps, so 0.3 becomes 76 or 77
// of 255 (0.298 or 0.302), and an exact comparison would fail.
constexpr float alphaStep = 1.0f / 255.0f;

// Moves a rectangle from page to window coordinates. The page starts 52 pixels down, which is why
// the windows below are 772 high for a 720-high page.
juce::Rectangle<int> inWindow (juce::Rectangle<int> r) { return r.translated (0, 52); }

// Sets a choice parameter to an index as a host does.
void setChoice (LiveProcessor& live, const juce::String& id, int index)
{
    // The id must belong to an existing parameter, because the pointer is used unchecked. The
    // host-facing setter takes a value from 0 to 1, so the index is converted first.
    auto* parameter = live.tree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}
} // namespace

TEST (FxPage, LayoutAtThePageSize)
{
    LiveProcessor live;
    Editor::FxPage page (live.get());
    page.setBounds (0, 0, 1180, 720);

    // Margins are 18 and gaps 10. The width left for three columns is 1180 - 36 - 20 = 1124, which
    // does not divide evenly, so the last column takes the remainder: 374, 374, 376. The rows come
    // out even: (720 - 36 - 10) / 2 = 337.
    const juce::Rectangle<int> modules[] = { { 18, 18, 374, 337 },  { 402, 18, 374, 337 },  { 786, 18, 376, 337 },
                                             { 18, 365, 374, 337 }, { 402, 365, 374, 337 }, { 786, 365, 376, 337 } };
    // Toggles are aligned by their right edge, 12 pixels inside the module: 268 + 112 = 380
    // against 392. The last one is 20 wider, so it starts 20 further left and still ends at 1150.
    const juce::Rectangle<int> toggles[] = { { 268, 52, 112, 26 },  { 652, 52, 112, 26 },  { 1038, 52, 112, 26 },
                                             { 268, 399, 112, 26 }, { 652, 399, 112, 26 }, { 1018, 399, 132, 26 } };
    // Listed in knob index order, with 4, 5, 6, 4, 5 and 8 knobs per module. Cells are 4 pixels
    // apart inside a 12-pixel inset, for example 30 + 173 + 4 = 207. Modules with five knobs put
    // three in the upper row and two wider ones below.
    const juce::Rectangle<int> knobs[] = {
        { 30, 82, 173, 117 },   { 207, 82, 173, 117 },  { 30, 203, 173, 118 },  { 207, 203, 173, 118 }, { 414, 82, 114, 117 },
        { 532, 82, 114, 117 },  { 650, 82, 114, 117 },  { 414, 203, 173, 118 }, { 591, 203, 173, 118 }, { 798, 82, 114, 117 },
        { 916, 82, 114, 117 },  { 1034, 82, 116, 117 }, { 798, 203, 114, 118 }, { 916, 203, 114, 118 }, { 1034, 203, 116, 118 },
        { 30, 429, 173, 117 },  { 207, 429, 173, 117 }, { 30, 550, 173, 118 },  { 207, 550, 173, 118 }, { 414, 429, 114, 117 },
        { 532, 429, 114, 117 }, { 650, 429, 114, 117 }, { 414, 550, 173, 118 }, { 591, 550, 173, 118 }, { 798, 429, 85, 117 },
        { 887, 429, 85, 117 },  { 976, 429, 85, 117 },  { 1065, 429, 85, 117 }, { 798, 550, 85, 118 },  { 887, 550, 85, 118 },
        { 976, 550, 85, 118 },  { 1065, 550, 85, 118 },
    };

    for (int m = 0; m < fxpage::numModules; ++m)
    {
        EXPECT_EQ (page.getLayout().modules[m], modules[m]) << m;
        EXPECT_EQ (page.getToggle (m).getBounds(), toggles[m]) << m;
    }

    for (int k = 0; k < fxpage::numKnobs; ++k)
        EXPECT_EQ (page.getKnob (k).getBounds(), knobs[k]) << fxpage::knobParameterId (k);

    // Smaller than its margins: nothing negative.
    page.setBounds (0, 0, 40, 30);
    for (int k = 0; k < fxpage::numKnobs; ++k)
        EXPECT_GE (page.getKnob (k).getWidth(), 0);
}

TEST (FxPage, ControlsAreBoundWithTheirStyles)
{
    LiveProcessor live;
    Editor::FxPage page (live.get());
    page.setBounds (0, 0, 1180, 720);

    // Labels repeat between modules, so a knob is identified by its index or parameter id and not
    // by its title.
    const char* const labels[] = { "Amount", "Rate",   "Depth", "Mix",   "Amount", "Rate",  "Depth",    "Spread", "Mix",   "Amount", "Rate",
                                   "Depth",  "Spread", "Tone",  "Mix",   "Type",   "Time",  "Feedback", "Mix",    "Type",  "Amount", "Size",
                                   "Damp",   "Mix",    "Glass", "Color", "Motion", "S Mix", "Glow",     "Warmth", "Bloom", "G Mix" };

    for (int k = 0; k < fxpage::numKnobs; ++k)
    {
        auto& knob = page.getKnob (k);
        SCOPED_TRACE (fxpage::knobParameterId (k));
        EXPECT_EQ (knob.getTitle(), labels[k]);
        EXPECT_TRUE (knob.isCompactLayout());
        EXPECT_EQ (knob.getSlider().getDoubleClickReturnValue(), 0.0) << "no zero-centred id on this page";

        // Bound: a host change moves the knob (the Type knobs only rest on their steps).
        const auto value = knob.usesDiscreteSelectorSteps() ? 1.0f : 0.25f;
        // A three-step knob rests at 0, 0.5 or 1, so 0.25 could not be read back within 0.001. The
        // end position 1 works for it, while continuous knobs get 0.25.
        live.setParameter (fxpage::knobParameterId (k), value);
        EXPECT_NEAR (knob.getSlider().getValue(), value, 1.0e-3);
    }

    using VS = halvane::editor::ValueStyle;
    // Index 1 is the chorus rate, 16 the delay time and 31 the last glow knob. Reordering the
    // knobs means updating these literals.
    EXPECT_EQ (page.getKnob (1).getValueStyle(), VS::modulationRate);
    EXPECT_EQ (page.getKnob (16).getValueStyle(), VS::delayTime);
    EXPECT_EQ (page.getKnob (1).getAccent(), juce::Colour (234, 159, 85));
    EXPECT_EQ (page.getKnob (31).getAccent(), juce::Colour (228, 171, 112));

    // The Type knobs snap to three named positions.
    for (auto [index, id, names] : { std::tuple { 15, "delayType", std::array<const char*, 3> { "DIGI", "TAPE", "PING" } },
                                     std::tuple { 19, "reverbType", std::array<const char*, 3> { "HALL", "PLATE", "ROOM" } } })
        for (int choice = 0; choice < 3; ++choice)
        {
            // Three choices spread over 0 to 1 lie 0.5 apart, so choice 2 sends 1.0 and should
            // read PING or ROOM.
            live.setParameter (id, 0.5f * (float) choice);
            EXPECT_EQ (page.getKnob (index).getValueText(), names[(size_t) choice]);
            EXPECT_EQ (page.getKnob (index).getDiscreteSelectorStepCount(), 3);
        }

    const char* const texts[] = { "CHORUS", "ENSEMBLE", "DIMENSION", "DELAY", "REVERB", "GLASS/GLOW" };

    for (int m = 0; m < fxpage::numModules; ++m)
    {
        auto& toggle = page.getToggle (m);
        EXPECT_EQ (toggle.getButtonText(), texts[m]);
        EXPECT_EQ (toggle.getComponentID(), "effect-toggle");
        EXPECT_TRUE (toggle.getClickingTogglesState());

        // Both directions are tested, so a toggle stuck in either state fails one of the two
        // checks.
        live.setParameter (fxpage::toggleParameterId (m), 1.0f);
        EXPECT_TRUE (toggle.getToggleState());
        live.setParameter (fxpage::toggleParameterId (m), 0.0f);
        EXPECT_FALSE (toggle.getToggleState());
    }
}

// Clicking a mode button must reach the page at once, even though it is hidden and no timer is
// fired here. A mode change from the host takes the slower route tested next.
TEST (FxPage, PerformanceModesDisableAndFadeTheirGroups)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.fxPage;
    // The order matters: a button's position here is the mode number that the page reports and the
    // row used in the table below.
    juce::TextButton* segments[] = { &e.fullModeButton, &e.optimalModeButton, &e.cpuSaverModeButton, &e.ultraSaverModeButton };

    // Usable per mode: chorus, ensemble, dimension, delay, reverb, glass & glow.
    const std::array<std::array<bool, 6>, 4> usable { { { true, true, true, true, true, true },
                                                        { true, true, true, true, true, true },
                                                        { true, false, false, false, true, false },
                                                        { false, false, false, false, false, false } } };

    // In this order so that CPU Saver is left for Full: the 27 controls come back at once.
    for (const auto mode : { 1, 2, 0, 3, 2, 1 })
    {
        SCOPED_TRACE (mode);
        clickButton (*segments[mode]);
        // Stops the test if the page is visible, since the checks after it are meant to prove that
        // a hidden page is updated.
        ASSERT_FALSE (page.isShowing());
        EXPECT_EQ (page.getAppliedPerformanceMode(), mode);

        auto usableCount = 0;

        for (int k = 0; k < fxpage::numKnobs; ++k)
        {
            const auto expected = usable[(size_t) mode][(size_t) fxpage::moduleOfKnob (k)];
            EXPECT_EQ (page.getKnob (k).isEnabled(), expected) << fxpage::knobParameterId (k);
            EXPECT_NEAR (page.getKnob (k).getAlpha(), expected ? 1.0f : 0.3f, alphaStep);
            usableCount += expected ? 1 : 0;
        }

        for (int m = 0; m < fxpage::numModules; ++m)
        {
            const auto expected = usable[(size_t) mode][(size_t) m];
            EXPECT_EQ (page.getToggle (m).isEnabled(), expected) << m;
            EXPECT_NEAR (page.getToggle (m).getAlpha(), expected ? 1.0f : 0.3f, alphaStep);
            usableCount += expected ? 1 : 0;
        }

        // All 32 knobs and 6 toggles make 38. CPU Saver leaves chorus (4 knobs) and reverb (5)
        // with their two toggles, 11 in total, so 27 are greyed.
        EXPECT_EQ (usableCount, mode < 2 ? 38 : (mode == 2 ? 11 : 0));
    }

    // The parameters keep their values and stay bound while greyed.
    open.live.setParameter ("ensembleAmount", 0.7f);
    EXPECT_NEAR (page.getKnob (4).getSlider().getValue(), 0.7, 1.0e-3);
}

// Needs a real window, because the timer's work depends on whether the page is showing. The window
// is declared after the editor it displays, so it is destroyed first.
TEST (FxPage, TimerAppliesTheModeAndRingsOnlyWhileShown)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.fxPage;
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

    // LFO 1 into the chorus rate and the delay time, so some rings move.
    const auto targets = HalvaneStrellAudioProcessor::getMatrixTargetNames();
    open.live.setParameter ("lfo1Enabled", 1.0f);
    open.live.setParameter ("lfo1Depth", 1.0f);
    open.live.setParameter ("lfo1Rate", 0.8f);
    open.live.setParameter ("matrix1Enabled", 1.0f);
    setChoice (open.live, "matrix1Source", 1);
    // The target is looked up by name, so the test does not depend on its position in the list.
    setChoice (open.live, "matrix1Target", targets.indexOf ("Chorus Rate"));
    open.live.setParameter ("matrix1Amount", 1.0f);
    open.live.playChord();

    // A host change of the mode while hidden waits for the page to show.
    open.live.setParameter ("performanceMode", 1.0f);
    const auto applied = page.getAppliedPerformanceMode();
    // A marker value planted on the delay Type knob. It must survive every later tick, which the
    // last checks use to show that the timer leaves knobs without a ring alone.
    page.getKnob (15).setModulationAmount (0.5f);
    fireTimer (page);
    EXPECT_EQ (page.getAppliedPerformanceMode(), applied);

    e.switchToPage (Editor::pageFx);
    open.live.setParameter ("performanceMode", 0.0f);
    fireTimer (page);
    EXPECT_EQ (page.getAppliedPerformanceMode(), 0);

    // While the mode stays, the restriction pass repaints no control; a change repaints the ones it greys.
    {
        // Knob 0 is the chorus amount, not the modulated rate at index 1, so the moving ring does
        // not add to its repaint count. The inner scope ends both counters before the rings are
        // compared.
        RepaintCounter chorus (page.getKnob (0));
        RepaintCounter ensemble (page.getKnob (4));
        fireTimer (page, 3);
        EXPECT_EQ (ensemble.count(), 0);

        // Four modes lie a third apart, so 2/3 selects mode 2, CPU Saver, which greys ensemble and
        // keeps chorus.
        open.live.setParameter ("performanceMode", 2.0f / 3.0f);
        fireTimer (page);
        EXPECT_GE (ensemble.count(), 1);
        EXPECT_EQ (chorus.count(), 0) << "chorus stays usable";
        EXPECT_FALSE (page.getKnob (4).isEnabled());

        open.live.setParameter ("performanceMode", 0.0f);
        fireTimer (page);
        EXPECT_TRUE (page.getKnob (4).isEnabled());
    }

    auto moving = 0;

    for (int k = 0; k < fxpage::numKnobs; ++k)
    {
        if (! fxpage::knobHasRing (k))
            continue;

        // The knob holds the amount from the last tick, so this agrees within 0.0005 only if the
        // processor's value has not moved since.
        const auto amount = open.processor().getModulationLedAmountForParameter (fxpage::knobParameterId (k));
        EXPECT_NEAR (page.getKnob (k).getModulationAmount(), amount, 0.0005f) << fxpage::knobParameterId (k);
        // Modulation can swing below zero, hence the absolute value.
        moving += std::abs (amount) > 0.01f ? 1 : 0;
    }

    // Without this, a route that did nothing would pass the loop above with every amount at zero.
    EXPECT_GE (moving, 1) << "the route drives at least the chorus rate ring";

    // The Type knobs are never driven.
    EXPECT_FALSE (fxpage::knobHasRing (15));
    EXPECT_FALSE (fxpage::knobHasRing (19));
    EXPECT_FLOAT_EQ (page.getKnob (15).getModulationAmount(), 0.5f);
    EXPECT_FLOAT_EQ (page.getKnob (19).getModulationAmount(), 0.0f);
}

TEST (FxPage, PictureUnderCpuSaverWithAChordPlaying)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });
    open.live.playChord();
    e.switchToPage (Editor::pageFx);

    // Optimal leaves every module usable, so its picture serves as the reference for the CPU Saver
    // one. The tick after each click brings the page up to date before it is rendered.
    clickButton (e.optimalModeButton);
    fireTimer (e.fxPage);
    const auto optimal = renderComponent (e);
    savePicture (optimal, "page-fx");

    clickButton (e.cpuSaverModeButton);
    fireTimer (e.fxPage);
    const auto saver = renderComponent (e);
    savePicture (saver, "page-fx-cpu-saver");

    const auto& l = e.fxPage.getLayout();

    // Every module has its title drawn; the panels stand out from the gaps between them.
    for (int m = 0; m < fxpage::numModules; ++m)
        EXPECT_GT (countBrightPixels (optimal, inWindow (l.modules[m].withHeight (30).withTrimmedLeft (12).withWidth (90)), 0.4f), 10) << m;

    // The first patch is bare chorus panel, below the knobs ending at 321 and above the module's
    // edge at 355. The second lies in the gap between columns, from 392 to 402, with a pixel
    // spared on each side.
    EXPECT_GT (averageColour (optimal, inWindow ({ 40, 330, 100, 16 })).getBrightness(),
               averageColour (optimal, inWindow ({ 393, 100, 8, 100 })).getBrightness());

    // Greyed modules fade (ensemble), usable ones (chorus) look the same in both pictures.
    const auto ensembleKnobs = inWindow (l.knobs[4].getUnion (l.knobs[8]));
    // The first and last knob of a module span all of its knobs. For chorus that is 350 by 239, or
    // 83,650 pixels, of which fewer than 200 may differ.
    const auto chorusKnobs = inWindow (l.knobs[0].getUnion (l.knobs[3]));
    EXPECT_LT (averageColour (saver, ensembleKnobs).getBrightness(), averageColour (optimal, ensembleKnobs).getBrightness() - 0.01f);
    EXPECT_LT (countDifferentPixels (optimal, saver, chorusKnobs), 200);
}
