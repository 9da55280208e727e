/*
 * Tests the editor's Presets page at two levels. The PresetRows tests call the row-building
 * functions directly with small literal catalogues, while the PresetsPage tests open a whole
 * editor, work its controls and then compare the page, the preset bar and the processor. Source,
 * category and search text decide which rows are listed, a row carries the index of its preset,
 * and selecting a row loads that preset into the processor. The playing preset in turn decides
 * which row is selected and what the favourite button does. A test that changes the processor
 * directly calls syncFromProcessor() on the page before it checks rows that depend on the change.
 */
#include "editor/pages/CuratedVariations.h"
#include "editor/support/EditorFixture.h"

#include <functional>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace presetrows = halvane::editor::presetrows;
namespace presetlist = halvane::editor::presetlist;
namespace curated = halvane::editor::curated;

namespace
{
// The bytes go through fromUTF8 because a juce::String made from a plain char pointer expects
// ASCII. The bar's favourite button shows the star alone, the page's button shows it with the word
// after two spaces.
const juce::String filledStar = juce::String::fromUTF8 ("\xe2\x98\x85");
const juce::String outlineStar = juce::String::fromUTF8 ("\xe2\x98\x86");
const juce::String marked = filledStar + "  FAVOURITE";
const juce::String unmarked = outlineStar + "  FAVOURITE";

// Keeps the order of the rows, so comparing the result with another list checks the sorting as
// well as the contents.
juce::StringArray rowNames (const Editor::PresetsPage& page)
{
    juce::StringArray names;
    for (const auto& row : page.getRows())
        names.add (row.name);
    return names;
}

// Finds a row by preset index and not by name, because a user preset may share its name with a
// factory preset. The result is -1 when no row has the index, the same value the list gives for
// "nothing selected".
int rowIndexOf (const Editor::PresetsPage& page, int presetIndex)
{
    const auto& rows = page.getRows();
    for (size_t k = 0; k < rows.size(); ++k)
        if (rows[k].presetIndex == presetIndex)
            return (int) k;
    return -1;
}

// Picks the first item whose text matches exactly, and hands its item ID, not its position, to
// chooseItem. The function must return void because FAIL() returns from it without a value. A
// missing item therefore ends this helper but not the calling test.
void chooseText (juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            return chooseItem (box, box.getItemId (i));

    FAIL() << "no item " << text;
}

// Text typed into the search field; the editor tells its listeners asynchronously, as with real keys.
void typeSearch (Editor::PresetsPage& page, const juce::String& text)
{
    // The second argument asks for a change message. Without the pump after it, that message would
    // still be waiting and the test would look at rows made with the old search text.
    page.getSearchEditor().setText (text, true);
    pumpMessages();
}

// Saves the current sound as a user preset file (as a user would from the dialog).
int saveUserPreset (HalvaneStrellAudioProcessor& p, const juce::String& name, const juce::String& category)
{
    // Saving into a folder that does not exist fails, so the folder has to be there first.
    userPresetFolder().createDirectory();
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE (p.saveCurrentPresetToFile (userPresetFolder().getChildFile (name + ".hspreset"), name, category));
    // A successful save makes the new preset the current one, so this is the index of the saved
    // preset. The page has not been synchronised at this point; callers do that themselves before
    // they look for the row.
    return p.getCurrentFactoryPresetIndex();
}
} // namespace

//==============================================================================
TEST (PresetRows, SourceCategoryAndSearchRules)
{
    EXPECT_EQ (presetrows::sourceFromText (""), presetrows::Source::all);
    EXPECT_EQ (presetrows::sourceFromText ("Factory"), presetrows::Source::factory);
    EXPECT_EQ (presetrows::sourceFromText ("User"), presetrows::Source::user);
    EXPECT_EQ (presetrows::sourceFromText ("Favourites"), presetrows::Source::favourites);
    // Favourites override whatever category is passed in, an empty category means the whole list,
    // and a named category under another source stays as it is.
    EXPECT_EQ (presetrows::listCategory (presetrows::Source::favourites, "Pads"), "Favourites");
    EXPECT_EQ (presetrows::listCategory (presetrows::Source::user, ""), "All Presets");
    EXPECT_EQ (presetrows::listCategory (presetrows::Source::factory, "Keys"), "Keys");

    // The cases behave like a search in the single string "Amber Memory Pads". "ry pa" is found
    // across the joining space, while "memorypads" is not. Spaces around the search text are
    // dropped, but those inside it count: "amber  memory" with two spaces finds nothing.
    struct Case
    {
        const char* search;
        bool matches;
    };

    // "Amber Memory" in "Pads": the needle may sit in the name, in the category or across the space.
    const Case cases[] = {
        { "", true },
        { "   ", true },
        { "amber", true },
        { "AMBER", true },
        { "  Memory  ", true },
        { "pads", true },
        { "memory pads", true },
        { "ry pa", true },
        { "ber mem", true },
        { "mem ory", false },
        { "amber  memory", false },
        { "keys", false },
        { "memorypads", false },
    };

    // The text goes through searchNeedle first, as matchesSearch takes a prepared needle. The
    // quotes in the message make a blank search text visible when a case fails.
    for (const auto& c : cases)
        EXPECT_EQ (presetrows::matchesSearch ("Amber Memory", "Pads", presetrows::searchNeedle (c.search)), c.matches)
            << "'" << c.search << "'";
}

