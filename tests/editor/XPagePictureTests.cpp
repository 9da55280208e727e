// The generic pages as a user sees them: the whole window on Engine, Layers, Aura and Drift at
// 1180 x 772 with a chord playing, written to the build folder and checked by regions: panels, titles,
// and in every visual something that lives with the sound; in silence every picture stands still.

#include "editor/pages/generic/EngineVisuals.h"
#include "editor/pages/generic/LayerFieldVisual.h"
#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePainter.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/support/EditorFixture.h"
#include "editor/support/XPageInputsForTests.h"

#include <thread>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace xpage = halvane::editor::xpage;

namespace
{
const Editor::HalvanePage genericPages[] = { Editor::pageEngine, Editor::pageLayers, Editor::pageAura, Editor::pageDrift };

// Page coordinates to window pixels at the design size.
juce::Rectangle<int> inWindow (juce::Rectangle<int> r) { return r.translated (0, 52); }

juce::Rectangle<int> inWindow (juce::Rectangle<float> r) { return inWindow (r.getSmallestIntegerContainer()); }

// One editor tick with the audio it would have heard meanwhile.
void tick (OpenEditor& open, int ticks = 1)
{
    for (int i = 0; i < ticks; ++i)
    {
        open.live.renderBlocks (1);
        fireTimer (open.editor());
    }
}

juce::String pictureName (Editor::HalvanePage page, const juce::String& suffix = {})
{
    return "xpage-" + Editor::getPageName (page).toLowerCase().replace (" ", "-") + suffix;
}

// The areas where each page's pictures live: preview plots, chips, wells and fields.
std::vector<std::pair<juce::String, juce::Rectangle<int>>> liveAreas (Editor::HalvanePage page)
{
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> areas;

    for (const auto& module : xpage::modulesForPage ((int) page))
    {
        if (page == Editor::pageEngine && juce::String (module.title).startsWith ("OSCILLATOR"))
            areas.emplace_back (module.title, inWindow (xpage::oscillatorPreviewPanel (module.bounds()).reduced (14.0f, 30.0f)));
        else if (page == Editor::pageLayers)
            areas.emplace_back (module.title, inWindow (xpage::layerFieldGeometry (module.bounds()).inner));
        else if (page == Editor::pageDrift)
            areas.emplace_back (module.title, inWindow (xpage::visualScreenBounds (module.bounds()).reduced (13.0f, 12.0f)));
    }

    if (page == Editor::pageEngine)
    {
        const auto chips = xpage::layout::pwmChips (xpage::findModule (xpage::pageEngine, "MIX & PWM")->bounds());
        areas.emplace_back ("OSC1 chip", inWindow (chips.chips[0].reduced (9.0f, 20.0f)));
        areas.emplace_back ("OSC2 chip", inWindow (chips.chips[1].reduced (9.0f, 20.0f)));
    }

    return areas;
}

// The output activity decays toward 0 without quite reaching it (its last steps underflow): below
// -180 dB nothing moves any more.
bool renderUntilInaudible (LiveProcessor& live)
{
    for (int block = 0; block < 4000; ++block)
    {
        if (live->getGuiOutputActivity() < 1.0e-9f)
            return true;

        live.renderBlocks (1);
    }

    return false;
}

// A chord on a sound whose pictures all have something to show: every layer sounding, the filter
// moving, both PWM chips swept by LFO 1.
void prepareLivelySound (LiveProcessor& live)
{
    for (const auto& [id, value] : { std::pair { "osc1PwmEnabled", 1.0f },
                                     { "osc2PwmEnabled", 1.0f },
                                     { "osc1PwmDepth", 1.0f },
                                     { "osc2PwmDepth", 1.0f },
                                     { "lfo1Enabled", 1.0f },
                                     { "lfo1Depth", 1.0f },
                                     { "lfo1Rate", 0.8f },
                                     { "lfo2Enabled", 0.0f },
                                     { "whiteNoiseMix", 0.1f },
                                     { "windAmount", 0.5f },
                                     { "subAmount", 0.5f },
                                     { "shimmerAmount", 0.4f },
                                     { "textureAmount", 0.4f },
                                     { "filterMotion", 0.6f } })
        live.setParameter (id, value);

    live.playChord();
}
} // namespace

