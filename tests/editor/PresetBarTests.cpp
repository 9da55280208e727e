#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
const juce::String blackStar = juce::String::fromUTF8 ("\xe2\x98\x85");
const juce::String whiteStar = juce::String::fromUTF8 ("\xe2\x98\x86");

juce::String shownName (const juce::ComboBox& box) { return box.getText().fromFirstOccurrenceOf (" ", false, false); }

int itemIdOf (const juce::ComboBox& box, const juce::String& text)
{
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
            return box.getItemId (i);

    return 0;
}

// The factory categories in browser order, without the three that list across categories.
juce::StringArray factoryCategories (HalvaneStrellAudioProcessor& p)
{
    auto categories = p.getFactoryCategories();
    categories.removeString ("All Presets");
    categories.removeString ("Favourites");
    categories.removeString ("User");
    return categories;
}
} // namespace

TEST (PresetBar, AFreshEditorShowsTheFirstFactoryPreset)
{
    OpenEditor open;
    auto& e = open.editor();

    EXPECT_EQ (e.categoryBox.getText(), "Pads");
    EXPECT_EQ (e.categoryBox.getNumItems(), open.processor().getFactoryCategories().size());
    EXPECT_EQ (e.presetBox.getNumItems(), 20);
    EXPECT_EQ (e.presetBox.getSelectedId(), 1);
    EXPECT_EQ (e.presetBox.getText(), whiteStar + " Amber Memory");
    EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar);
    EXPECT_TRUE (e.favouriteButton.isEnabled());
    EXPECT_EQ (e.cachedPresetName, "Amber Memory");
    EXPECT_EQ (e.cachedPresetCategory, "Pads");
}

TEST (PresetBar, StepsWrapBothWaysAndLoadWhatTheyShow)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    const auto names = p.getFactoryPresetNames ("Pads");

    clickButton (e.previousPresetButton);
    EXPECT_EQ (e.presetBox.getSelectedId(), 20);
    EXPECT_EQ (p.getCurrentPresetName(), names[19]);
    EXPECT_EQ (e.cachedPresetName, names[19]);

    clickButton (e.nextPresetButton);
    EXPECT_EQ (e.presetBox.getSelectedId(), 1);
    EXPECT_EQ (p.getCurrentPresetName(), names[0]);

    clickButton (e.nextPresetButton);
    EXPECT_EQ (p.getCurrentPresetName(), names[1]);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), p.findFactoryPresetIndex ("Pads", names[1]));

    // With the current preset outside the list and nothing selected, ">" takes the first entry and "<"
    // the last.
    clickButton (e.inspireButton);
    ASSERT_EQ (e.presetBox.getSelectedId(), 0);
    clickButton (e.nextPresetButton);
    EXPECT_EQ (p.getCurrentPresetName(), names[0]);

    clickButton (e.inspireButton);
    clickButton (e.previousPresetButton);
    EXPECT_EQ (p.getCurrentPresetName(), names[19]);
}

TEST (PresetBar, ChoosingACategoryLoadsItsFirstPresetOrReloadsTheCurrentOne)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    const auto second = factoryCategories (p)[1];

    chooseItem (e.categoryBox, itemIdOf (e.categoryBox, second));
    EXPECT_EQ (e.categoryBox.getText(), second);
    EXPECT_EQ (p.getCurrentPresetCategory(), second);
    EXPECT_EQ (p.getCurrentPresetName(), p.getFactoryPresetNames (second)[0]);
    EXPECT_EQ (e.presetBox.getSelectedId(), 1);

    // Re-choosing the category that holds the current preset loads it again: edits since are replaced.
    const auto stored = p.getFactoryPresetNames (second)[0];
    auto* tone = open.live.tree().getParameter ("tone");
    const auto storedTone = tone->getValue();
    tone->setValueNotifyingHost (storedTone < 0.5f ? 0.9f : 0.1f);
    e.categoryBox.setSelectedId (0, juce::dontSendNotification);
    chooseItem (e.categoryBox, itemIdOf (e.categoryBox, second));
    EXPECT_EQ (p.getCurrentPresetName(), stored);
    EXPECT_FLOAT_EQ (tone->getValue(), storedTone);

    // "All Presets" lists everything and keeps the current preset selected.
    chooseItem (e.categoryBox, itemIdOf (e.categoryBox, "All Presets"));
    EXPECT_EQ (e.presetBox.getNumItems(), p.getNumFactoryPresets());
    EXPECT_EQ (shownName (e.presetBox), stored);
}

