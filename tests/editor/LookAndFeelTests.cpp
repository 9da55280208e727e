/*
 * Checks the shared button and popup-menu looks in two ways: the lookups for style, caption and
 * colour are compared with exact values, and what the looks draw is rendered and judged by its
 * pixels. A component id selects a button's style, which decides its caption box, font and LED, so
 * the drawing tests set StyledButtons beside ones that differ in id, caption or state. Popup items
 * are drawn by calling the look directly, except in the last test, which opens a real menu from a
 * combo box. The looks are shared objects, so a component that borrows one gives it back before it
 * is destroyed.
 */
#include "editor/look/SharedLookAndFeels.h"
#include "editor/support/EditorHarness.h"

using namespace halvane::test::editor;
using halvane::editor::halvaneButtonLookAndFeel;
using halvane::editor::halvaneComboLookAndFeel;
namespace buttonlook = halvane::editor::buttonlook;
namespace combolook = halvane::editor::combolook;

namespace
{
const juce::Colour backdrop (14, 17, 24);
// Eight ids with a style of their own and the empty id, which gives the neutral style.
// EveryStyleDrawsItsCaption counts to nine over this list, so its loop and sheet height must
// follow a change here.
const char* const styleIds[] = { "tab-button",           "primary-action",       "secondary-action",
                                 "panic-action",         "effect-toggle",        "engine-status-toggle",
                                 "engine-header-toggle", "filter-header-toggle", "" };

// A button styled the way the editor styles its own, looked after so no look outlives it.
struct StyledButton
{
    StyledButton (const juce::String& id, const juce::String& caption, bool on, int width = 120, int height = 30)
    {
        button.setComponentID (id);
        button.setButtonText (caption);
        button.setToggleState (on, juce::dontSendNotification);
        button.setLookAndFeel (&halvaneButtonLookAndFeel());
        button.setBounds (0, 0, width, height);
    }

    ~StyledButton() { button.setLookAndFeel (nullptr); }

    juce::Image render (float scale = 1.0f) { return renderOnBackground (button, backdrop, scale); }

    juce::TextButton button;
};

// Draws one item over the menu background, as it would lie in an open menu. A null textColour
// leaves the choice of colour to the look.
juce::Image renderItem (int width, int height, bool highlighted, bool active, const juce::String& text,
                        const juce::Colour* textColour = nullptr)
{
    return renderWith (width, height, backdrop, 1.0f,
                       [&] (juce::Graphics& g)
                       {
                           halvaneComboLookAndFeel().drawPopupMenuBackground (g, width, height);
                           // JUCE takes active before highlighted, the reverse of this helper's
                           // own parameters. Both are bool, so the compiler would not notice a
                           // swap.
                           halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, 0, width, height }, false, active, highlighted, false,
                                                                        false, text, {}, nullptr, textColour);
                       });
}

// Built from the code point, so the character does not depend on how the source file is encoded.
const juce::String star = juce::String::charToString ((juce::juce_wchar) 0x2605);
const juce::String hollowStar = juce::String::charToString ((juce::juce_wchar) 0x2606);
} // namespace

// The match is on the whole id: another case or one trailing space already falls back to neutral,
// with no error to show for it.
TEST (ButtonLook, StyleComesFromTheExactComponentId)
{
    EXPECT_EQ (buttonlook::styleForComponentId ("tab-button"), buttonlook::Style::tab);
    EXPECT_EQ (buttonlook::styleForComponentId ("effect-toggle"), buttonlook::Style::effectToggle);
    EXPECT_EQ (buttonlook::styleForComponentId ("engine-status-toggle"), buttonlook::Style::engineStatus);
    EXPECT_EQ (buttonlook::styleForComponentId ("Effect-Toggle"), buttonlook::Style::neutral);
    EXPECT_EQ (buttonlook::styleForComponentId (""), buttonlook::Style::neutral);
    EXPECT_EQ (buttonlook::styleForComponentId ("effect-toggle "), buttonlook::Style::neutral);
}

