/*
 * Opens real editors and checks which widgets each page shows, what repeated page choices and
 * resizing leave alone, and which texts and colours belong to a page. visibleChildren sorts the
 * editor's visible children into counts, which the main page test compares with a table after
 * every switchToPage. Other tests check route layout by arithmetic, count repaints and
 * synchronisations, and compare isOnScreen with JUCE's isShowing on a small component chain.
 */
#include "editor/pages/ShownPageTimer.h"
#include "editor/shell/MatrixRouteControls.h"
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
// Each visible child adds to exactly one of the counts, apart from the resize corner, which is
// left out.
struct VisibleChildren
{
    int tabs = 0, mainWidgets = 0, pageComponents = 0, xKnobs = 0, xToggles = 0, others = 0;
    // The last page component found, or null if none is visible; it identifies the page only when
    // pageComponents is 1.
    juce::Component* pageShown = nullptr;
};

// Sorts the editor's visible children into the groups the page rules speak of.
VisibleChildren visibleChildren (Editor& e)
{
    VisibleChildren result;
    // Pages with a component of their own. Main, Engine, Layers, Aura and Drift are missing
    // because their widgets are direct children of the editor.
    const juce::Component* pages[] = { &e.envelopePage, &e.filterPage, &e.lfoPage,    &e.motionEnvelopePage,
                                       &e.fxPage,       &e.matrixPage, &e.presetsPage };

    for (auto* child : e.getChildren())
    {
        // The resize corner belongs to no page, and counting it would add one to the main widgets.
        if (! child->isVisible() || child == e.resizableCorner.get())
            continue;

        // Children are recognised by address, so names and types play no part.
        const auto isTab = std::any_of (e.tabButtons.begin(), e.tabButtons.end(), [child] (auto& t) { return &t == child; });
        const auto isPage = std::find (std::begin (pages), std::end (pages), child) != std::end (pages);
        const auto isXKnob =
            std::any_of (e.xParameterKnobSlots.begin(), e.xParameterKnobSlots.end(), [child] (auto& s) { return s.knob == child; });
        const auto isXToggle =
            std::any_of (e.xParameterButtonSlots.begin(), e.xParameterButtonSlots.end(), [child] (auto& s) { return s.button == child; });

        // Whatever no earlier branch recognises counts as a main widget. A stray child therefore
        // upsets the expected 40 on Main or 0 elsewhere instead of going unnoticed.
        if (isTab)
            ++result.tabs;
        else if (isPage)
        {
            ++result.pageComponents;
            result.pageShown = child;
        }
        else if (isXKnob)
            ++result.xKnobs;
        else if (isXToggle)
            ++result.xToggles;
        else if (child == e.aboutOverlay.get())
            ++result.others;
        else
            ++result.mainWidgets;
    }

    return result;
}
} // namespace