TEST (PresetRows, RowsKeepTheirOwnPresetIndex)
{
    // Factory 0-2, user 3-5; user 3 shares factory 0's name and category.
    const std::vector<presetlist::StoredPreset> catalogue {
        { "Amber", "Pads", true, true },   { "Glass", "Keys", true, false }, { "Dust", "Pads", true, false },
        { "Amber", "Pads", false, false }, { "Mine", "User", false, true },  { "Room", "Keys", false, false },
    };

    // One choice of source, category and search text, with the preset indices expected in row
    // order. The indices are positions in the catalogue above, so the two "Amber" entries stay
    // distinguishable as 0 and 3.
    struct Case
    {
        presetrows::Source source;
        const char* category;
        const char* search;
        std::vector<int> indices;
    };

    using S = presetrows::Source;
    // Favourites lead across both kinds, then factory presets, then user presets, each group in
    // catalogue order. For all sources and all categories the favourites 0 and 4 come first, then
    // factory 1 and 2, then user 3 and 5. The search "keys" finds 1 and 5 through their category
    // alone, since neither name contains it.
    const Case cases[] = {
        { S::all, "All Presets", "", { 0, 4, 1, 2, 3, 5 } }, // favourites first, factory before user
        { S::all, "Pads", "", { 0, 2, 3 } },
        { S::all, "User", "", { 4, 3, 5 } }, // every user preset
        { S::factory, "All Presets", "", { 0, 1, 2 } },
        { S::user, "All Presets", "", { 4, 3, 5 } },
        { S::user, "Pads", "", { 3 } }, // the user "Amber" as itself
        { S::user, "Keys", "", { 5 } },
        { S::favourites, "Pads", "", { 0, 4 } }, // the category is ignored
        { S::all, "All Presets", "amber", { 0, 3 } },
        { S::all, "All Presets", "keys", { 1, 5 } },
        { S::all, "Nothing", "", {} },
    };

    for (const auto& c : cases)
    {
        const auto rows = presetrows::buildRows (catalogue, c.source, c.category, presetrows::searchNeedle (c.search));
        std::vector<int> indices;

        for (const auto& row : rows)
        {
            // The index is used to look up the stored entry, so a row that carried the right name
            // with another preset's index would fail either here or in the comparison of the index
            // lists.
            indices.push_back (row.presetIndex);
            const auto& stored = catalogue[(size_t) row.presetIndex];
            EXPECT_EQ (row.name, stored.name);
            EXPECT_EQ (row.category, stored.category);
            EXPECT_EQ (row.isFactory, stored.isFactory);
            EXPECT_EQ (row.isFavourite, stored.favourite);
        }

        EXPECT_EQ (indices, c.indices) << c.category << " / " << c.search;
    }

    // The current preset's row: by index when it has one, by name for a generated sound.
    const auto rows = presetrows::buildRows (catalogue, S::all, "Pads", {});
    // The rows hold presets 0, 2 and 3, so preset 3 is in row 2, although row 0 has the same name.
    // A valid index that isn't listed gives -1 with no second try by name. Only index -1 falls
    // back to the name, which finds "Dust" in row 1.
    EXPECT_EQ (presetrows::rowForCurrentPreset (rows, 3, "Amber"), 2);
    EXPECT_EQ (presetrows::rowForCurrentPreset (rows, 0, "Amber"), 0);
    EXPECT_EQ (presetrows::rowForCurrentPreset (rows, 5, "Room"), -1) << "not listed";
    EXPECT_EQ (presetrows::rowForCurrentPreset (rows, -1, "Dust"), 1);
    EXPECT_EQ (presetrows::rowForCurrentPreset (rows, -1, "Inspired Pads 4"), -1);
    // A sound with neither index nor name must select nothing.
    EXPECT_EQ (presetrows::rowForCurrentPreset (rows, -1, ""), -1);
}

