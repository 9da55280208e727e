/*
 * Pins down the editor window's geometry: its opening size and limits, how the design of 1180 x
 * 772 units is scaled and centred in a window of another size, and where the tabs and pages sit.
 * Components keep their bounds in design units, and two transforms take them to window pixels, one
 * for the whole window and one for the main area that starts 52 units lower. The last tests render
 * the window to pictures, mostly for looking at and not for comparing.
 */
#include "editor/shell/EditorLayout.h"
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
juce::Point<float> mapped (const juce::AffineTransform& t, float x, float y) { return juce::Point<float> (x, y).transformedBy (t); }
} // namespace

TEST (EditorWindow, OpensAtTheDesignSizeWithItsLimitsAndFixedAspectRatio)
{
    OpenEditor open;
    // Stops the test here if no editor opened, because everything below works on the reference
    // taken from it.
    ASSERT_TRUE (open.isOpen());
    auto& e = open.editor();

    EXPECT_EQ (e.getWidth(), 1180);
    EXPECT_EQ (e.getHeight(), 772);
    EXPECT_TRUE (e.isResizable());
    EXPECT_NE (e.resizableCorner, nullptr);

    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are the design size times 0.75 (885 x 579) and times 2 (2360 x 1544), so both
    // keep its aspect ratio.
    EXPECT_EQ (constrainer->getMinimumWidth(), 885);
    EXPECT_EQ (constrainer->getMinimumHeight(), 579);
    EXPECT_EQ (constrainer->getMaximumWidth(), 2360);
    EXPECT_EQ (constrainer->getMaximumHeight(), 1544);
    EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 1.528497409326425);

    // Asked for too much or too little, the window stays within its limits at 1180:772.
    e.setBoundsConstrained ({ 0, 0, 4000, 1544 });
    EXPECT_LE (e.getWidth(), 2360);
    // Width and height are whole pixels, so the ratio is only met nearly: one pixel of height at
    // 1544 already moves it by about 0.001.
    EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), 1180.0 / 772.0, 0.01);
    e.setBoundsConstrained ({ 0, 0, 300, 200 });
    EXPECT_GE (e.getWidth(), 885);
    EXPECT_GE (e.getHeight(), 579);

    EXPECT_EQ (e.currentPage, Editor::pageMain);
}

