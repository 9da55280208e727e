/*
 * Turns the processor's preset list into the rows of two combo boxes, and a chosen row back into a
 * preset to load. presetBoxIndices runs parallel to the rows of presetBox: item id k + 1 stands
 * for presetBoxIndices[k], so refreshPresetControls rebuilds both together. The shown category is
 * read from the text of categoryBox, so a method that wants another category sets that text first
 * and refreshes afterwards. Showing a bare preset name, without its star, leaves no row selected,
 * and stepping then finds its place again from the current preset.
 */
#include "editor/PluginEditor.h"

#include "editor/shell/PresetList.h"

// The preset bar: category and preset boxes, stepping, the favourite star, RESET, INSPIRE and EVOLVE.
// Every action that changes the current preset ends by refreshing the bar and the Presets page and by
// updating the cached name and category, so the timer does not react a second time.

namespace
{
const juce::String allPresets { "All Presets" };
const juce::String blackStar = juce::String::fromUTF8 ("\xe2\x98\x85");
const juce::String whiteStar = juce::String::fromUTF8 ("\xe2\x98\x86");

// The presets the library lists for the category, each with its own index. The names must match the
// library's own list; should they ever differ, each name falls back to the library's lookup.
std::vector<int> listedPresetIndices (const HalvaneStrellAudioProcessor& processor, const juce::String& category,
                                      const juce::StringArray& names)
{
    namespace presetlist = halvane::editor::presetlist;

    const auto stored = presetlist::readCatalogue (processor);
    auto indices = presetlist::listedIndices (stored, category);
    // The sizes are compared first because the loop below indexes names by k; the name check then
    // catches a list of equal length in another order.
    auto matches = indices.size() == (size_t) names.size();

    for (size_t k = 0; matches && k < indices.size(); ++k)
        matches = stored[(size_t) indices[k]].name == names[(int) k];

    if (matches)
        return indices;

    // The fallback adds exactly one index per name, negative ones included, so row k and index k
    // still belong together. The catalogue's indices are preferred because a lookup by name cannot
    // tell two equal names apart.
    indices.clear();

    for (const auto& name : names)
        indices.push_back (processor.findFactoryPresetIndex (category, name));

    return indices;
}
} // namespace

juce::String HalvaneStrellAudioProcessorEditor::getShownCategory() const
{
    const auto text = categoryBox.getText();
    return text.isEmpty() ? allPresets : text;
}

void HalvaneStrellAudioProcessorEditor::refreshPresetControls()
{
    // Read before the boxes are cleared, since clearing categoryBox also loses the text this comes
    // from.
    auto category = getShownCategory();
    const auto factoryCount = audioProcessor.getBuiltInFactoryPresetCount();
    const auto categories = audioProcessor.getFactoryCategories();

    categoryBox.clear (juce::dontSendNotification);
    categoryBox.addItemList (categories, 1);

    if (! categories.contains (category))
        category = allPresets;

    categoryBox.setText (category, juce::dontSendNotification);

    const auto names = audioProcessor.getFactoryPresetNames (category);
    presetBoxIndices = listedPresetIndices (audioProcessor, category, names);
    presetBox.clear (juce::dontSendNotification);

    for (int k = 0; k < names.size(); ++k)
    {
        const auto index = presetBoxIndices[(size_t) k];
        // The index answers two questions: a negative one means the name was not found, and one
        // below factoryCount means a built-in preset. With 40 built-in presets, index 39 counts as
        // built in and index 40 does not.
        const auto favourite = index >= 0 && audioProcessor.isPresetFavourite (names[k], index < factoryCount);
        presetBox.addItem ((favourite ? blackStar : whiteStar) + " " + names[k], k + 1);
    }

    const auto currentName = audioProcessor.getCurrentPresetName();
    const auto entry = halvane::editor::presetlist::entryForCurrentPreset (presetBoxIndices, names,
                                                                           audioProcessor.getCurrentFactoryPresetIndex(), currentName);

    // JUCE keeps item id 0 for "nothing selected", so entry 0 has id 1. A current preset outside
    // this category is shown as plain text instead, which leaves the selected id at 0.
    if (entry >= 0)
        presetBox.setSelectedId (entry + 1, juce::dontSendNotification);
    else
        presetBox.setText (currentName, juce::dontSendNotification);

    updatePresetFavouriteButton();
}

void HalvaneStrellAudioProcessorEditor::updatePresetFavouriteButton()
{
    // The search covers all presets, not just the shown category. A sound that is not stored under
    // its name gets a white star and a disabled button.
    const auto stored = audioProcessor.findFactoryPresetIndex (allPresets, audioProcessor.getCurrentPresetName()) >= 0;
    const auto favourite = stored && audioProcessor.isCurrentPresetFavourite();

    favouriteButton.setButtonText (favourite ? blackStar : whiteStar);
    favouriteButton.setEnabled (stored);
    favouriteButton.setColour (juce::TextButton::textColourOffId,
                               favourite ? juce::Colour (255, 190, 82) : juce::Colours::white.withAlpha (0.7f));
    favouriteButton.repaint();
}

void HalvaneStrellAudioProcessorEditor::showCurrentPresetInBar()
{
    presetBox.setText (audioProcessor.getCurrentPresetName(), juce::dontSendNotification);
    updatePresetFavouriteButton();
}