//==============================================================================
TEST (PresetsPage, AFreshPageListsTheWholeLibraryWithTheCurrentPresetSelected)
{
    OpenEditor open;
    auto& page = open.editor().presetsPage;
    auto& p = open.processor();

    EXPECT_EQ (page.sourceBox.getText(), "All");
    EXPECT_EQ (page.sourceBox.getNumItems(), 4);
    EXPECT_EQ (page.categoryBox.getText(), "All Presets");
    EXPECT_EQ (page.categoryBox.getNumItems(), p.getFactoryCategories().size());
    // Both the row vector and the count reported to the list box are checked, as the list box
    // draws and selects by that count.
    EXPECT_EQ ((int) page.getRows().size(), p.getNumFactoryPresets());
    EXPECT_EQ (page.getNumRows(), p.getNumFactoryPresets());
    EXPECT_EQ (page.presetList.getSelectedRow(), 0);
    EXPECT_EQ (page.getRows()[0].name, "Amber Memory");
    EXPECT_EQ (page.favouriteButton.getButtonText(), unmarked);
    EXPECT_TRUE (page.favouriteButton.isEnabled());
    EXPECT_EQ (page.presetList.getRowHeight(), 34);

    // Under every category the rows are the library's own list, in its order.
    for (const auto& category : p.getFactoryCategories())
    {
        chooseText (page.categoryBox, category);
        // Compares names in order, so a category that lists the right presets in another order
        // fails too.
        EXPECT_EQ (rowNames (page), p.getFactoryPresetNames (category)) << category;
    }
}

TEST (PresetsPage, LayoutAtThePageSize)
{
    OpenEditor open;
    auto& page = open.editor().presetsPage;

    // The four panels form two columns with gaps of 14 between them. The left column ends at 22 +
    // 640 = 662 and the right one starts at 676; the browser ends at 20 + 470 = 490 and the
    // actions start at 504. Both columns end at 700, so a change to one height needs a matching
    // change to its neighbour.
    EXPECT_EQ (page.getBrowserBounds(), juce::Rectangle<int> (22, 20, 640, 470));
    EXPECT_EQ (page.getActionsBounds(), juce::Rectangle<int> (22, 504, 640, 196));
    EXPECT_EQ (page.getSummaryBounds(), juce::Rectangle<int> (676, 20, 482, 286));
    EXPECT_EQ (page.getSnapshotBounds(), juce::Rectangle<int> (676, 320, 482, 380));

    // Controls sit 18 inside the browser panel, from 40 to 644, and the filter controls are 10
    // apart. The search field ends at 370 + 274 = 644, level with the right edge of the list at 40
    // + 604.
    const std::pair<juce::Component*, juce::Rectangle<int>> controls[] = {
        { &page.sourceBox, { 40, 94, 132, 34 } },          { &page.categoryBox, { 182, 94, 178, 34 } },
        { &page.getSearchEditor(), { 370, 94, 274, 34 } }, { &page.presetList, { 40, 138, 604, 282 } },
        { &page.inspireButton, { 40, 556, 130, 32 } },     { &page.evolveButton, { 180, 556, 130, 32 } },
        { &page.curatedButton, { 320, 556, 160, 32 } },    { &page.loadSelectedButton, { 40, 600, 142, 32 } },
        { &page.favouriteButton, { 192, 600, 126, 32 } },  { &page.saveUserButton, { 328, 600, 144, 32 } },
        { &page.loadFileButton, { 482, 600, 132, 32 } },
    };

    for (const auto& [component, bounds] : controls)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();

    const juce::TextButton* buttons[] = { &page.loadSelectedButton, &page.favouriteButton, &page.saveUserButton, &page.loadFileButton,
                                          &page.inspireButton,      &page.evolveButton,    &page.curatedButton };
    // Matched to the buttons above by position, so the two arrays must be kept in the same order
    // and at the same length.
    const char* const ids[] = { "primary-action", "secondary-action", "secondary-action", "secondary-action",
                                "primary-action", "secondary-action", "primary-action" };

    for (size_t k = 0; k < std::size (buttons); ++k)
        EXPECT_EQ (buttons[k]->getComponentID(), ids[k]);
}