// The areas follow from the insets on a button 30 high. An effect toggle 60 wide loses 4 on each
// side and 18 more on the right, which leaves 60 - 8 - 18 = 34; at 61 the sum is 61 - 36 - 18 = 7.
// The primary style has the same 18 px insets at 61 but gives up nothing further, so it keeps 25.
TEST (ButtonLook, CaptionAreasFontsAndLines)
{
    using buttonlook::Style;
    struct Case
    {
        Style style;
        int width;
        juce::String text;
        bool on;
        juce::Rectangle<int> area;
        float font;
        int lines;
    };
    // The pairs 60 and 61, and 36 and 37, stand on either side of a limit, so a comparison changed
    // from "up to" to "below" fails here. Engine status needs both a one-line and a two-line
    // caption, since the line break lowers the font from 9.6 to 8.8 as well as raising the line
    // count.
    const Case cases[] = {
        { Style::effectToggle, 60, "CHORUS", false, { 4, 0, 34, 30 }, 13.0f, 1 }, // 4 px insets up to 60 wide
        { Style::effectToggle, 61, "CHORUS", false, { 18, 0, 7, 30 }, 13.0f, 1 }, // 18 px from 61, then 18 off the right
        { Style::primary, 61, "INSPIRE", false, { 18, 0, 25, 30 }, 13.0f, 1 },
        { Style::neutral, 36, "<", false, { 4, 0, 28, 30 }, 16.0f, 1 }, // narrow buttons get the larger font
        { Style::neutral, 37, "<", false, { 4, 0, 29, 30 }, 13.0f, 1 },
        { Style::tab, 90, "Main", true, { 6, 0, 78, 30 }, 12.4f, 1 },
        { Style::tab, 90, "Main", false, { 6, 0, 78, 30 }, 11.8f, 1 },
        { Style::engineStatus, 80, "OSC\nSYNC", true, { 4, 2, 72, 26 }, 8.8f, 2 },
        { Style::engineStatus, 80, "SYNC", true, { 4, 2, 72, 26 }, 9.6f, 1 },
        { Style::engineHeader, 80, "LAYER", false, { 5, 0, 60, 30 }, 8.6f, 1 },
        { Style::filterHeader, 80, "FILTER 1", false, { 7, 0, 53, 30 }, 13.0f, 1 },
        { Style::effectToggle, 10, "X", false, { 4, 0, 0, 30 }, 16.0f, 1 }, // smaller than its insets: empty, never negative
        { Style::filterHeader, 12, "X", false, { 7, 0, 0, 30 }, 16.0f, 1 },
    };

    for (const auto& c : cases)
    {
        const auto caption = buttonlook::captionFor (c.style, { 0, 0, c.width, 30 }, c.text, c.on, false);
        EXPECT_EQ (caption.area, c.area) << (int) c.style << " width " << c.width;
        EXPECT_FLOAT_EQ (caption.fontHeight, c.font) << (int) c.style << " width " << c.width;
        EXPECT_EQ (caption.lines, c.lines) << (int) c.style;
    }

    EXPECT_EQ (buttonlook::captionFor (Style::engineHeader, { 0, 0, 80, 30 }, "A", false, false).justification,
               juce::Justification (juce::Justification::centredLeft));
}