// The scale is the smaller of width / 1180 and height / 772, and the room left over is split
// evenly. For 1400 x 772 that is 1.0 with (1400 - 1180) / 2 = 110 pixels at the left; for 1180 x
// 900 it is 1.0 with (900 - 772) / 2 = 64 at the top.
TEST (EditorWindow, ScaleCentringAndTransformsAtEachSize)
{
    OpenEditor open;
    auto& e = open.editor();

    struct Case
    {
        int w, h;
        float scale, tx, ty;
    };

    const Case cases[] = {
        { 1180, 772, 1.0f, 0.0f, 0.0f },  { 2360, 1544, 2.0f, 0.0f, 0.0f },
        { 885, 579, 0.75f, 0.0f, 0.0f },  { 1400, 772, 1.0f, 110.0f, 0.0f }, // a host that ignores the aspect ratio
        { 1180, 900, 1.0f, 0.0f, 64.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        // setSize does not go through the constrainer, which is how the sizes with another aspect
        // ratio get in.
        e.setSize (c.w, c.h);

        EXPECT_FLOAT_EQ (e.getGuiScale(), c.scale);
        const auto content = e.getGuiContentBounds();
        EXPECT_NEAR (content.getX(), c.tx, 0.001f);
        EXPECT_NEAR (content.getY(), c.ty, 0.001f);
        EXPECT_NEAR (content.getWidth(), 1180.0f * c.scale, 0.001f);

        const auto gui = mapped (e.getGuiTransform(), 100.0f, 200.0f);
        EXPECT_NEAR (gui.x, 100.0f * c.scale + c.tx, 0.001f);
        EXPECT_NEAR (gui.y, 200.0f * c.scale + c.ty, 0.001f);

        const auto main = mapped (e.getMainGuiTransform(), 100.0f, 200.0f);
        EXPECT_NEAR (main.x, 100.0f * c.scale + c.tx, 0.001f);
        // The 52 units are added before scaling, so they shrink and grow with the window: at 0.75
        // the point lands at y = 252 * 0.75 = 189, against 150 with the full-window transform.
        EXPECT_NEAR (main.y, (200.0f + 52.0f) * c.scale + c.ty, 0.001f);

        // Bounds stay in design units at every size; only the transforms change.
        EXPECT_EQ (e.subtitleLabel.getBounds(), juce::Rectangle<int> (244, 616, 692, 18));
        EXPECT_EQ (e.tabButtons[11].getBounds(), juce::Rectangle<int> (1057, 15, 89, 30));
        // 720 is the design height less the 52 units above the main area.
        EXPECT_EQ (e.presetsPage.getBounds(), juce::Rectangle<int> (0, 0, 1180, 720));

        // The tab row in window pixels follows the full-window transform, the subtitle the main-area one.
        const auto tabOnScreen = e.getLocalArea (&e.tabButtons[0], e.tabButtons[0].getLocalBounds());
        // Within a pixel, because the area comes back in whole pixels: at 0.75 the tab's left edge
        // lies at 25.5.
        EXPECT_NEAR (tabOnScreen.getX(), 34.0f * c.scale + c.tx, 1.0f);
        EXPECT_NEAR (tabOnScreen.getY(), 15.0f * c.scale + c.ty, 1.0f);
        const auto subtitleOnScreen = e.getLocalArea (&e.subtitleLabel, e.subtitleLabel.getLocalBounds());
        EXPECT_NEAR (subtitleOnScreen.getY(), (616.0f + 52.0f) * c.scale + c.ty, 1.0f);
    }
}

TEST (EditorWindow, TabRowNamesTheTwelvePagesInOrder)
{
    OpenEditor open;
    auto& e = open.editor();
    const char* const names[] = { "Main",   "Engine", "Layers",     "Aura", "Drift",  "Env",
                                  "Filter", "Motion", "Motion Env", "Fx",   "Matrix", "Presets" };

    // Reads one name per page, so a new page needs its entry in the list above.
    for (int i = 0; i < Editor::numPages; ++i)
    {
        const auto& tab = e.tabButtons[(size_t) i];
        EXPECT_EQ (tab.getButtonText(), names[i]);
        // Tabs 89 wide at steps of 93 leave gaps of 4. The last one ends at 34 + 93 * 11 + 89 =
        // 1146, which leaves the same 34 units at the right as at the left.
        EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (34 + 93 * i, 15, 89, 30));
        EXPECT_EQ (tab.getComponentID(), "tab-button");
        // A click must not flip the tab by itself, or a second click on the current page's tab
        // would switch its highlight off.
        EXPECT_FALSE (tab.getClickingTogglesState());
        EXPECT_EQ (tab.getToggleState(), i == 0);
    }
}

TEST (EditorWindow, MainPageRendersAtDesignSize)
{
    OpenEditor open;
    auto& e = open.editor();
    const auto image = renderComponent (e);
    savePicture (image, "editor-main-1x");
    // The box ends at y = 668, just where the subtitle starts (616 + 52), so the subtitle's text
    // is not counted as the title's.
    EXPECT_GT (countBrightPixels (image, { 244, 624, 692, 44 }), 100) << "title text";
}

// Holds no expectations: it passes once every picture has been rendered.
TEST (EditorWindow, PicturesOfEveryPageAtTheLimits)
{
    OpenEditor open;
    auto& e = open.editor();
    open.live.playChord();

    for (const auto& [w, h, name] : { std::tuple { 885, 579, "min" }, { 2360, 1544, "max" }, { 1400, 772, "wide" } })
    {
        e.setSize (w, h);
        savePicture (renderComponent (e), juce::String ("editor-main-") + name);
    }

    e.setSize (1180, 772);

    // Starts at 1, as the main page has been drawn in the loop above.
    for (int page = 1; page < Editor::numPages; ++page)
    {
        e.switchToPage ((Editor::HalvanePage) page);
        savePicture (renderComponent (e), "editor-page-" + juce::String (page));
    }

    e.switchToPage (Editor::pageMain);
    e.openAboutPanel();
    savePicture (renderComponent (e), "editor-about");
    // Closed again so that the panel does not show in the alert's picture.
    e.closeAboutPanel();

    // The window's own alerts, as a failed save shows one (an alert window needs a display to measure).
    if (! displayAvailable())
        return;

    // Has to come before showFailure, which goes through the editor's alerts. The folder named
    // there is only message text; no preset is saved.
    e.setUserAlerts (halvane::editor::makeWindowAlerts (e));
    e.alerts->showFailure ("Preset not saved", "The folder /home/user/Presets is not writable.");
    savePicture (renderComponent (e), "editor-alert");
}