TEST (PresetsPage, SourceCategoryAndSearchFilterTheList)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    auto& p = open.processor();

    // Two favourites, then the source "Favourites": the category box reads so and is disabled.
    for (const auto index : { 3, 25 })
    {
        // The favourite button acts on the playing preset, so each one has to be loaded before the
        // click.
        p.loadFactoryPreset (index);
        clickButton (page.favouriteButton);
    }

    chooseText (page.sourceBox, "Favourites");
    EXPECT_EQ (page.categoryBox.getText(), "Favourites");
    EXPECT_FALSE (page.categoryBox.isEnabled());
    // Fatal, because the lines below index into the rows.
    ASSERT_EQ (page.getRows().size(), 2u);
    EXPECT_EQ (page.getRows()[0].presetIndex, 3);
    EXPECT_TRUE (page.getRows()[1].isFavourite);

    chooseText (page.sourceBox, "Factory");
    EXPECT_TRUE (page.categoryBox.isEnabled());
    // Leaving the favourites source gives the category box its ordinary items back and starts it
    // at the whole list.
    EXPECT_EQ (page.categoryBox.getText(), "All Presets");
    EXPECT_EQ (page.getRows()[0].presetIndex, 3) << "favourites first";
    EXPECT_EQ (page.getRows()[1].presetIndex, 25);

    // A user preset in "Keys": listed under "User" with every category that takes it in.
    const auto userIndex = saveUserPreset (p, "Night Keys", "Keys");
    // The save went straight through the processor, so the page needs this call before its rows
    // can include the new preset.
    page.syncFromProcessor();
    chooseText (page.sourceBox, "User");
    ASSERT_EQ (page.getRows().size(), 1u);
    EXPECT_EQ (page.getRows()[0].presetIndex, userIndex);
    chooseText (page.categoryBox, "Keys");
    EXPECT_EQ (page.getRows().size(), 1u);
    chooseText (page.categoryBox, "Pads");
    EXPECT_TRUE (page.getRows().empty());

    // Search: case-insensitive, on name and category, every keystroke.
    chooseText (page.sourceBox, "All");
    // The category was left at "Pads", which would hide the "Keys" presets from the search below.
    chooseText (page.categoryBox, "All Presets");
    typeSearch (page, "  KEYS ");
    // A copy of the rows, so it can still be compared after the page has built its list anew.
    const auto keys = page.getRows();
    ASSERT_FALSE (keys.empty());

    for (const auto& row : keys)
        EXPECT_TRUE (row.name.containsIgnoreCase ("keys") || row.category.containsIgnoreCase ("keys")) << row.name;

    EXPECT_NE (rowIndexOf (page, userIndex), -1);
    EXPECT_EQ (page.getNumRows(), (int) keys.size());

    typeSearch (page, "no preset has this");
    EXPECT_TRUE (page.getRows().empty());
    // The two numbers have different sources. The first counts built-in presets and stays at 280
    // although a user preset was saved, while the second is the number of rows left by the
    // filters.
    EXPECT_EQ (presetrows::footerText (p.getBuiltInFactoryPresetCount(), page.getNumRows()), "280 factory presets  |  0 visible");
    EXPECT_EQ (presetrows::browserSubtitle (p.getBuiltInFactoryPresetCount()),
               "280 hand-tailored cinematic factory sounds, user presets, favourites and search");
    // The playing preset is no longer among the rows, so none is selected.
    EXPECT_EQ (page.presetList.getSelectedRow(), -1);

    typeSearch (page, {});
    // Despite its name, getNumFactoryPresets() also counts user presets: the full list here
    // includes the saved "Night Keys".
    EXPECT_EQ ((int) page.getRows().size(), p.getNumFactoryPresets());
}

// The footer's count of visible presets is outside the list: a keystroke that changes it repaints it.
TEST (PresetsPage, TheFooterFollowsTheSearchAsItIsTyped)
{
    OpenEditor open;
    auto& e = open.editor();
    // JUCE drops repaints of a component that isn't visible, so the page has to be showing before
    // its repaints can be counted.
    e.switchToPage (Editor::pagePresets);
    auto& page = e.presetsPage;
    RepaintCounter repaints (page);

    typeSearch (page, "no preset has this");
    ASSERT_TRUE (page.getRows().empty());
    EXPECT_TRUE (repaints.repaintedArea().containsRectangle (page.getFooterBounds()));

    // Forgets the area gathered so far, which already includes the footer. The second search also
    // finds nothing, so the count stays at 0 and the footer needs no new paint.
    repaints.reset();
    typeSearch (page, "no preset has this either");
    EXPECT_FALSE (repaints.repaintedArea().intersectsRectangle (page.getFooterBounds())) << "the count did not change";
}