TEST (ButtonLook, LedsLightInTheGivenColoursOnlyOnToggleStyles)
{
    struct Case
    {
        const char* id;
        bool hasLed;
    };
    // The last two ids resolve to neutral: a misspelt toggle id must lose its LED and not get a
    // default one.
    const Case cases[] = { { "effect-toggle", true },         { "filter-header-toggle", true },
                           { "engine-header-toggle", true },  { "tab-button", false },
                           { "engine-status-toggle", false }, { "primary-action", false },
                           { "Effect-Toggle", false },        { "", false } };

    for (const auto& c : cases)
    {
        // Compare with the same body drawn without any LED: a neutral button with the same outline colour.
        const auto style = buttonlook::styleForComponentId (c.id);
        const auto led = buttonlook::ledFor (style);
        EXPECT_EQ (led.has_value(), c.hasLed) << c.id;

        for (const auto on : { true, false })
        {
            StyledButton withLed (c.id, {}, on);
            // "no-led" is no known id, so this button is drawn in the neutral style. Captions are
            // left empty so that no text can cover the LED.
            StyledButton plain ("no-led", {}, on);
            const auto image = withLed.render();
            const auto body = plain.render();

            if (! c.hasLed)
            {
                // Only ids that resolve to neutral can be compared pixel for pixel with the plain
                // button. The other styles without an LED may draw a different body, so for them
                // the check on ledFor has to do.
                if (style == buttonlook::Style::neutral)
                {
                    EXPECT_TRUE (imagesIdentical (image, body)) << c.id;
                }

                continue;
            }

            // Expected: the body under the socket, glow and core ellipses of the LED colour.
            const auto centre = buttonlook::ledCentre (withLed.button.getLocalBounds().toFloat(), *led).toInt();
            const auto colour = buttonlook::ledColour (on);
            // The layers are blended in painting order, black socket first, then glow, then core.
            // Blending is not commutative, so another order gives another colour. The tolerance of
            // 8 leaves room for rounding and for edges that do not fall on whole pixels.
            const auto expected = body.getPixelAt (centre.x, centre.y)
                                      .overlaidWith (juce::Colours::black.withAlpha (led->socketAlpha))
                                      .overlaidWith (colour.withAlpha (on ? led->glowAlphaOn : led->glowAlphaOff))
                                      .overlaidWith (colour.withAlpha (on ? led->coreAlphaOn : led->coreAlphaOff));
            EXPECT_TRUE (colourNear (image.getPixelAt (centre.x, centre.y), expected, 8)) << c.id << (on ? " on" : " off");
        }
    }

    EXPECT_EQ (buttonlook::ledColour (true), juce::Colour (82, 224, 126));
    EXPECT_EQ (buttonlook::ledColour (false), juce::Colour (70, 92, 128));
}

TEST (ButtonLook, TabsStatusTogglesAndActionsDrawTheirAccents)
{
    // A toggled tab carries its underline bar in the tab accent.
    StyledButton tabOn ("tab-button", {}, true, 90, 30);
    StyledButton tabOff ("tab-button", {}, false, 90, 30);
    const auto on = tabOn.render();
    const auto off = tabOff.render();
    // The row is 30 - 0.8 - 2 = 27.2, rounded to 27, and the column is the middle of the 90 px
    // button.
    const juce::Point<int> bar (45, juce::roundToInt (30.0f - 0.8f - 2.0f));
    EXPECT_TRUE (colourNear (on.getPixelAt (bar.x, bar.y), juce::Colour (156, 176, 210), 24));
    EXPECT_LT (off.getPixelAt (bar.x, bar.y).getBrightness(), 0.3f);

    // The status toggle's outline is green when on and red when off.
    StyledButton statusOn ("engine-status-toggle", {}, true, 90, 30);
    StyledButton statusOff ("engine-status-toggle", {}, false, 90, 30);
    // The middle of the top edge, one pixel down, where the outline runs and the corners do not
    // reach. Only the lead of one channel over the other is asked for, so the exact shade may
    // change.
    const auto greenEdge = statusOn.render().getPixelAt (45, 1);
    const auto redEdge = statusOff.render().getPixelAt (45, 1);
    EXPECT_GT (greenEdge.getGreen(), greenEdge.getRed() + 20);
    EXPECT_GT (redEdge.getRed(), redEdge.getGreen() + 20);

    // The panic button's rim glows red; a neutral one's is grey.
    StyledButton panic ("panic-action", {}, false, 90, 30);
    StyledButton neutral ("", {}, false, 90, 30);
    // Averages the top three rows from x 10 to 80, leaving 10 px at either end so that the corners
    // do not count.
    const auto glow = averageColour (panic.render(), { 10, 0, 70, 3 });
    const auto grey = averageColour (neutral.render(), { 10, 0, 70, 3 });
    EXPECT_GT (glow.getRed(), glow.getGreen() + 15);
    EXPECT_LT (std::abs ((int) grey.getRed() - (int) grey.getGreen()), 8);

    // Colours set through the button's colour ids change nothing in its look; neither does enablement.
    StyledButton coloured ("primary-action", "GO", false);
    // The button has a caption here, so a text colour taken from the colour ids would show in the
    // comparison as well as a body colour.
    const auto before = coloured.render();
    coloured.button.setColour (juce::TextButton::buttonColourId, juce::Colours::red);
    coloured.button.setColour (juce::TextButton::textColourOffId, juce::Colours::yellow);
    EXPECT_TRUE (imagesIdentical (coloured.render(), before));
    coloured.button.setEnabled (false);
    EXPECT_TRUE (imagesIdentical (coloured.render(), before));
}