TEST (XPagePictures, EveryGenericPageWithAChordPlaying)
{
    OpenEditor open;
    auto& e = open.editor();
    prepareLivelySound (open.live);

    const auto background = renderWith (1180, 720, juce::Colours::black, 1.0f, [] (juce::Graphics& g) { xpage::paintBackground (g); });

    for (const auto page : genericPages)
    {
        e.switchToPage (page);
        tick (open, 10);
        const auto image = renderComponent (e);
        savePicture (image, pictureName (page));

        for (const auto& module : xpage::modulesForPage ((int) page))
        {
            // Title on the left of the header, tagline on the right.
            const auto header = inWindow (juce::Rectangle<int> (module.x + 12, module.y + 2, module.width / 2 - 12, 20));
            EXPECT_GT (countBrightPixels (image, header), 20) << module.title;
            EXPECT_GT (countBrightPixels (image, header.translated (module.width / 2, 0)), 20) << module.title;

            // The panel's outline in its colour, away from the background behind it.
            const juce::Rectangle<int> edge (module.x, module.y + module.height / 2 - 20, 2, 40);
            const auto outline = averageColour (image, inWindow (edge));
            const auto behind = averageColour (background, edge);
            EXPECT_GT (std::abs (outline.getBlue() - behind.getBlue()) + std::abs (outline.getGreen() - behind.getGreen()), 40)
                << module.title;
        }

        // Every live picture changes while the chord plays.
        const auto later = (tick (open, 30), renderComponent (e));

        for (const auto& [name, area] : liveAreas (page))
        {
            if (name.startsWith ("OSCILLATOR"))
                EXPECT_GT (countBrightPixels (image, area, 0.5f), 60) << name; // the wave's line
            else
                EXPECT_GT (countDifferentPixels (image, later, area, 8), 20) << Editor::getPageName (page) << " " << name;
        }
    }
}

TEST (XPagePictures, InSilenceEveryPictureStandsStill)
{
    OpenEditor open;
    auto& e = open.editor();
    prepareLivelySound (open.live);
    tick (open, 5); // the clock moves on while the chord sounds
    open.live.releaseAll();
    open.processor().triggerPanic();
    ASSERT_TRUE (renderUntilInaudible (open.live));

    for (const auto page : genericPages)
    {
        e.switchToPage (page);
        tick (open, 2);
        const auto first = renderComponent (e);
        tick (open, 5);
        const auto second = renderComponent (e);

        // The PWM chips show their LFO, which runs whether notes sound or not; everything else rests.
        auto changed = countDifferentPixels (first, second, { 0, 0, 1180, 772 }, 0);

        if (page == Editor::pageEngine)
            for (const auto& [name, area] : liveAreas (page))
                if (name.endsWith ("chip"))
                    changed -= countDifferentPixels (first, second, area.expanded (9, 20), 0);

        EXPECT_EQ (changed, 0) << Editor::getPageName (page);

        if (page == Editor::pageDrift)
            savePicture (second, pictureName (page, "-silent"));
    }
}

// The Engine previews follow their oscillator's parameters at once, without waiting for a tick.
TEST (XPagePictures, OscillatorPreviewFollowsItsParameters)
{
    OpenEditor open;
    auto& e = open.editor();
    e.switchToPage (Editor::pageEngine);
    const auto area = liveAreas (Editor::pageEngine)[0].second;

    open.live.setParameter ("osc1Wave", 0.0f);
    const auto sine = renderComponent (e);
    open.live.setParameter ("osc1Wave", 0.75f);
    const auto saw = renderComponent (e);
    EXPECT_GT (countDifferentPixels (sine, saw, area), 100);

    // The other oscillator's preview is left alone.
    EXPECT_EQ (countDifferentPixels (sine, saw, liveAreas (Editor::pageEngine)[1].second), 0);
}