TEST (EditorPages, EachPageShowsExactlyItsOwnWidgets)
{
    OpenEditor open;
    auto& e = open.editor();

    // Main: orbs, visual, 13 knobs, 2 titles, output, about, mode label, 4 segments, 7 preset-bar controls,
    // 4 action buttons, 4 effect toggles.
    constexpr int mainCount = 40;

    struct Row
    {
        Editor::HalvanePage page;
        int mainWidgets, xKnobs, xToggles;
        juce::Component* component;
    };

    // The main count is 2 + 1 + 13 + 2 + 1 + 1 + 1 + 4 + 7 + 4 + 4 = 40, with two orbs. Each other
    // page has either generic knobs or one component, never both.
    const Row table[] = {
        { Editor::pageMain, mainCount, 0, 0, nullptr },
        { Editor::pageEngine, 0, 24, 5, nullptr },
        { Editor::pageLayers, 0, 20, 0, nullptr },
        { Editor::pageAura, 0, 24, 0, nullptr },
        { Editor::pageDrift, 0, 16, 0, nullptr },
        { Editor::pageEnv, 0, 0, 0, &e.envelopePage },
        { Editor::pageFilter, 0, 0, 0, &e.filterPage },
        { Editor::pageMotion, 0, 0, 0, &e.lfoPage },
        { Editor::pageMotionEnv, 0, 0, 0, &e.motionEnvelopePage },
        { Editor::pageFx, 0, 0, 0, &e.fxPage },
        { Editor::pageMatrix, 0, 0, 0, &e.matrixPage },
        { Editor::pagePresets, 0, 0, 0, &e.presetsPage },
    };

    // Twice round, so every page is reached both from Main and from another page.
    for (int round = 0; round < 2; ++round)
    {
        for (const auto& row : table)
        {
            SCOPED_TRACE (Editor::getPageName (row.page));
            e.switchToPage (row.page);

            const auto shown = visibleChildren (e);
            EXPECT_EQ (e.currentPage, row.page);
            EXPECT_EQ (shown.tabs, 12);
            EXPECT_EQ (shown.mainWidgets, row.mainWidgets);
            EXPECT_EQ (shown.xKnobs, row.xKnobs);
            EXPECT_EQ (shown.xToggles, row.xToggles);
            // The expected number follows from the row: 1 if it names a component, otherwise 0.
            // The next check makes sure that it is the right one.
            EXPECT_EQ (shown.pageComponents, row.component != nullptr ? 1 : 0);
            EXPECT_EQ (shown.pageShown, row.component);
            EXPECT_EQ (shown.others, 0) << "the about panel";

            // The shown knobs are the page's own and have their places; every other one has none.
            for (const auto& slot : e.xParameterKnobSlots)
            {
                EXPECT_EQ (slot.knob->isVisible(), slot.page == row.page);
                // Empty bounds matter as well as hiding: a knob that kept its old place after a
                // page change would fail here even while invisible.
                EXPECT_EQ (slot.knob->getBounds().isEmpty(), slot.page != row.page) << slot.parameterId;
            }

            for (int i = 0; i < Editor::numPages; ++i)
            {
                const auto& tab = e.tabButtons[(size_t) i];
                EXPECT_EQ (tab.getToggleState(), i == (int) row.page);
                // The selected tab is marked through its "off" text colour too, so this colour has
                // to change along with the toggle state.
                EXPECT_EQ (tab.findColour (juce::TextButton::textColourOffId),
                           i == (int) row.page ? juce::Colour (228, 238, 255).withAlpha (0.96f) : juce::Colours::white.withAlpha (0.58f));
            }

            // These editor-level route controls stay hidden on every page, Matrix included, where
            // matrixPage is the component shown.
            for (const auto& route : e.matrixRouteControls)
            {
                EXPECT_FALSE (route.toggle.isVisible());
                EXPECT_FALSE (route.source.isVisible());
                EXPECT_FALSE (route.target.isVisible());
            }
        }
    }
}

TEST (EditorPages, ChoosingThePageAlreadyShownChangesNothing)
{
    OpenEditor open;
    auto& e = open.editor();
    // JUCE drops repaint requests for an invisible component, so with a hidden editor the zero
    // counts below would prove nothing.
    e.setVisible (true);

    clickButton (e.tabButtons[Editor::pagePresets]);
    ASSERT_EQ (e.currentPage, Editor::pagePresets);
    EXPECT_TRUE (e.presetsPage.isVisible());
    // The baseline is taken after the first showing, which may itself have synchronised the page.
    const auto syncs = e.getPresetsPageSyncCount();

    {
        // The tab's counter first: installing a counter repaints its component, and so its parent.
        RepaintCounter tabRepaints (e.tabButtons[Editor::pagePresets]);
        RepaintCounter editorRepaints (e);
        // Both ways of choosing a page are tried, the tab's click and the direct call, and neither
        // may cause work.
        clickButton (e.tabButtons[Editor::pagePresets]);
        e.switchToPage (Editor::pagePresets);

        EXPECT_EQ (editorRepaints.count(), 0);
        EXPECT_EQ (tabRepaints.count(), 0);
        EXPECT_EQ (e.getPresetsPageSyncCount(), syncs) << "the Presets page is not synchronised again";
    }

    // Showing it afresh does synchronise it.
    clickButton (e.tabButtons[Editor::pageMain]);
    clickButton (e.tabButtons[Editor::pagePresets]);
    // Going to Main and back adds exactly one: Main adds none and the return adds one, so a
    // baseline of 1 would become 2.
    EXPECT_EQ (e.getPresetsPageSyncCount(), syncs + 1);
}