TEST (PresetsPage, SelectingARowLoadsItByMouseOrKeyboard)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    auto& p = open.processor();

    chooseText (page.categoryBox, "Keys");
    // A copy, because loading a preset rebuilds the page's rows while the test goes on comparing
    // with these.
    const auto rows = page.getRows();
    ASSERT_GE (rows.size(), 3u);

    // Selecting is all it takes: the list's selection change loads the preset, with no separate
    // click.
    page.presetList.selectRow (1);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), rows[1].presetIndex);
    EXPECT_EQ (e.cachedPresetName, rows[1].name);
    EXPECT_EQ (e.cachedPresetCategory, "Keys");
    EXPECT_EQ (page.presetList.getSelectedRow(), 1) << "the rebuilt list re-selects it without loading again";
    EXPECT_EQ (e.presetBox.getText(), rows[1].name) << "the bar keeps its category and shows the name";

    // The editor's timer sees nothing new: no second synchronisation.
    const auto syncs = page.getSyncCount();
    fireTimer (e);
    EXPECT_EQ (page.getSyncCount(), syncs);

    // The keyboard moves the selection, and every move loads.
    page.presetList.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), rows[2].presetIndex);
    page.presetList.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), rows[1].presetIndex);

    // Choosing the selected row again loads nothing; LOAD SELECTED reloads it over any edits.
    auto* tone = open.live.tree().getParameter ("tone");
    const auto stored = tone->getValue();
    // Parameter values run from 0 to 1. Choosing 0.9 for a low value and 0.1 for a high one keeps
    // the edit at least 0.4 away from the stored value, so the two checks below can't pass by
    // chance.
    tone->setValueNotifyingHost (stored < 0.5f ? 0.9f : 0.1f);
    // The row is already selected, so the list reports no change and the edited value stays.
    page.presetList.selectRow (1);
    EXPECT_NE (tone->getValue(), stored);
    clickButton (page.loadSelectedButton);
    EXPECT_FLOAT_EQ (tone->getValue(), stored);

    // A row the list no longer has loads nothing.
    page.loadPresetRow ((int) rows.size());
    page.loadPresetRow (-1);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), rows[1].presetIndex);
}

TEST (PresetsPage, AUserPresetNamedLikeAFactoryPresetIsListedLoadedAndMarkedAsItself)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    auto& p = open.processor();
    const auto factoryCount = p.getBuiltInFactoryPresetCount();

    const auto userIndex = saveUserPreset (p, "Amber Memory", "Pads");
    // Built-in presets take the indices from 0 to factoryCount - 1, and user presets come after
    // them.
    ASSERT_GE (userIndex, factoryCount);
    page.syncFromProcessor();

    // Listed under "All" twice, each as itself, with the playing one selected.
    const auto userRow = rowIndexOf (page, userIndex);
    ASSERT_NE (userRow, -1);
    EXPECT_NE (rowIndexOf (page, 0), -1);
    EXPECT_FALSE (page.getRows()[(size_t) userRow].isFactory);
    EXPECT_EQ (page.presetList.getSelectedRow(), userRow);

    chooseText (page.sourceBox, "User");
    ASSERT_EQ (page.getRows().size(), 1u);
    EXPECT_EQ (page.getRows()[0].presetIndex, userIndex);
    EXPECT_EQ (page.presetList.getSelectedRow(), 0);

    // Loading the factory row and back loads each one.
    chooseText (page.sourceBox, "All");
    // The row is looked up again for each selection, because a rebuilt list may have moved it.
    page.presetList.selectRow (rowIndexOf (page, 0));
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), 0);
    EXPECT_TRUE (p.isCurrentPresetFactory());
    page.presetList.selectRow (rowIndexOf (page, userIndex));
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), userIndex);
    EXPECT_EQ (page.presetList.getSelectedRow(), rowIndexOf (page, userIndex));

    // Its favourite button marks the user preset, not the factory one.
    clickButton (page.favouriteButton);
    // The second argument tells the two kinds apart, true for factory and false for user. The name
    // alone would mark both presets here.
    EXPECT_TRUE (p.isPresetFavourite ("Amber Memory", false));
    EXPECT_FALSE (p.isPresetFavourite ("Amber Memory", true));
    EXPECT_EQ (page.favouriteButton.getButtonText(), marked);
    EXPECT_TRUE (page.getRows()[0].isFavourite);
    EXPECT_FALSE (page.getRows()[0].isFactory) << "the marked user preset now leads the list";
    EXPECT_EQ (page.presetList.getSelectedRow(), 0);
}