TEST (ButtonLook, EveryStyleDrawsItsCaption)
{
    juce::Component sheet;
    // Two columns for off and on, nine rows for the styles. Cells are 150 by 40 and buttons 140 by
    // 32, so the last one starts at (155, 324) and ends at (295, 356), inside the 300 by 360
    // sheet.
    sheet.setSize (2 * 150, 9 * 40);
    // Held by pointer because the sheet keeps the address of each button, which must not change
    // while the vector grows.
    std::vector<std::unique_ptr<StyledButton>> buttons;

    for (int i = 0; i < 9; ++i)
        for (int on = 0; on < 2; ++on)
        {
            const juce::String id (styleIds[i]);
            // Engine status gets a caption with a line break so that its two-line layout is drawn
            // too. The empty id has nothing to show in capitals and gets a word of its own.
            const auto caption =
                id == "engine-status-toggle" ? juce::String ("OSC\nSYNC") : (id.isEmpty() ? juce::String ("NEUTRAL") : id.toUpperCase());
            auto styled = std::make_unique<StyledButton> (id, caption, on == 1, 140, 32);
            styled->button.setTopLeftPosition (on * 150 + 5, i * 40 + 4);
            sheet.addAndMakeVisible (styled->button);

            // Text pixels exist: the caption changes the caption area against an empty caption.
            StyledButton empty (id, {}, on == 1, 140, 32);
            const auto area =
                buttonlook::captionFor (buttonlook::styleForComponentId (id), { 0, 0, 140, 32 }, caption, on == 1, false).area;
            // Only the caption's own area is counted, so a caption drawn elsewhere does not pass.
            // The twin has the same id, state and size, which leaves the text as the only
            // difference.
            EXPECT_GT (countDifferentPixels (styled->render(), empty.render(), area, 30), 15) << "'" << id << "'" << (on ? " on" : " off");

            buttons.push_back (std::move (styled));
        }

    for (const auto scale : { 1.0f, 2.0f })
        savePicture (renderOnBackground (sheet, backdrop, scale), "buttons-every-style-" + juce::String ((int) scale) + "x");

    // addAndMakeVisible takes no ownership, so the buttons are taken off the sheet before the
    // vector deletes them.
    for (auto& b : buttons)
        sheet.removeChildComponent (&b->button);
}