// Layers that a performance mode switches off draw their resting state: in Ultra Saver the noise and wind
// fields do not move and their activity bars stay empty while the chord plays; the sub field still lives.
TEST (XPagePictures, LayersSwitchedOffByTheModeRest)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.setParameter ("subAmount", 0.8f);
    open.live.setParameter ("performanceMode", 1.0f);
    open.live.playChord();

    e.switchToPage (Editor::pageLayers);
    tick (open, 3);
    const auto first = renderComponent (e);
    tick (open, 30);
    const auto second = renderComponent (e);
    savePicture (second, pictureName (Editor::pageLayers, "-ultra-saver"));

    const auto areas = liveAreas (Editor::pageLayers);
    EXPECT_EQ (countDifferentPixels (first, second, areas[0].second, 0), 0) << "NOISE CORE";
    EXPECT_EQ (countDifferentPixels (first, second, areas[1].second, 0), 0) << "WIND NOISE";
    EXPECT_GT (countDifferentPixels (first, second, areas[2].second, 8), 20) << "SUB LAYER";

    // The same two fields drawn with no sound at all look the same: their off state.
    XPageParameters params;

    for (const auto* id : { "performanceMode", "whiteNoiseMix", "pinkNoiseMix", "noiseColor", "noiseFilterCutoff", "windAmount",
                            "windColor", "windMotion", "windWidth" })
        params.set (id, open.live.tree().getParameter (id)->getValue());

    for (const auto* title : { "NOISE CORE", "WIND NOISE" })
    {
        const auto bounds = xpage::findModule (xpage::pageLayers, title)->bounds();
        const auto fieldAt = [&] (float activity, float phase)
        {
            return renderWith (1180, 720, juce::Colours::black, 1.0f,
                               [&] (juce::Graphics& g)
                               { xpage::drawXLayerField (g, params.inputs (activity, phase), bounds, title, juce::Colours::white); });
        };

        EXPECT_TRUE (imagesIdentical (fieldAt (1.0f, 40.0f), fieldAt (0.0f, 0.0f))) << title;
    }
}

TEST (XPagePictures, ThePainterIgnoresTheAreaItIsGiven)
{
    OpenEditor open;
    auto& e = open.editor();
    e.switchToPage (Editor::pageDrift);

    const auto withArea = [&] (juce::Rectangle<float> area)
    { return renderWith (1180, 720, juce::Colours::black, 1.0f, [&] (juce::Graphics& g) { e.paintXPagePlaceholder (g, area); }); };

    EXPECT_TRUE (imagesIdentical (withArea ({ 24.0f, 24.0f, 1132.0f, 672.0f }), withArea ({ 0.0f, 0.0f, 10.0f, 10.0f })));
}