TEST (PresetsPage, TheFavouriteButtonActsOnWhatPlays)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    auto& p = open.processor();

    // Marks and unmarks the playing preset, and the preset bar follows.
    clickButton (page.favouriteButton);
    EXPECT_TRUE (p.isPresetFavourite ("Amber Memory", true));
    EXPECT_EQ (page.favouriteButton.getButtonText(), marked);
    EXPECT_EQ (e.favouriteButton.getButtonText(), filledStar);
    EXPECT_TRUE (page.getRows()[0].isFavourite);
    clickButton (page.favouriteButton);
    EXPECT_FALSE (p.isPresetFavourite ("Amber Memory", true));

    // A curated variation, saved as a user preset, and then another variation of the same base under
    // the same name: the new sound is in no library, so the button stays disabled and marks nothing.
    chooseText (page.categoryBox, "Pads");
    clickButton (page.curatedButton);
    const auto name = p.getCurrentPresetName();
    ASSERT_TRUE (name.startsWith ("Variation - "));
    // A generated sound has no preset index, so there is nothing for a favourite to refer to until
    // it is saved.
    EXPECT_FALSE (page.favouriteButton.isEnabled());
    EXPECT_EQ (page.favouriteButton.getButtonText(), unmarked);

    saveUserPreset (p, name, "Pads");
    page.syncFromProcessor();
    EXPECT_TRUE (page.favouriteButton.isEnabled()) << "the saved preset plays";

    auto variation = p.captureCurrentPresetData();
    // Halving the attack gives a sound that differs from the saved preset but keeps its name. The
    // index then has to be -1, and the button must go by that and not by the matching name.
    variation.attack *= 0.5f;
    p.applyPresetData (variation);
    page.syncFromProcessor();
    ASSERT_EQ (p.getCurrentPresetName(), name);
    ASSERT_EQ (p.getCurrentFactoryPresetIndex(), -1);
    EXPECT_FALSE (page.favouriteButton.isEnabled());
    EXPECT_EQ (page.favouriteButton.getButtonText(), unmarked);

    // Runs the handler directly, so the disabled state of the button doesn't stand in the way and
    // the handler's own check is what gets tested.
    page.favouriteButton.onClick();
    EXPECT_FALSE (p.isPresetFavourite (name, false)) << "even a forced click marks nothing";
    EXPECT_TRUE (open.alerts->failures.empty());
}

TEST (PresetsPage, AFavouriteThatCannotBeWrittenIsTold)
{
    OpenEditor open;
    auto& page = open.editor().presetsPage;

    const auto favourites = open.processor().getPresetFavouritesFile();
    // Removes any favourites file and puts a folder in its place: creating "keep" also creates its
    // parent folders. A file can't be written to a path that is a folder, so the next mark fails
    // on disk.
    favourites.deleteRecursively();
    ASSERT_TRUE (favourites.getChildFile ("keep").create());

    clickButton (page.favouriteButton);
    // The text stays unmarked because the button must show what was stored, not what was clicked.
    EXPECT_EQ (page.favouriteButton.getButtonText(), unmarked);
    ASSERT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_TRUE (open.alerts->failures[0].message.contains (favourites.getFullPathName()));

    // Takes the folder away again so that the path is free for a real favourites file.
    favourites.deleteRecursively();
}

TEST (PresetsPage, SaveAndLoadGoThroughTheEditorsDialogsAndTellFailures)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    auto& p = open.processor();
    userPresetFolder().createDirectory();

    // A save into a folder that does not exist fails and is told; nothing changes.
    clickButton (page.saveUserButton);
    ASSERT_EQ (open.dialogs->opened.size(), 1u);
    EXPECT_EQ (open.dialogs->opened[0].request.title, "Save Halvane Strell X preset");
    // The answer stands in for the user's choice in the dialog. The folder "missing" was not
    // created, so the file can't be written.
    open.dialogs->answer (userPresetFolder().getChildFile ("missing").getChildFile ("Lost"));
    ASSERT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_EQ (open.alerts->failures[0].title, "Preset not saved");
    EXPECT_EQ (p.getCurrentPresetName(), "Amber Memory");

    // A file that is no preset fails to load and is told.
    const auto junk = userPresetFolder().getChildFile ("Junk.hspreset");
    junk.replaceWithText ("not a preset");
    clickButton (page.loadFileButton);
    // Opened dialogs and failures are kept in running lists, so the counts below are totals for
    // the whole test and the newest entry is the last one.
    ASSERT_EQ (open.dialogs->opened.size(), 2u);
    EXPECT_EQ (open.dialogs->opened[1].request.title, "Load Halvane Strell X preset");
    open.dialogs->answer (junk);
    ASSERT_EQ (open.alerts->failures.size(), 2u);
    EXPECT_EQ (open.alerts->failures[1].title, "Preset not loaded");
    EXPECT_EQ (p.getCurrentPresetName(), "Amber Memory");

    // One dialog at a time, whichever button opened it.
    clickButton (page.saveUserButton);
    clickButton (e.loadButton);
    clickButton (page.loadFileButton);
    ASSERT_EQ (open.dialogs->opened.size(), 3u);

    // A successful save lists the new preset and selects it.
    open.dialogs->answer (userPresetFolder().getChildFile ("Evening"));
    EXPECT_EQ (p.getCurrentPresetName(), "Evening");
    const auto row = page.presetList.getSelectedRow();
    ASSERT_GE (row, 0);
    EXPECT_EQ (page.getRows()[(size_t) row].name, "Evening");
    EXPECT_EQ (page.getRows()[(size_t) row].presetIndex, p.getCurrentFactoryPresetIndex());
    EXPECT_TRUE (page.favouriteButton.isEnabled());
    // Still the two failures from above, so the successful save raised no alert.
    EXPECT_EQ (open.alerts->failures.size(), 2u);
}