TEST (PopupLook, StarredItemsGetAPlateAndBrighterText)
{
    // Only a filled star at the very start counts. The hollow star marks an ordinary item, and a
    // filled one further on is part of the name.
    EXPECT_TRUE (combolook::isStarred (star + " Ethereal Horizons"));
    EXPECT_FALSE (combolook::isStarred (hollowStar + " Ethereal Horizons"));
    EXPECT_FALSE (combolook::isStarred ("Pad " + star));
    EXPECT_FALSE (combolook::isStarred (""));

    const int w = 220, h = 24;
    // x 8 lies on the plate but left of the text area, which starts at 12, so no glyph can disturb
    // the colour read there. x 2 lies outside the plate.
    const juce::Point<int> plate (8, 12), outside (2, 12);
    const auto background =
        renderWith (w, h, backdrop, 1.0f, [&] (juce::Graphics& g) { halvaneComboLookAndFeel().drawPopupMenuBackground (g, w, h); });

    // Not highlighted: a favourite has its faint pale plate; any other item has none.
    const auto favourite = renderItem (w, h, false, true, star + " Ethereal Horizons");
    const auto ordinary = renderItem (w, h, false, true, hollowStar + " Ethereal Horizons");
    EXPECT_TRUE (colourNear (favourite.getPixelAt (plate.x, plate.y),
                             background.getPixelAt (plate.x, plate.y).overlaidWith (juce::Colour (200, 208, 230).withAlpha (0.08f)), 3));
    EXPECT_EQ (ordinary.getPixelAt (plate.x, plate.y), background.getPixelAt (plate.x, plate.y));
    EXPECT_EQ (favourite.getPixelAt (outside.x, outside.y), background.getPixelAt (outside.x, outside.y));

    // Highlighted: the plate's middle is tinted pale blue-grey for favourites, wine red for others.
    const auto hotFavourite = renderItem (w, h, true, true, star + " Ethereal Horizons");
    const auto hotOrdinary = renderItem (w, h, true, true, hollowStar + " Ethereal Horizons");
    const juce::Point<int> middle (w / 2 - 8, 2);
    const auto paleTint = hotFavourite.getPixelAt (middle.x, middle.y);
    const auto wineTint = hotOrdinary.getPixelAt (middle.x, middle.y);
    const auto under = background.getPixelAt (middle.x, middle.y);
    EXPECT_GT (paleTint.getBlue(), wineTint.getBlue());
    // Compares what the highlight adds to each channel over the bare background, not the colours
    // themselves, since the backdrop is bluish to begin with. Red has to gain over 4 levels more
    // than blue.
    EXPECT_GT ((int) wineTint.getRed() - (int) under.getRed(), (int) wineTint.getBlue() - (int) under.getBlue() + 4);

    // Text exists and sits left in the text area.
    const auto textArea = combolook::textArea ({ 0, 0, w, h });
    EXPECT_EQ (textArea, juce::Rectangle<int> (12, 0, w - 24, h));
    // Only the left 60 px of the 196 px text area are counted, so a caption centred or set to the
    // right would leave too few changed pixels.
    EXPECT_GT (countDifferentPixels (ordinary, background, textArea.withWidth (60), 30), 20);

    juce::Component sheet;
    sheet.setSize (w, 6 * h);
    const auto picture = renderWith (
        w, 6 * h, backdrop, 2.0f,
        [&] (juce::Graphics& g)
        {
            halvaneComboLookAndFeel().drawPopupMenuBackground (g, w, 6 * h);
            const juce::Colour supplied (255, 190, 82);
            // One row for each kind of item: a favourite, a highlighted favourite, a separator, a
            // highlighted and ticked item, an inactive one, and one with a supplied colour. This
            // picture is saved for looking at and nothing is asserted on it.
            halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, 0, w, h }, false, true, false, false, false, star + " Ethereal Horizons",
                                                         {}, nullptr, nullptr);
            halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, h, w, h }, false, true, true, false, false, star + " Glass Cathedral", {},
                                                         nullptr, nullptr);
            halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, 2 * h, w, h }, true, true, false, false, false, {}, {}, nullptr, nullptr);
            halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, 3 * h, w, h }, false, true, true, true, false, hollowStar + " Slow Tides",
                                                         {}, nullptr, nullptr);
            halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, 4 * h, w, h }, false, false, false, false, false, hollowStar + " Inactive",
                                                         {}, nullptr, nullptr);
            halvaneComboLookAndFeel().drawPopupMenuItem (g, { 0, 5 * h, w, h }, false, true, false, false, false,
                                                         hollowStar + " Supplied colour", {}, nullptr, &supplied);
        });
    savePicture (picture, "popup-items-2x");
}