void HalvaneStrellAudioProcessorEditor::rememberCurrentPreset()
{
    cachedPresetName = audioProcessor.getCurrentPresetName();
    cachedPresetCategory = audioProcessor.getCurrentPresetCategory();
}

void HalvaneStrellAudioProcessorEditor::stepVisiblePreset (int delta)
{
    const auto names = audioProcessor.getFactoryPresetNames (getShownCategory());
    const auto n = names.size();

    if (n == 0)
        return;

    const auto selected = presetBox.getSelectedId();
    auto position = selected - 1;

    // No row is selected after a bare name was shown, for example by INSPIRE, so the position is
    // looked up from the current preset.
    if (selected < 1 || selected > n)
    {
        position = halvane::editor::presetlist::entryForCurrentPreset (
            presetBoxIndices, names, audioProcessor.getCurrentFactoryPresetIndex(), audioProcessor.getCurrentPresetName());

        if (position < 0)
        {
            // The current preset is not in this list: stepping back enters at the last row,
            // stepping forward at the first.
            presetBox.setSelectedId (delta < 0 ? n : 1, juce::sendNotificationSync);
            return;
        }
    }

    // Adding n keeps the remainder from going negative when stepping back. With n = 5, position 0
    // and delta -1 this gives (−1 + 0 + 5) % 5 = 4, hence id 5, the last row; position 4 and delta
    // 1 wrap to id 1. The synchronous notification runs the box's change handler before this
    // returns.
    presetBox.setSelectedId (((delta + position + n) % n) + 1, juce::sendNotificationSync);
}

void HalvaneStrellAudioProcessorEditor::loadSelectedPreset()
{
    const auto selected = presetBox.getSelectedId();

    // Id 0, the state after a bare name was shown, stops here before it could index
    // presetBoxIndices at -1.
    if (selected < 1 || selected > (int) presetBoxIndices.size())
        return;

    const auto index = presetBoxIndices[(size_t) selected - 1];

    if (index < 0)
        return;

    audioProcessor.loadFactoryPreset (index);
    refreshPresetControls();
    finishPresetChange();
}

void HalvaneStrellAudioProcessorEditor::syncPresetTrackingFromProcessor()
{
    cachedPresetName = audioProcessor.getCurrentPresetName();
    cachedPresetCategory = audioProcessor.getCurrentPresetCategory();
}

void HalvaneStrellAudioProcessorEditor::syncPresetsPage()
{
    presetsPage.syncFromProcessor();
    ++presetsPageSyncs;
}

// Called after the processor holds the new preset, because the cached name and category are read
// back from it.
void HalvaneStrellAudioProcessorEditor::finishPresetChange()
{
    syncPresetTrackingFromProcessor();
    syncPresetsPage();
}

void HalvaneStrellAudioProcessorEditor::chooseCategory()
{
    // Choosing a category loads its first preset, or the current preset again when it is listed there.
    refreshPresetControls();

    // Nothing is selected when the current preset is not in the new category. The choice is made
    // silently because the load follows explicitly; an empty category leaves id 0, and the load
    // then does nothing.
    if (presetBox.getSelectedId() < 1 && presetBox.getNumItems() > 0)
        presetBox.setSelectedId (1, juce::dontSendNotification);

    loadSelectedPreset();
}

void HalvaneStrellAudioProcessorEditor::toggleFavourite()
{
    const auto before = audioProcessor.isCurrentPresetFavourite();
    const auto after = audioProcessor.toggleCurrentPresetFavourite();

    updatePresetFavouriteButton();
    refreshPresetControls();
    syncPresetsPage();

    // An unchanged mark is taken as a failed write, since a successful toggle always flips it.
    if (after == before && alerts != nullptr)
    {
        const auto file = audioProcessor.getPresetFavouritesFile();
        alerts->showFailure ("Favourite not saved", "The favourites list could not be written to\n" + file.getFullPathName()
                                                        + "\n\nCheck that the folder exists and is writable. The mark was not changed.");
    }
}

void HalvaneStrellAudioProcessorEditor::resetToFirstPreset()
{
    if (audioProcessor.getBuiltInFactoryPresetCount() <= 0)
        return;

    audioProcessor.loadFactoryPreset (0);
    // Set before the refresh, which lists whatever category this box shows.
    categoryBox.setText (audioProcessor.getCurrentPresetCategory(), juce::dontSendNotification);
    refreshPresetControls();
    presetBox.setText (audioProcessor.getCurrentPresetName(), juce::dontSendNotification);
    updatePresetFavouriteButton();
    finishPresetChange();
    repaint();
}

void HalvaneStrellAudioProcessorEditor::inspirePreset()
{
    // The new sound is drawn from the shown category. The rows are not rebuilt, as only the
    // current preset changes and not the stored ones.
    audioProcessor.applyPresetData (audioProcessor.createInspiredPresetForCategory (getShownCategory()));
    presetBox.setText (audioProcessor.getCurrentPresetName(), juce::dontSendNotification);
    updatePresetFavouriteButton();
    finishPresetChange();
}

void HalvaneStrellAudioProcessorEditor::evolvePreset()
{
    audioProcessor.applyPresetData (audioProcessor.evolveCurrentPadPreset());
    presetBox.setText (audioProcessor.getCurrentPresetName(), juce::dontSendNotification);
    updatePresetFavouriteButton();
    finishPresetChange();
}