TEST (PresetsPage, InspireEvolveAndCuratedVariationRefreshPageAndBar)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    auto& p = open.processor();
    chooseText (page.categoryBox, "Keys");

    struct Case
    {
        juce::TextButton* button;
        const char* prefix;
    };

    // The curated button comes last on purpose: the checks after the loop take the base name from
    // the preset it leaves playing.
    for (const auto& c : { Case { &page.inspireButton, "Inspired Keys " }, Case { &page.evolveButton, "Evolved Keys " },
                           Case { &page.curatedButton, "Variation - " } })
    {
        SCOPED_TRACE (c.prefix);
        clickButton (*c.button);
        const auto name = p.getCurrentPresetName();
        EXPECT_TRUE (name.startsWith (c.prefix)) << name;
        EXPECT_EQ (p.getCurrentPresetCategory(), "Keys");
        EXPECT_EQ (p.getCurrentFactoryPresetIndex(), -1);
        EXPECT_EQ (e.presetBox.getText(), name);
        EXPECT_EQ (e.cachedPresetName, name);
        EXPECT_EQ (e.cachedPresetCategory, "Keys");
        EXPECT_FALSE (e.favouriteButton.isEnabled());
        EXPECT_FALSE (page.favouriteButton.isEnabled());
        EXPECT_EQ (page.favouriteButton.getButtonText(), unmarked);
        // With index -1 the row is looked up by name, and no listed preset has the generated name.
        EXPECT_EQ (page.presetList.getSelectedRow(), -1);
        EXPECT_EQ (page.getSyncedPresetName(), name);
        EXPECT_EQ (page.getSummary().name, name);
        EXPECT_TRUE (page.getSummary().status.startsWith ("User / Unsaved  |  Keys  |  Delay: "));
    }

    // The curated base is a factory preset of the shown category.
    const auto base = p.getCurrentPresetName().fromFirstOccurrenceOf ("Variation - ", false, false);
    const auto index = p.findFactoryPresetIndex ("Keys", base);
    EXPECT_GE (index, 0);
    EXPECT_LT (index, p.getBuiltInFactoryPresetCount());
}

TEST (PresetsPage, ACuratedVariationAppliesItsBaseThenTheEvolvedRecord)
{
    OpenEditor open;
    auto& page = open.editor().presetsPage;
    auto& p = open.processor();
    chooseText (page.categoryBox, "Basses");

    // Both records reach the host: every stored parameter is written twice.
    ParameterWatcher attack (*open.live.tree().getParameter ("attack"));
    clickButton (page.curatedButton);
    EXPECT_EQ (attack.valueChanges, 2);

    const auto base = p.getCurrentPresetName().fromFirstOccurrenceOf ("Variation - ", false, false);
    const auto index = p.findFactoryPresetIndex ("Basses", base);
    ASSERT_GE (index, 0);
    EXPECT_EQ (p.getCurrentPresetCategory(), "Basses");

    // The evolved record is a step away from the base, not a new sound.
    const auto stored = p.getPresetData (index);
    // Captured from the live state after both records were applied, then compared with the base as
    // the library stores it. Either value may move by at most 0.35 in either direction.
    const auto now = p.captureCurrentPresetData();
    EXPECT_NEAR (now.halvane, stored.halvane, 0.35f);
    EXPECT_NEAR (now.tone, stored.tone, 0.35f);
}