TEST (EditorPages, LeavingMainClosesTheAboutPanelAndReturningDoesNotReopenIt)
{
    OpenEditor open;
    auto& e = open.editor();

    clickButton (e.aboutButton);
    // Stops here if the panel did not open, because the later checks for a closed panel would then
    // pass without meaning.
    ASSERT_TRUE (e.aboutOverlay->isVisible());
    EXPECT_EQ (e.aboutOverlay->getBounds(), e.getLocalBounds());

    clickButton (e.tabButtons[Editor::pageFx]);
    EXPECT_FALSE (e.aboutOverlay->isVisible());

    clickButton (e.tabButtons[Editor::pageMain]);
    EXPECT_FALSE (e.aboutOverlay->isVisible());
}

TEST (EditorPages, ResizingKeepsPagesAndRoutesInMainAreaUnits)
{
    OpenEditor open;
    auto& e = open.editor();
    e.switchToPage (Editor::pageFilter);

    // The sizes are 2, 0.75 and 1 times 1180 x 772.
    for (const auto& [w, h] : { std::pair { 2360, 1544 }, { 885, 579 }, { 1180, 772 } })
    {
        e.setSize (w, h);
        // The bounds stay 1180 x 720 at each size because scaling is left to the transform.
        // Scaling the bounds as well would apply it twice.
        EXPECT_EQ (e.filterPage.getBounds(), juce::Rectangle<int> (0, 0, 1180, 720));
        EXPECT_EQ (e.filterPage.getTransform(), e.getMainGuiTransform());
        EXPECT_EQ (e.matrixRouteControls[0].bounds, juce::Rectangle<int> (32, 82, 539, 96));
        // Route index 11 is the sixth row of the right column: x is 609 and y is 82 + 102 x 5 =
        // 592.
        EXPECT_EQ (e.matrixRouteControls[11].bounds, juce::Rectangle<int> (609, 592, 539, 96));
    }
}

TEST (MatrixRouteControls, RowsTogglesAndSelectorsInTwoColumns)
{
    namespace routes = halvane::editor::matrixroutes;

    for (int i = 0; i < 12; ++i)
    {
        const auto layout = routes::rowLayout (i);
        // Indexes 0 to 5 fill the left column and 6 to 11 the right. Index 7 gives x = 609 and y =
        // 82 + 102 x 1 = 184. Rows are 96 high at a step of 102, which leaves 6 between them.
        const auto x = i < 6 ? 32 : 609;
        const auto y = 82 + 102 * (i % 6);
        EXPECT_EQ (layout.row, juce::Rectangle<int> (x, y, 539, 96)) << i;
        // Across the row the parts run from 13 to 59, 70 to 248, 260 to 439 and 451 to 525, so
        // they do not overlap and stay inside the width of 539.
        EXPECT_EQ (layout.toggle, juce::Rectangle<int> (x + 13, y + 8, 46, 24));
        EXPECT_EQ (layout.source, juce::Rectangle<int> (x + 70, y + 26, 178, 28));
        EXPECT_EQ (layout.target, juce::Rectangle<int> (x + 260, y + 26, 179, 28));
        EXPECT_EQ (layout.amount, juce::Rectangle<int> (x + 451, y + 19, 74, 58));
    }

    // The records carry nothing a painter could mistake for a live route.
    OpenEditor open;

    for (const auto& route : open.editor().matrixRouteControls)
    {
        EXPECT_FALSE (route.toggle.getToggleState());
        EXPECT_EQ (route.accent.getAlpha(), 0);
        EXPECT_EQ (route.amount, nullptr);
        // Without a parent or a window of its own, the toggle can be neither painted nor clicked.
        EXPECT_EQ (route.toggle.getParentComponent(), nullptr);
    }
}

