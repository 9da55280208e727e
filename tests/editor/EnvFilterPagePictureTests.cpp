// The Env, Motion Env and Filter pages as the user sees them: the whole editor at its design size on
// each page, a chord playing, pictures in the build folder and checks of their regions.

#include "editor/look/Fonts.h"
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
const auto black = juce::Colours::black;

// A page rectangle in window pixels at the design size (the page area starts 52 px down).
juce::Rectangle<int> inWindow (juce::Rectangle<int> pageArea) { return pageArea.translated (0, 52); }

// Pixels of strong colour (not the near-white or grey of the panels): markers, live curves, LEDs.
int countColourful (const juce::Image& image, juce::Rectangle<int> area, float minSaturation = 0.35f, float minBrightness = 0.55f)
{
    const PixelReader pixels (image);
    int n = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = pixels (x, y);
            n += (p.getSaturation() >= minSaturation && p.getBrightness() >= minBrightness) ? 1 : 0;
        }

    return n;
}

// The editor on `page` in a window; renders after running the page's timer.
struct PageOnScreen
{
    explicit PageOnScreen (Editor::HalvanePage page) : window (open.editor(), { 0, 0, 1180, 772 })
    {
        open.editor().switchToPage (page);
        pumpMessages();
    }

    // Four notes started one after another, so the voices sit at different places of their envelopes.
    void playStaggeredChord()
    {
        for (const auto note : { 48, 55, 60, 64 })
            open.live.playChord ({ note }, 12);
    }

    juce::Image render (juce::Timer& pageTimer, int ticks = 2)
    {
        for (int i = 0; i < ticks; ++i)
        {
            open.live.renderBlocks (1);
            fireTimer (pageTimer);
        }

        return renderOnBackground (open.editor(), black);
    }

    OpenEditor open;
    ScopedDesktopWindow window;
};
} // namespace

TEST (EnvFilterPagePictures, EnvPageWithAChord)
{
    HALVANE_REQUIRE_DISPLAY();
    PageOnScreen screen (Editor::pageEnv);
    screen.playStaggeredChord();
    auto& page = screen.open.editor().envelopePage;
    const auto image = screen.render (page);
    savePicture (image, "page-env");

    for (int m = 0; m < 4; ++m)
    {
        const auto area = page.getModuleArea (m);
        SCOPED_TRACE (m);

        // Titles, subtitles and the knobs' value texts are drawn.
        EXPECT_GT (countBrightPixels (image, inWindow ({ area.getX() + 12, area.getY() + 4, 216, 18 }), 0.45f), 40);
        EXPECT_GT (countBrightPixels (image, inWindow ({ area.getRight() - 200, area.getY() + 4, 188, 18 }), 0.3f), 40);
        EXPECT_GT (countBrightPixels (image, inWindow (page.getKnob (6 * m).getBounds().removeFromBottom (15)), 0.45f), 10);

        // The envelope line runs through the graph.
        EXPECT_GT (countBrightPixels (image, inWindow (page.getGraph (m).getBounds()), 0.45f), 400);
    }

    // A coloured marker per sounding voice on the amplitude graph; the panel between the modules is dark.
    EXPECT_GT (countColourful (image, inWindow (page.getGraph (0).getBounds())), 20);
    EXPECT_LT (averageColour (image, inWindow ({ 586, 100, 8, 200 })).getBrightness(), 0.2f);
}

TEST (EnvFilterPagePictures, MotionEnvPageWithAChord)
{
    HALVANE_REQUIRE_DISPLAY();
    PageOnScreen screen (Editor::pageMotionEnv);
    auto& live = screen.open.live;
    live.setParameter ("modEnv1Enabled", 1.0f);
    live.setParameter ("modEnv2Enabled", 1.0f);
    live.setParameter ("modEnv3Enabled", 0.0f);
    live.setParameter ("modEnv4Enabled", 0.0f);
    screen.playStaggeredChord();
    auto& page = screen.open.editor().motionEnvelopePage;
    const auto image = screen.render (page);
    savePicture (image, "page-motion-env");

    // Green LEDs on the switches that are on, none on the others.
    const juce::Colour ledOn (82, 224, 126);

    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (countNear (image, inWindow (page.getEnableToggle (n).getBounds()), ledOn, 40) > 3, n < 2) << n;

    // Each switch sits right of its title; the title's text ends before it.
    for (int n = 0; n < 4; ++n)
    {
        const auto toggle = page.getEnableToggle (n).getBounds();
        EXPECT_EQ (countBrightPixels (image, inWindow ({ toggle.getX() - 9, toggle.getY(), 8, toggle.getHeight() }), 0.45f), 0) << n;
    }

    // Envelopes 3 and 4 are dimmed: the same knob titles and graph letters lose their bright pixels.
    const auto brightText = [&] (int n)
    {
        return countBrightPixels (image, inWindow (page.getKnob (6 * n).getBounds().removeFromTop (16)), 0.6f)
               + countBrightPixels (image, inWindow (page.getKnob (6 * n + 1).getBounds().removeFromTop (16)), 0.6f);
    };

    EXPECT_GT (brightText (0), 20);
    EXPECT_GT (brightText (1), 20);
    EXPECT_LT (brightText (2), brightText (0) / 4);
    EXPECT_LT (brightText (3), brightText (1) / 4);

    // The carrying voice's marker on motion envelope 1.
    EXPECT_EQ (page.getGraph (0).getLiveMarkers().count, 1);
    EXPECT_EQ (page.getGraph (2).getLiveMarkers().count, 0);
}