TEST (PresetsPage, CuratedCandidatesAndFallback)
{
    // Candidates: factory indices of the listed names, narrowed to the chosen category when specific.
    const juce::StringArray names { "A", "U", "B", "A" };
    // "A" maps to 1, "B" to 2 and other names to 9. With a factory count of 5, "U" at 9 is dropped
    // as no factory preset. "A" is listed twice and stays twice, so "Pads" gives 1, 1 and the
    // whole list gives 1, 2, 1.
    const auto indexOf = [] (const juce::String& n) { return n == "A" ? 1 : (n == "B" ? 2 : 9); };
    const auto categoryOf = [] (int i) { return i == 1 ? juce::String ("Pads") : juce::String ("Keys"); };

    EXPECT_EQ (curated::candidates (names, 5, "Pads", indexOf, categoryOf), (std::vector<int> { 1, 1 }));
    EXPECT_EQ (curated::candidates (names, 5, "All Presets", indexOf, categoryOf), (std::vector<int> { 1, 2, 1 }));
    EXPECT_EQ (curated::candidates (names, 5, "", indexOf, categoryOf), (std::vector<int> { 1, 2, 1 }));

    // These four names select a kind of listing or everything, not one factory category, so all of
    // them draw from the whole list.
    for (const auto* category : { "", "All Presets", "User", "Favourites" })
    {
        EXPECT_FALSE (curated::isSpecificCategory (category));
        EXPECT_EQ (curated::listingCategory (category), "All Presets");
    }

    EXPECT_EQ (curated::listingCategory ("Drones"), "Drones");
    EXPECT_EQ (curated::variationName ("Amber Memory"), "Variation - Amber Memory");

    // The seed: (count x 7919) ^ low address bits ^ milliseconds, sign-extended.
    EXPECT_EQ (curated::drawSeed (2, nullptr, 0), 15838);
    // Only the low half of the address counts. 0x9abcdef0 ^ 0xffffffff is 0x6543210f, whose top
    // bit is clear, so widening it to 64 bits gives a positive seed.
    EXPECT_EQ (curated::drawSeed (0, reinterpret_cast<const void*> (0x123456789abcdef0ull), 0xffffffffu),
               (juce::int64) (juce::int32) (0x9abcdef0u ^ 0xffffffffu));

    // A category only user presets carry: the base is an inspired preset of a factory category.
    OpenEditor open;
    auto& page = open.editor().presetsPage;
    auto& p = open.processor();
    saveUserPreset (p, "My Own", "Private");
    page.syncFromProcessor();
    chooseText (page.categoryBox, "Private");
    clickButton (page.curatedButton);

    const auto name = p.getCurrentPresetName();
    EXPECT_TRUE (name.startsWith ("Variation - Inspired ")) << name;
    // The result takes the category of its inspired base and not the one chosen in the box, so it
    // isn't filed under a category that has no factory presets.
    EXPECT_NE (p.getCurrentPresetCategory(), "Private");
    EXPECT_TRUE (p.getFactoryCategories().contains (p.getCurrentPresetCategory()));
    EXPECT_EQ (page.presetList.getSelectedRow(), -1);
}

// JUCE's text editor listens to the whole desktop's mouse, which polls X for the pointer ten times a second
// for as long as one exists: the window makes none until the Presets page shows, then keeps the search
// field, its text and its filter across page switches.
TEST (PresetsPage, TheSearchFieldIsMadeWhenThePageFirstShowsAndKeepsItsText)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;

    // Counts the text editors in the whole editor window by walking its component tree, so one
    // made by any page would be noticed.
    const auto textEditors = [&e]
    {
        // A std::function, because a lambda can't call itself by name. Capturing it by reference
        // is fine as long as it is used within this call, which is the case here.
        std::function<int (const juce::Component&)> count = [&count] (const juce::Component& c)
        {
            auto n = dynamic_cast<const juce::TextEditor*> (&c) != nullptr ? 1 : 0;
            for (const auto* child : c.getChildren())
                n += count (*child);
            return n;
        };
        return count (e);
    };

    for (const auto shown : { Editor::pageMain, Editor::pageMotion, Editor::pageFx })
    {
        e.switchToPage (shown);
        EXPECT_EQ (textEditors(), 0) << Editor::getPageName (shown);
    }

    e.switchToPage (Editor::pagePresets);
    ASSERT_EQ (textEditors(), 1);
    // The reference is kept so that its address can be compared after the page switches. An equal
    // address shows that the field was kept and not made again with the same text.
    auto& search = page.getSearchEditor();
    EXPECT_EQ (search.getParentComponent(), &page);
    EXPECT_TRUE (search.isVisible());
    EXPECT_EQ (search.getBounds(), juce::Rectangle<int> (370, 94, 274, 34));

    typeSearch (page, "zzzz no such preset");
    EXPECT_TRUE (page.getRows().empty());

    e.switchToPage (Editor::pageMain);
    e.switchToPage (Editor::pagePresets);
    EXPECT_EQ (&page.getSearchEditor(), &search);
    EXPECT_EQ (search.getText(), "zzzz no such preset");
    // Synchronising builds the rows anew, so an empty list shows that the filter is applied again
    // and not just left over from before.
    page.syncFromProcessor();
    EXPECT_TRUE (page.getRows().empty()) << "the filter still applies";
    EXPECT_EQ (textEditors(), 1);
}