// The star picks the base colour unless one is supplied, and the item's state picks the alpha:
// 0.35 when inactive, otherwise 0.96 with a star and 0.82 without.
TEST (PopupLook, TextColoursFollowActivityHighlightAndStar)
{
    const juce::Colour pale (200, 208, 230), plain (178, 188, 214), supplied (255, 190, 82);
    const auto starred = star + " A";
    const auto other = hollowStar + " A";

    struct Case
    {
        juce::String text;
        bool active, highlighted;
        const juce::Colour* supplied;
        juce::Colour expected;
    };
    // The fourth case is inactive and highlighted at once, and inactivity wins. The fifth is the
    // only one brightened: highlighting an active item without a star lifts the colour and leaves
    // it fully opaque.
    const Case cases[] = {
        { starred, true, false, nullptr, pale.withAlpha (0.96f) },
        { other, true, false, nullptr, plain.withAlpha (0.82f) },
        { other, false, false, nullptr, plain.withAlpha (0.35f) },
        { starred, false, true, nullptr, pale.withAlpha (0.35f) },
        { other, true, true, nullptr, plain.brighter (0.18f) },
        { other, true, false, &supplied, supplied.withAlpha (0.82f) }, // a supplied colour keeps the alpha rules
        { starred, true, false, &supplied, supplied.withAlpha (0.96f) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (combolook::textColour (c.text, c.active, c.highlighted, c.supplied), c.expected) << c.text << c.active << c.highlighted;

    EXPECT_FLOAT_EQ (halvaneComboLookAndFeel().getPopupMenuFont().getHeight(), 13.0f);

    // Narrow items clamp: a zero-width plate and text area, nothing negative.
    EXPECT_EQ (combolook::plateArea ({ 0, 0, 6, 20 }).getWidth(), 0.0f);
    // The text area takes 12 off each side, which from 20 would leave -4, so the width stops at 0.
    EXPECT_EQ (combolook::textArea ({ 0, 0, 20, 20 }).getWidth(), 0);
}

TEST (PopupLook, AComboBoxOpensItsMenuInTheSharedLook)
{
    HALVANE_REQUIRE_DISPLAY();

    juce::ComboBox combo;
    // Item ids are counted from 1, because a ComboBox keeps 0 for "nothing selected".
    combo.addItemList ({ star + " Ethereal Horizons", hollowStar + " Glass Cathedral", hollowStar + " Slow Tides" }, 1);
    combo.setLookAndFeel (&halvaneComboLookAndFeel());
    combo.setSelectedItemIndex (1, juce::dontSendNotification);

    {
        // The inner block closes the window while the combo box still has its look. The look is
        // taken off only afterwards.
        ScopedDesktopWindow window (combo, { 100, 100, 240, 28 });
        EXPECT_TRUE (combo.isShowing());

        combo.showPopup();
        // The menu opens without blocking, so messages are pumped to let it appear before it is
        // looked for.
        pumpMessages();

        // The menu is a desktop window of its own and not a child of the combo box, so it is found
        // as a showing desktop component other than the combo. The last one found is used, so
        // another window left open by a test could be taken for it.
        juce::Component* menu = nullptr;
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent (i); c != &combo && c->isShowing())
                menu = c;

        ASSERT_NE (menu, nullptr);
        // Compares addresses: the menu must use the very object that the combo box was given, not
        // another look that resembles it.
        EXPECT_EQ (&menu->getLookAndFeel(), &halvaneComboLookAndFeel());

        const auto image = renderComponent (*menu, 2.0f);
        savePicture (image, "popup-menu-from-combo-2x");
        EXPECT_GT (countBrightPixels (image, image.getBounds(), 0.55f), 40);

        // Dismissing is followed by another pump so that the menu can finish closing while the
        // combo box and its window still exist.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessages();
    }

    combo.setLookAndFeel (nullptr);
}