// A tick repaints the live areas whose pictures would change and nothing else (the knobs repaint
// themselves when their rings move): in silence nothing, with a chord every picture that follows the
// sound, after a value only the pictures that read it. The Aura page has no picture.
TEST (XPagePictures, ATickRepaintsOnlyThePicturesThatChange)
{
    using Change = std::function<void (OpenEditor&)>;
    const auto chord = [] (OpenEditor& open) { open.live.playChord(); };
    const auto value = [] (const char* id, float v) { return [id, v] (OpenEditor& open) { open.live.setParameter (id, v); }; };
    const auto nothing = [] (OpenEditor&) {};

    struct Case
    {
        const char* what;
        Editor::HalvanePage page;
        Change change;
        std::vector<size_t> repainted; // indices into xpage::liveAreas
    };

    const Case cases[] = {
        { "silence", Editor::pageEngine, nothing, {} },
        { "silence", Editor::pageLayers, nothing, {} },
        { "silence", Editor::pageAura, nothing, {} },
        { "silence", Editor::pageDrift, nothing, {} },
        { "chord, PWM off", Editor::pageEngine, chord, {} },
        { "chord", Editor::pageLayers, chord, { 0, 1, 2, 3, 4 } },
        { "chord", Editor::pageAura, chord, {} },
        { "chord", Editor::pageDrift, chord, { 0, 1, 2, 3 } },
        { "osc1Wave", Editor::pageEngine, value ("osc1Wave", 0.75f), { 0 } },
        { "osc2Level", Editor::pageEngine, value ("osc2Level", 0.3f), { 1 } },
        { "osc2PwmEnabled", Editor::pageEngine, value ("osc2PwmEnabled", 1.0f), { 3 } },
        { "tone, a macro the previews read", Editor::pageEngine, value ("tone", 0.9f), { 0, 1 } },
        { "windColor", Editor::pageLayers, value ("windColor", 0.9f), { 1 } },
        { "subAmount", Editor::pageLayers, value ("subAmount", 0.7f), { 2 } },
        { "air, a macro two layers read", Editor::pageLayers, value ("air", 0.9f), { 3, 4 } },
        { "internalMotion2", Editor::pageDrift, value ("internalMotion2", 0.8f), { 0 } },
        { "osc2Drift", Editor::pageDrift, value ("osc2Drift", 0.9f), { 1 } },
        { "unisonVoices", Editor::pageDrift, value ("unisonVoices", 0.9f), { 2 } },
        { "filter1Enabled", Editor::pageDrift, value ("filter1Enabled", 0.0f), { 3 } },
        { "a value no picture reads", Editor::pageDrift, value ("reverbAmount", 0.9f), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (Editor::getPageName (c.page) + ", " + c.what);
        OpenEditor open;
        auto& e = open.editor();
        e.setVisible (true);
        e.switchToPage (c.page);

        for (int i = 0; i < 2; ++i)
        {
            tick (open);
            renderComponent (e);
        }

        c.change (open);
        RepaintCounter repaints (e);
        tick (open);

        const auto areas = xpage::liveAreas ((int) c.page);
        juce::RectangleList<int> expected;

        for (const auto index : c.repainted)
            expected.add (inWindow (areas[index]));

        auto extra = repaints.repaintedArea();
        extra.subtract (expected);
        auto missing = expected;
        missing.subtract (repaints.repaintedArea());
        EXPECT_TRUE (extra.isEmpty()) << extra.getBounds().toString();
        EXPECT_TRUE (missing.isEmpty()) << missing.getBounds().toString();
    }
}

// A picture painted only in part (another component's repaint cutting through it) is painted whole at the
// next tick once what it shows has changed meanwhile; painted whole, it is left alone again.
TEST (XPagePictures, APictureLeftHalfPaintedIsPaintedWholeNextTick)
{
    OpenEditor open;
    auto& e = open.editor();
    e.setVisible (true);
    e.switchToPage (Editor::pageLayers);
    tick (open);
    renderComponent (e);

    const auto sub = inWindow (xpage::liveAreas (xpage::pageLayers)[2]);
    open.live.setParameter ("subAmount", 0.9f);

    // A paint of the left half only, as a knob's repaint beside it would give.
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);
    {
        juce::Graphics g (image);
        g.reduceClipRegion (sub.withWidth (sub.getWidth() / 2));
        e.paintEntireComponent (g, true);
    }

    {
        RepaintCounter repaints (e);
        tick (open);
        EXPECT_TRUE (repaints.repaintedArea().containsRectangle (sub));
    }

    renderComponent (e);
    RepaintCounter repaints (e);
    tick (open);
    EXPECT_EQ (repaints.count(), 0);
}

// Painting never waits for the audio thread: while another thread holds the processor's callback lock,
// the Layers, Aura and Drift pages paint through, and so does the Engine drawing from its copied inputs.
TEST (XPagePictures, PaintingTakesNoLockBeyondOneCopy)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.playChord();

    xpage::PaintInputs engineInputs;
    engineInputs.parameter = [&e] (const char* id, float fallback) { return e.getParameterNormalisedValue (id, fallback); };
    engineInputs.activity = open.processor().getGuiOutputActivity();

    juce::WaitableEvent held, finished;
    std::atomic<bool> releasedByTimeout { false };

    std::thread audio (
        [&]
        {
            const juce::ScopedLock lock (open.processor().getCallbackLock());
            held.signal();
            releasedByTimeout = ! finished.wait (20000);
        });

    held.wait();

    for (const auto page : { Editor::pageLayers, Editor::pageAura, Editor::pageDrift })
    {
        e.currentPage = page;
        renderWith (1180, 772, juce::Colours::black, 1.0f, [&] (juce::Graphics& g) { e.paint (g); });
    }

    renderWith (1180, 720, juce::Colours::black, 1.0f,
                [&] (juce::Graphics& g) { xpage::paintGenericPage (g, xpage::pageEngine, engineInputs); });

    finished.signal();
    audio.join();
    e.currentPage = Editor::pageMain;
    EXPECT_FALSE (releasedByTimeout);
}