TEST (EditorPages, NamesSubtitlesAndAccents)
{
    EXPECT_EQ (Editor::getPageName (Editor::pageMain), "Main");
    // The valid pages are 0 to 11, so 12 and -1 lie just outside. The capitals of "MAIN" tell the
    // fallback from the real name "Main".
    EXPECT_EQ (Editor::getPageName ((Editor::HalvanePage) 12), "MAIN");
    EXPECT_EQ (Editor::getPageName ((Editor::HalvanePage) -1), "MAIN");
    EXPECT_EQ (Editor::getPageName (Editor::pageMotionEnv), "Motion Env");
    EXPECT_EQ (Editor::getPageSubtitle (Editor::pageDrift),
               "Deep drift sources, oscillator instability, voice movement and spectral drift");

    EXPECT_EQ (Editor::getPageAccent (Editor::pageMain), juce::Colour (142, 112, 255));
    // An accent for a page out of range falls back to Main's colour.
    EXPECT_EQ (Editor::getPageAccent ((Editor::HalvanePage) 40), juce::Colour (142, 112, 255));
    EXPECT_EQ (Editor::getPageAccent (Editor::pagePresets), juce::Colour (216, 222, 236));
    EXPECT_EQ (Editor::getPageAccent (Editor::pageEngine), juce::Colour (92, 178, 255));

    const juce::String fallback ("Halvane Strell X extended control module");
    struct Case
    {
        Editor::HalvanePage page;
        const char* title;
        // Null stands for the general fallback text.
        const char* expected;
    };

    // The lookup depends on page and title together. "MOTION ENV 3" and "MOTION ENV" share a text
    // while "THE MOTION ENV" gets the fallback, so a match there depends on how the title begins.
    const Case cases[] = {
        { Editor::pageEngine, "OSCILLATOR 1", "primary waveform, pitch, level, shape and drift control" },
        { Editor::pageEngine, "oscillator 1", nullptr }, // case-sensitive
        { Editor::pageLayers, "UNISON", nullptr },       // another page's title
        { Editor::pageMotionEnv, "MOTION ENV 3", "four modulation envelopes for Halvane movement and evolving pad shape" },
        { Editor::pageMotionEnv, "MOTION ENV", "four modulation envelopes for Halvane movement and evolving pad shape" },
        { Editor::pageMotionEnv, "THE MOTION ENV", nullptr },
        { Editor::pageFx, "GLASS/GLOW", nullptr },
        { Editor::pageFx, "ATMOSPHERE", "sparkle, glow, warmth and shimmer-style colour" },
        { Editor::pageMain, "OSCILLATOR 1", nullptr },
        { Editor::pagePresets, "ANYTHING", nullptr },
        { Editor::pageMatrix, "ROUTES 7-12", "route rows 7 to 12 with extended source, target and amount control" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Editor::getModuleSubtitle (c.page, c.title), c.expected != nullptr ? juce::String (c.expected) : fallback) << c.title;

    // Every group title of the generic pages has its own description.
    OpenEditor open;

    // Runs over the real slots, so a new group title without a description of its own fails here.
    for (const auto& slot : open.editor().xParameterKnobSlots)
        EXPECT_NE (Editor::getModuleSubtitle (slot.page, slot.groupTitle), fallback) << slot.groupTitle;
}

// The pages' ticks ask isOnScreen rather than isShowing (which asks the X server on every call): the
// same answer for a page, its parents and its window in every state but minimised.
TEST (EditorPages, OnScreenAnswersAsIsShowing)
{
    HALVANE_REQUIRE_DISPLAY();

    // The four flags describe the chain from desktop to page, and the answer is true only if all
    // of them are.
    struct Case
    {
        const char* what;
        bool onDesktop, windowVisible, middleVisible, pageVisible;
        bool expected;
    };

    // Each row after the first breaks exactly one link of the chain, so a failure points to the
    // check that went wrong.
    const Case cases[] = {
        { "all visible on the desktop", true, true, true, true, true },
        { "the page hidden", true, true, true, false, false },
        { "a parent hidden", true, true, false, true, false },
        { "the window hidden", true, false, true, true, false },
        { "all visible, not on the desktop", false, true, true, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component window, middle, page;
        window.setBounds (0, 0, 200, 100);
        // addChildComponent leaves the child's visibility alone, unlike addAndMakeVisible, so the
        // flags of the case decide it.
        window.addChildComponent (middle);
        middle.addChildComponent (page);
        window.setVisible (c.windowVisible);
        middle.setVisible (c.middleVisible);
        page.setVisible (c.pageVisible);

        if (c.onDesktop)
            window.addToDesktop (juce::ComponentPeer::windowIsTemporary);

        EXPECT_EQ (halvane::editor::isOnScreen (page), c.expected);
        // The first check fixes the answer and this one ties it to JUCE's own, so the two cannot
        // drift apart without a failure.
        EXPECT_EQ (halvane::editor::isOnScreen (page), page.isShowing());

        window.removeFromDesktop();
    }
}
