#include "editor/shell/AboutOverlay.h"
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace card = halvane::editor::aboutcard;

namespace
{
// In front of every sibling except those that stay on top (the corner resizer).
bool inFront (juce::Component& parent, juce::Component& child)
{
    for (int i = parent.getIndexOfChildComponent (&child) + 1; i < parent.getNumChildComponents(); ++i)
        if (! parent.getChildComponent (i)->isAlwaysOnTop())
            return false;

    return true;
}
} // namespace

TEST (AboutPanel, CardAndCloseButtonAtTheThreeScaleRules)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> card, close;
    };

    const Case cases[] = {
        { 1180, 772, { 340, 181, 500, 410 }, { 547, 555, 86, 25 } },     // in proportion, s = 1
        { 885, 579, { 230, 115, 425, 349 }, { 406, 434, 73, 21 } },      // small below 0.85
        { 2360, 1544, { 843, 495, 675, 554 }, { 1122, 1001, 116, 34 } }, // large above 1.35
        { 1298, 849, { 374, 199, 550, 451 }, { 601, 611, 95, 27 } },     // s = 1.0997
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        const auto cardBounds = card::cardBounds (c.w, c.h, c.w, c.h);
        EXPECT_EQ (cardBounds, c.card);
        EXPECT_EQ (card::closeButtonBounds (cardBounds, c.w, c.h), c.close);
    }

    // A window narrower than the card plus 48 shrinks it, never below 0.
    EXPECT_EQ (card::cardBounds (1180, 772, 400, 300), juce::Rectangle<int> (24, 24, 352, 252));
    EXPECT_EQ (card::cardBounds (1180, 772, 30, 20).getWidth(), 0);

    // A card too short for all six rows loses the lowest ones.
    const auto rows = card::textRows ({ 0, 0, 300, 150 });
    EXPECT_EQ (rows.title.getHeight(), 32);
    EXPECT_EQ (rows.website.getHeight(), 0);
}

TEST (AboutPanel, OpensOverTheWholeWindowAndClosesByButtonOrOutsideClick)
{
    OpenEditor open;
    auto& e = open.editor();
    e.setSize (2360, 1544);

    clickButton (e.aboutButton);
    auto& overlay = *e.aboutOverlay;
    ASSERT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.getBounds(), e.getLocalBounds());
    EXPECT_TRUE (overlay.getTransform().isIdentity());
    EXPECT_EQ (overlay.getCardBounds(), juce::Rectangle<int> (843, 495, 675, 554));
    EXPECT_EQ (overlay.getCloseButton().getBounds(), juce::Rectangle<int> (1122, 1001, 116, 34));
    EXPECT_TRUE (inFront (e, overlay));

    const auto picture = renderComponent (e, 0.5f);
    savePicture (picture, "about-panel-2x-window");

    // Releases on the card, its left and top edges included, keep it open; on the right or bottom edge
    // and beyond, they close it.
    const auto c = overlay.getCardBounds();
    MouseDriver mouse (overlay);

    for (const auto& inside : { c.getCentre(), c.getPosition(), juce::Point<int> (c.getRight() - 1, c.getBottom() - 1) })
    {
        mouse.press (inside.toFloat());
        mouse.release();
        EXPECT_TRUE (overlay.isVisible()) << inside.toString();
    }

    mouse.press ({ (float) c.getRight(), (float) c.getCentreY() });
    mouse.release();
    EXPECT_FALSE (overlay.isVisible());

    e.openAboutPanel();
    mouse.press ({ (float) c.getCentreX(), (float) c.getBottom() });
    mouse.release();
    EXPECT_FALSE (overlay.isVisible());

    e.openAboutPanel();
    clickButton (overlay.getCloseButton());
    EXPECT_FALSE (overlay.isVisible());

    // Resizing while it is open makes it cover the window again.
    e.openAboutPanel();
    e.setSize (1180, 772);
    EXPECT_EQ (overlay.getBounds(), e.getLocalBounds());
    EXPECT_EQ (overlay.getCardBounds(), juce::Rectangle<int> (340, 181, 500, 410));
}

TEST (AboutPanel, OpenAndCloseWithoutAPanelOnlyMoveTheButton)
{
    OpenEditor open;
    auto& e = open.editor();
    e.aboutOverlay.reset();

    e.openAboutPanel();
    e.closeAboutPanel();
    EXPECT_TRUE (inFront (e, e.aboutButton));
}