TEST (EnvFilterPagePictures, FilterPageWithAChord)
{
    HALVANE_REQUIRE_DISPLAY();
    PageOnScreen screen (Editor::pageFilter);
    auto& live = screen.open.live;
    live.setParameter ("filter1Enabled", 1.0f);
    live.setParameter ("filter2Enabled", 0.0f);
    live.setParameter ("filterEnvEnabled", 1.0f);
    live.setParameter ("performanceMode", live.tree().getParameter ("performanceMode")->convertTo0to1 (1.0f));
    screen.playStaggeredChord();
    auto& page = screen.open.editor().filterPage;
    const auto image = screen.render (page, 6);
    savePicture (image, "page-filter");

    // Filter 1 is live: the teal overlay in its plot; filter 2 is off, dimmed and without it.
    const juce::Colour liveColour (106, 238, 226);
    const auto plotOne = page.getFilterResponseGraphBounds (0).toNearestInt();
    const auto plotTwo = page.getFilterResponseGraphBounds (1).toNearestInt();
    const auto tealOne = countNear (image, inWindow (plotOne.withTrimmedBottom (18)), liveColour, 40);
    const auto tealTwo = countNear (image, inWindow (plotTwo.withTrimmedBottom (18)), liveColour, 40); // its envelope marker only
    EXPECT_GT (tealOne, 150);
    EXPECT_LT (3 * tealTwo, tealOne);
    EXPECT_GT (countBrightPixels (image, inWindow (plotOne), 0.6f), 2 * countBrightPixels (image, inWindow (plotTwo), 0.6f));

    // Captions over the combo boxes and the display captions are drawn.
    for (int i = 0; i < 7; ++i)
    {
        const auto box = page.getComboBox (i).getBounds();
        EXPECT_GT (countBrightPixels (image, inWindow ({ box.getX(), box.getY() - 15, box.getWidth(), 13 }), 0.35f), 8) << i;
    }

    EXPECT_GT (countBrightPixels (image, inWindow (page.getFilterOneResponseArea().withHeight (18)), 0.5f), 40);

    // The character display is colourful; the filter envelope graph has its marker.
    EXPECT_GT (countColourful (image, inWindow (page.getCharacterDisplayArea()), 0.3f, 0.3f), 150);
    EXPECT_GE (page.getEnvelopeGraph().getLiveMarkers().count, 1);
    EXPECT_GT (countColourful (image, inWindow (page.getEnvelopeGraph().getBounds())), 20);
}

TEST (EnvFilterPagePictures, PagesStandStillInSilence)
{
    HALVANE_REQUIRE_DISPLAY();
    PageOnScreen screen (Editor::pageEnv);
    auto& e = screen.open.editor();
    screen.open.live.setParameter ("filter1Enabled", 1.0f);
    screen.open.live.setParameter ("filterMotion", 1.0f);
    ASSERT_EQ (screen.open.live->getGuiOutputActivity(), 0.0f);

    const std::pair<Editor::HalvanePage, juce::Timer*> pages[] = { { Editor::pageEnv, &e.envelopePage },
                                                                   { Editor::pageMotionEnv, &e.motionEnvelopePage },
                                                                   { Editor::pageFilter, &e.filterPage } };

    for (const auto& [which, timer] : pages)
    {
        e.switchToPage (which);
        const auto first = screen.render (*timer, 1);
        const auto second = screen.render (*timer, 4);
        EXPECT_TRUE (imagesIdentical (first, second)) << which;
    }
}
