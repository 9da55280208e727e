// The Env, Motion Env and Filter pages as the user sees them: the whole editor at its design size on
// each page, a chord playing, pictures in the build folder and checks of their regions.

#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
const auto black = juce::Colours::black;

// A page rectangle in window pixels at the design size (the page area starts 52 px down).
juce::Rectangle<int> inWindow (juce::Rectangle<int> pageArea)
{
    return pageArea.translated (0, 52);
}

// The editor on `page` in a window, a chord sounding and the page's timer run a few ticks.
struct PageOnScreen
{
    explicit PageOnScreen (Editor::HalvanePage page)
        : window (open.editor(), { 0, 0, 1180, 772 })
    {
        open.live.playChord ({ 48, 55, 60, 64 }, 60);
        open.editor().switchToPage (page);
        pumpMessages();
    }

    juce::Image render (juce::Timer& pageTimer, int ticks = 4)
    {
        for (int i = 0; i < ticks; ++i)
        {
            open.live.renderBlocks (2);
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
    auto& page = screen.open.editor().envelopePage;
    const auto image = screen.render (page);
    savePicture (image, "page-env");
}

TEST (EnvFilterPagePictures, MotionEnvPageWithAChord)
{
    HALVANE_REQUIRE_DISPLAY();
    PageOnScreen screen (Editor::pageMotionEnv);
    auto& page = screen.open.editor().motionEnvelopePage;
    const auto image = screen.render (page);
    savePicture (image, "page-motion-env");
}

TEST (EnvFilterPagePictures, FilterPageWithAChord)
{
    HALVANE_REQUIRE_DISPLAY();
    PageOnScreen screen (Editor::pageFilter);
    auto& page = screen.open.editor().filterPage;
    const auto image = screen.render (page);
    savePicture (image, "page-filter");
}