TEST (PresetBar, TheStarTogglesPersistsAndMarksTheEntry)
{
    {
        OpenEditor open;
        auto& e = open.editor();

        clickButton (e.favouriteButton);
        EXPECT_EQ (e.favouriteButton.getButtonText(), blackStar);
        EXPECT_EQ (e.favouriteButton.findColour (juce::TextButton::textColourOffId), juce::Colour (255, 190, 82));
        EXPECT_EQ (e.presetBox.getText(), blackStar + " Amber Memory");
        EXPECT_TRUE (open.alerts->failures.empty());
    }

    // A new editor (and a new instance reading the favourites file) shows it too.
    {
        OpenEditor open (OpenEditor::UserLibrary::kept);
        auto& e = open.editor();
        EXPECT_EQ (e.favouriteButton.getButtonText(), blackStar);

        // In "Favourites", unmarking takes the entry out of the list; the box then shows the bare name.
        chooseItem (e.categoryBox, itemIdOf (e.categoryBox, "Favourites"));
        EXPECT_EQ (e.presetBox.getNumItems(), 1);
        clickButton (e.favouriteButton);
        EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar);
        EXPECT_EQ (e.presetBox.getNumItems(), 0);
        EXPECT_EQ (e.presetBox.getText(), "Amber Memory");
    }
}

TEST (PresetBar, AFavouriteThatCannotBeWrittenIsToldAndNotShown)
{
    OpenEditor open;
    auto& e = open.editor();

    // A folder (not empty) where the favourites file should be: no write can replace it.
    const auto favourites = open.processor().getPresetFavouritesFile();
    favourites.deleteRecursively();
    ASSERT_TRUE (favourites.getChildFile ("keep").create());

    clickButton (e.favouriteButton);
    EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar);
    EXPECT_EQ (e.presetBox.getText(), whiteStar + " Amber Memory");
    ASSERT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_TRUE (open.alerts->failures[0].message.contains (favourites.getFullPathName()));

    favourites.deleteRecursively();
}

TEST (PresetBar, AFavouritesFileThatCouldNotBeReadIsToldAndLeftAsItWas)
{
    // Larger than any favourites file that is read: skipped when the instance came up.
    const auto text = juce::String::repeatedString ("F:Amber Memory\r\n", 80000);
    ASSERT_TRUE (userPresetFolder().createDirectory());
    ASSERT_TRUE (userPresetFolder().getChildFile ("Favourites.txt").replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));

    OpenEditor open (OpenEditor::UserLibrary::kept);
    auto& e = open.editor();
    const auto favourites = open.processor().getPresetFavouritesFile();

    clickButton (e.favouriteButton);
    EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar);
    ASSERT_EQ (open.alerts->failures.size(), 1u);
    EXPECT_EQ (open.alerts->failures[0].title, "Favourite not saved");
    juce::MemoryBlock after;
    ASSERT_TRUE (favourites.loadFileAsData (after));
    EXPECT_EQ (after.toString(), text);

    favourites.deleteFile();
}

TEST (PresetBar, ResetInspireAndEvolve)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    const auto other = factoryCategories (p)[3];

    chooseItem (e.categoryBox, itemIdOf (e.categoryBox, other));
    ASSERT_NE (p.getCurrentPresetName(), "Amber Memory");

    // RESET: factory preset 0, its category, its bare name with nothing selected.
    clickButton (e.resetButton);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), 0);
    EXPECT_EQ (e.categoryBox.getText(), "Pads");
    EXPECT_EQ (e.presetBox.getText(), "Amber Memory");
    EXPECT_EQ (e.presetBox.getSelectedId(), 0);
    EXPECT_EQ (e.cachedPresetName, "Amber Memory");

    // INSPIRE and EVOLVE: a generated preset in no list; the category box keeps its text.
    for (auto* button : { &e.inspireButton, &e.evolveButton })
    {
        SCOPED_TRACE (button->getButtonText());
        const auto items = e.presetBox.getNumItems();
        const auto syncs = e.getPresetsPageSyncCount();
        clickButton (*button);
        EXPECT_EQ (e.getPresetsPageSyncCount(), syncs + 1) << "the Presets page follows";

        EXPECT_EQ (p.getCurrentFactoryPresetIndex(), -1);
        EXPECT_EQ (e.presetBox.getText(), p.getCurrentPresetName());
        EXPECT_EQ (e.presetBox.getNumItems(), items);
        EXPECT_EQ (e.categoryBox.getText(), "Pads");
        EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar);
        EXPECT_FALSE (e.favouriteButton.isEnabled());
        EXPECT_EQ (e.cachedPresetName, p.getCurrentPresetName());
    }
}

TEST (PresetBar, AUserPresetNamedLikeAFactoryPresetStaysItself)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& p = open.processor();
    const auto factoryCount = p.getBuiltInFactoryPresetCount();

    // Mark the factory "Amber Memory", then save the current sound as a user "Amber Memory" in "Pads".
    clickButton (e.favouriteButton);
    const auto file = p.getUserPresetDirectory().getChildFile ("Amber Memory.hspreset");
    ASSERT_TRUE (p.saveCurrentPresetToFile (file, "Amber Memory", "Pads"));
    const auto userIndex = p.getCurrentFactoryPresetIndex();
    ASSERT_GE (userIndex, factoryCount);

    e.refreshPresetControls();
    ASSERT_EQ (e.presetBox.getNumItems(), 21);

    // Both are listed, each with its own star; the user one is the one selected and playing.
    EXPECT_EQ (e.presetBox.getItemText (0), blackStar + " Amber Memory");
    const auto userItem = itemIdOf (e.presetBox, whiteStar + " Amber Memory");
    ASSERT_GT (userItem, 0);
    EXPECT_EQ (e.presetBox.getSelectedId(), userItem);
    EXPECT_EQ (e.presetBoxIndices[(size_t) userItem - 1], userIndex);
    EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar) << "its own mark, not the factory preset's";

    // Choosing the factory entry loads the factory preset, and back again the user one.
    chooseItem (e.presetBox, 1);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), 0);
    EXPECT_EQ (e.favouriteButton.getButtonText(), blackStar);

    chooseItem (e.presetBox, userItem);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), userIndex);
    EXPECT_EQ (e.presetBox.getSelectedId(), userItem);
    EXPECT_EQ (e.favouriteButton.getButtonText(), whiteStar);

    // Stepping passes through both.
    clickButton (e.previousPresetButton);
    clickButton (e.nextPresetButton);
    EXPECT_EQ (p.getCurrentFactoryPresetIndex(), userIndex);

    file.deleteFile();
}

TEST (PresetBar, AnEmptyCategoryTextMeansAllPresets)
{
    OpenEditor open;
    auto& e = open.editor();

    e.categoryBox.setText ({}, juce::dontSendNotification);
    e.refreshPresetControls();
    EXPECT_EQ (e.categoryBox.getText(), "All Presets");
    EXPECT_EQ (e.presetBox.getNumItems(), open.processor().getNumFactoryPresets());

    // An unknown category falls back the same way.
    e.categoryBox.setText ("No Such Category", juce::dontSendNotification);
    e.refreshPresetControls();
    EXPECT_EQ (e.categoryBox.getText(), "All Presets");
}
