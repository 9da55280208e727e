/*
 * Lays out and paints the preset browser, its action buttons and the two read-outs, and keeps them
 * in step with the processor. A change of source, category or search text rebuilds presetRows,
 * which the list then reads through the ListBoxModel methods. A selection made by the user loads
 * that row's preset and ends in a full sync; a selection made by a rebuild is muted by
 * suppressSelectionLoad, or it would load again. The timer refreshes only the read-outs, so a
 * preset changed elsewhere reaches the list and the favourite button through syncFromProcessor.
 */
#include "editor/pages/PresetsPage.h"

#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/render/StillLayer.h"
#include "editor/pages/PageGeometry.h"
#include "editor/render/PanelFill.h"
#include "editor/pages/ShownPageTimer.h"
#include "processor/PluginProcessor.h"

namespace halvane::editor
{
namespace
{
using geometry::takeLeft;
using geometry::takeRight;
using geometry::takeTop;

// These two texts are compared with what the boxes show, and presetrows::listCategory spells the
// same words itself, so both places have to change together.
const juce::String allPresets { "All Presets" };
const juce::String favouritesText { "Favourites" };
// The bytes are UTF-8 and go through fromUTF8, because juce::String's plain char constructor
// expects ASCII.
const juce::String filledStar = juce::String::fromUTF8 ("\xe2\x98\x85");
const juce::String outlineStar = juce::String::fromUTF8 ("\xe2\x98\x86");

const juce::Colour factoryAccent (156, 176, 210);
const juce::Colour userAccent (216, 222, 236);

// One line at most: drawFittedText squeezes a text that is too wide and then shortens it with an
// ellipsis, so a long preset name stays inside its own column.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height, juce::Colour colour,
               juce::Justification justification)
{
    g.setFont (makeFont (height));
    g.setColour (colour);
    g.drawFittedText (text, area, justification, 1);
}
} // namespace

PresetsPage::PresetsPage (PresetPageHost& host, HalvaneStrellAudioProcessor& processor)
    : presetList ("Preset Browser", this), editorRef (host), processorRef (processor)
{
    // The page leaves its backdrop out of paint while the window keeps it, so it must not claim to
    // cover its area; JUCE would then skip painting what lies beneath.
    setOpaque (false);

    // The words are the ones presetrows::sourceFromText compares with. "All" matches none of them
    // there and falls through to Source::all, as would an item renamed only here.
    configureComboBox (sourceBox, { "All", "Factory", "User", "Favourites" });
    sourceBox.onChange = [this] { sourceChanged(); };

    // A placeholder entry; syncFromProcessor at the end of the constructor puts the processor's
    // categories in its place.
    configureComboBox (categoryBox, { allPresets });
    categoryBox.onChange = [this] { rebuildPresetList (true); };

    presetList.setRowHeight (34);
    presetList.setMultipleSelectionEnabled (false);
    // A click on the selected row must leave it selected, as the selection marks the preset that
    // plays.
    presetList.setClickingTogglesRowSelection (false);
    presetList.setOutlineThickness (0);
    presetList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    presetList.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);

    configureButton (loadSelectedButton, "LOAD SELECTED", "primary-action");
    configureButton (favouriteButton, filledStar + "  FAVOURITE", "secondary-action");
    configureButton (saveUserButton, "SAVE USER PRESET", "secondary-action");
    configureButton (loadFileButton, "LOAD FROM FILE", "secondary-action");
    configureButton (inspireButton, "INSPIRE", "primary-action");
    configureButton (evolveButton, "EVOLVE", "secondary-action");
    configureButton (curatedButton, "CURATED VARIATION", "primary-action");

    // The list reports only changes of selection, so this button is the way to load the selected
    // row again. With nothing selected getSelectedRow gives -1, which loadPresetRow ignores.
    loadSelectedButton.onClick = [this] { loadPresetRow (presetList.getSelectedRow()); };
    favouriteButton.onClick = [this] { toggleFavourite(); };
    saveUserButton.onClick = [this] { editorRef.saveCurrentPreset(); };
    loadFileButton.onClick = [this] { editorRef.loadPresetFromDisk(); };
    inspireButton.onClick = [this] { createInspiredPreset (false, false); };
    evolveButton.onClick = [this] { createInspiredPreset (true, false); };
    curatedButton.onClick = [this] { createInspiredPreset (false, true); };

    addAndMakeVisible (sourceBox);
    addAndMakeVisible (categoryBox);
    addAndMakeVisible (presetList);

    for (auto* button : buttons())
        addAndMakeVisible (*button);

    // Comes after the boxes, list and buttons are set up, since it reads the boxes' texts and
    // rewrites the categories, the selection and the favourite button.
    syncFromProcessor();
    // A new component is not visible yet, so normally no timer starts here; visibilityChanged
    // starts it when the page is shown.
    runTimerWhileVisible (*this, *this, tickHz);
}

PresetsPage::~PresetsPage()
{
    stopTimer();
    // Members are destroyed in reverse order of declaration, so presetRows goes before presetList.
    // Without a model the list cannot ask for rows that no longer exist.
    presetList.setModel (nullptr);

    // The look-and-feels are shared objects the page does not own, so each control lets go of its
    // pointer before it is destroyed.
    for (auto* button : buttons())
        button->setLookAndFeel (nullptr);

    sourceBox.setLookAndFeel (nullptr);
    categoryBox.setLookAndFeel (nullptr);
}

// Callers that only want the search text test searchEditor itself, since calling this creates the
// field. The bounds come from the last resized; if there was none yet, they are empty and the next
// resized places the field.
juce::TextEditor& PresetsPage::getSearchEditor()
{
    if (searchEditor == nullptr)
    {
        searchEditor = std::make_unique<juce::TextEditor>();
        configureTextEditor (*searchEditor, "Search preset name or category...");
        searchEditor->onTextChange = [this] { rebuildPresetList (true); };
        searchEditor->setBounds (searchBounds);
        addAndMakeVisible (*searchEditor, getIndexOfChildComponent (&presetList)); // in front of the boxes, behind the list
    }

    return *searchEditor;
}

// The constructor shows the buttons through this list and the destructor detaches their
// look-and-feel through it, so a new button has to be added here to get both.
juce::Array<juce::TextButton*> PresetsPage::buttons()
{
    return { &loadSelectedButton, &favouriteButton, &saveUserButton, &loadFileButton, &inspireButton, &evolveButton, &curatedButton };
}

//==============================================================================
void PresetsPage::configureComboBox (juce::ComboBox& box, const juce::StringArray& items)
{
    box.clear (juce::dontSendNotification);
    // Item IDs start at 1 because a ComboBox uses 0 for "nothing selected".
    box.addItemList (items, 1);

    if (box.getNumItems() == 0)
        return;

    box.setSelectedId (1, juce::dontSendNotification);
    box.setJustificationType (juce::Justification::centredLeft);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.13f));
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha (0.82f));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white.withAlpha (0.64f));
    box.setLookAndFeel (&halvaneComboLookAndFeel());
}

void PresetsPage::configureButton (juce::TextButton& button, const juce::String& text, const juce::String& componentId)
{
    button.setButtonText (text);
    button.setComponentID (componentId);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.20f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.80f));
    button.setLookAndFeel (&halvaneButtonLookAndFeel());
}

void PresetsPage::configureTextEditor (juce::TextEditor& editor, const juce::String& hint)
{
    // The same tint as factoryAccent, written out a second time; a change of accent has to be made
    // in both places.
    const juce::Colour highlight (156, 176, 210);

    editor.setMultiLine (false, true);
    editor.setReturnKeyStartsNewLine (false);
    editor.setScrollbarsShown (false);
    editor.setJustification (juce::Justification::centredLeft);
    editor.setFont (makeFont (13.0f));
    editor.setTextToShowWhenEmpty (hint, juce::Colours::white.withAlpha (0.34f));
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.12f));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, highlight.withAlpha (0.48f));
    editor.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha (0.84f));
    editor.setColour (juce::TextEditor::highlightColourId, highlight.withAlpha (0.28f));
    editor.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
}

//==============================================================================
void PresetsPage::sourceChanged()
{
    // Under Favourites the category box only mirrors the source and is locked, as listCategory
    // ignores its text then. On leaving, a leftover "Favourites" goes back to "All Presets", so
    // that it does not go on restricting the list. The texts are set silently, because onChange
    // would cause a second rebuild next to the one below.
    if (sourceBox.getText() == favouritesText)
    {
        categoryBox.setText (favouritesText, juce::dontSendNotification);
        categoryBox.setEnabled (false);
    }
    else
    {
        categoryBox.setEnabled (true);

        if (categoryBox.getText() == favouritesText)
            categoryBox.setText (allPresets, juce::dontSendNotification);
    }

    rebuildPresetList (true);
}

// Replaces the items but keeps the shown category if it still exists, else falls back to "All
// Presets". The text is read first because clearing the box loses it. The change is silent, so the
// caller has to rebuild the list afterwards, as syncFromProcessor does.
void PresetsPage::refreshCategories()
{
    auto shown = categoryBox.getText();

    if (shown.isEmpty())
        shown = allPresets;

    const auto categories = processorRef.getFactoryCategories();
    categoryBox.clear (juce::dontSendNotification);
    categoryBox.addItemList (categories, 1);
    categoryBox.setText (categories.contains (shown) ? shown : allPresets, juce::dontSendNotification);
}

// With the browser at y 20 and 470 high, the reduced area runs from 32 to 478 and the footer takes
// 456 to 478, clear of the list, which ends at 420.
juce::Rectangle<int> PresetsPage::getFooterBounds() const noexcept
{
    auto footer = browserBounds.reduced (18, 12);
    return geometry::takeBottom (footer, 22);
}

// Reads the whole catalogue again each time, on every keystroke too, so nothing here can go stale.
// With selectCurrent the current preset's row is selected if it passes the filters; otherwise the
// selection is cleared. No preset is loaded in either case.
void PresetsPage::rebuildPresetList (bool selectCurrent)
{
    // Both counts are taken before they are overwritten, for the comparison at the end that
    // decides what to repaint.
    const auto shownFactoryCount = factoryCount;
    const auto shownRows = presetRows.size();
    factoryCount = processorRef.getBuiltInFactoryPresetCount();

    const auto source = presetrows::sourceFromText (sourceBox.getText());
    // Until the search field exists the needle is empty and matches everything; the member is
    // tested directly so that building the list does not create the field.
    presetRows = presetrows::buildRows (presetlist::readCatalogue (processorRef), source, categoryBox.getText(),
                                        presetrows::searchNeedle (searchEditor != nullptr ? searchEditor->getText() : juce::String()));

    // Has to be in place before updateContent, which may itself report a selection change when the
    // list gets shorter. selectRow and deselectAllRows report theirs as well, and each report
    // would otherwise reach loadPresetRow. The old value returns when the method ends.
    const juce::ScopedValueSetter<bool> quiet (suppressSelectionLoad, true);
    presetList.updateContent();

    const auto row = selectCurrent ? presetrows::rowForCurrentPreset (presetRows, processorRef.getCurrentFactoryPresetIndex(),
                                                                      processorRef.getCurrentPresetName())
                                   : -1;

    if (row >= 0)
        presetList.selectRow (row);
    else
        presetList.deselectAllRows();

    // The same row numbers may now stand for other presets, even when the count and the selection
    // did not change.
    presetList.repaint();

    // The footer counts what is shown and the browser's header the factory sounds: a keystroke in the
    // search field changes the first.
    if (factoryCount != shownFactoryCount)
        repaint();
    else if (presetRows.size() != shownRows)
        repaint (getFooterBounds());
}

void PresetsPage::syncFromProcessor()
{
    ++syncCount;
    syncedPresetName = processorRef.getCurrentPresetName();

    // The categories come before the list, because the rebuild filters by the text this leaves in
    // the box.
    refreshCategories();
    rebuildPresetList (true);
    updateFavouriteButton();
    takeReadouts();
    repaint();
}

void PresetsPage::updateFavouriteButton()
{
    // Only a preset of the library can be marked, and only the one that plays: a generated sound that
    // happens to share a stored preset's name must not mark that preset.
    const auto stored = processorRef.getCurrentFactoryPresetIndex() >= 0;
    const auto favourite = stored && processorRef.isCurrentPresetFavourite();

    favouriteButton.setEnabled (stored);
    favouriteButton.setButtonText ((favourite ? filledStar : outlineStar) + "  FAVOURITE");
}

void PresetsPage::toggleFavourite()
{
    // The button's enabled state dates from the last sync, so the index is asked for again.
    if (processorRef.getCurrentFactoryPresetIndex() < 0)
        return;

    // The preset bar's own star: it refreshes the bar and this page, and tells the user when the
    // favourites file could not be written.
    editorRef.toggleFavourite();
}

// The row is a position in the filtered list, not a preset index: with only user presets listed,
// row 0 may be preset 280. The bar is refreshed and the preset remembered after the load, so both
// see the new one. The sync comes last and replaces presetRows, after which the row number may
// mean another preset or none.
void PresetsPage::loadPresetRow (int row)
{
    if (row < 0 || row >= (int) presetRows.size())
        return;

    processorRef.loadFactoryPreset (presetRows[(size_t) row].presetIndex);
    editorRef.refreshPresetControls();
    editorRef.rememberCurrentPreset();
    syncFromProcessor();
}

//==============================================================================
int PresetsPage::getNumRows() { return (int) presetRows.size(); }

// Called for a choice by mouse or keyboard and also for changes made in code; the flag tells them
// apart. Loading rebuilds the list from inside this callback, and the flag set there stops a
// second load. A cleared selection arrives as -1 and loads nothing.
void PresetsPage::selectedRowsChanged (int lastRowSelected)
{
    if (! suppressSelectionLoad)
        loadPresetRow (lastRowSelected);
}

void PresetsPage::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    // The list may ask for a row past the end of the model, which is left blank.
    if (rowNumber < 0 || rowNumber >= (int) presetRows.size())
        return;

    const auto& row = presetRows[(size_t) rowNumber];
    // The box is inset by 8 at the sides and 3 above and below, so a 34 high row gets a box 28
    // high with a gap of 6 to the next. The clamps keep a very small row from giving negative
    // sizes.
    const auto w = juce::jmax (0, width - 16);
    const auto h = juce::jmax (0, height - 6);
    const auto accent = row.isFactory ? factoryAccent : userAccent;
    const juce::Rectangle<float> box (8.0f, 3.0f, (float) w, (float) h);

    if (rowIsSelected)
    {
        juce::ColourGradient fill (accent.withAlpha (0.24f), 8.0f, 3.0f, juce::Colours::black.withAlpha (0.10f), 8.0f + (float) w,
                                   3.0f + (float) h, false);
        fill.addColour (0.55, juce::Colour (24, 20, 15).withAlpha (0.68f));
        g.setGradientFill (fill);
        g.fillRoundedRectangle (box, 8.0f);
        g.setColour (accent.withAlpha (0.48f));
        g.drawRoundedRectangle ({ 8.5f, 3.5f, juce::jmax (0.0f, (float) w - 1.0f), juce::jmax (0.0f, (float) h - 1.0f) }, 8.0f, 1.1f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (rowNumber % 2 == 1 ? 0.05f : 0.03f));
        g.fillRoundedRectangle (box, 8.0f);
    }

    // The fixed columns are cut off first and the name gets what is left. At a width of 604, w is
    // 588 and the text area 568; less 74, 28, 126 and 6, the name has 334.
    auto text = juce::Rectangle<int> (18, 3, juce::jmax (0, w - 20), h);
    const auto badge = takeLeft (text, 74);
    const auto star = takeRight (text, 28);
    const auto category = takeRight (text, 126);
    takeRight (text, 6);

    drawText (g, row.isFactory ? "FACTORY" : "USER", badge, 10.2f, accent.withAlpha (rowIsSelected ? 0.95f : 0.66f),
              juce::Justification::centredLeft);
    drawText (g, row.name, text, 13.2f, juce::Colours::white.withAlpha (rowIsSelected ? 0.94f : 0.78f), juce::Justification::centredLeft);
    drawText (g, row.category, category, 11.4f, juce::Colours::white.withAlpha (rowIsSelected ? 0.68f : 0.45f),
              juce::Justification::centredRight);

    if (row.isFavourite)
        drawText (g, filledStar, star, 16.0f, juce::Colour (226, 230, 242).withAlpha (0.92f), juce::Justification::centred);
}

//==============================================================================
void PresetsPage::resized()
{
    auto content = getLocalBounds().withTrimmedLeft (22).withTrimmedRight (22).withTrimmedTop (20).withTrimmedBottom (20);
    auto left = takeLeft (content, 640);
    takeLeft (content, 14);

    browserBounds = takeTop (left, 470);
    takeTop (left, 14);
    actionsBounds = left;

    summaryBounds = takeTop (content, 286);
    takeTop (content, 14);
    snapshotBounds = content;

    const auto inner = [] (juce::Rectangle<int> r)
    { return r.withTrimmedLeft (18).withTrimmedRight (18).withTrimmedTop (52).withTrimmedBottom (52); };

    auto browser = inner (browserBounds);
    auto controls = takeTop (browser, 56);
    // Leaves 22 for the captions, which paintWindowStill draws with its own copy of the widths
    // 132, 10, 178 and 10. They change together, or the captions drift away from their controls.
    takeTop (controls, 22);
    sourceBox.setBounds (takeLeft (controls, 132));
    takeLeft (controls, 10);
    categoryBox.setBounds (takeLeft (controls, 178));
    takeLeft (controls, 10);
    // Kept in a member because the search field may be created after this layout; getSearchEditor
    // then uses it.
    searchBounds = controls;

    if (searchEditor != nullptr)
        searchEditor->setBounds (searchBounds);

    takeTop (browser, 10);
    presetList.setBounds (browser.withTrimmedBottom (juce::jmin (18, browser.getHeight())));

    auto actions = inner (actionsBounds);
    auto firstRow = takeTop (actions, 32);
    takeTop (actions, 12);
    auto secondRow = takeTop (actions, 32);

    // Takes the row by reference and cuts each button from its left, with a gap of 10 before all
    // but the first. The four buttons of the second row need 544 plus 30, which fits the 604
    // inside the panel.
    const auto place = [] (juce::Rectangle<int>& row, std::initializer_list<std::pair<juce::TextButton*, int>> items)
    {
        auto first = true;

        for (const auto& [button, width] : items)
        {
            if (! first)
                takeLeft (row, 10);

            button->setBounds (takeLeft (row, width));
            first = false;
        }
    };

    place (firstRow, { { &inspireButton, 130 }, { &evolveButton, 130 }, { &curatedButton, 160 } });
    place (secondRow, { { &loadSelectedButton, 142 }, { &favouriteButton, 126 }, { &saveUserButton, 144 }, { &loadFileButton, 132 } });
}

// Runs for showing and hiding alike, so the timer is also stopped here. The first showing creates
// the search field; later ones find it with its text.
void PresetsPage::visibilityChanged()
{
    runTimerWhileVisible (*this, *this, tickHz);

    if (isVisible())
        getSearchEditor();
}

void PresetsPage::timerCallback()
{
    // The timer follows only the page's own visible flag, so it still ticks when a parent is
    // hidden or the window minimised; the captures are skipped then.
    if (! isOnScreen (*this))
        return;

    // A read-out panel repaints only when what it shows changed.
    const auto summaryShown = summary;
    const auto snapshotShown = snapshot;
    takeReadouts();

    if (summary != summaryShown)
        repaint (summaryBounds.expanded (4));

    if (snapshot != snapshotShown)
        repaint (snapshotBounds.expanded (4));
}

// The only place that writes summary and snapshot; paint just draws the stored values. The two
// come from different captures: the summary from the current preset data, the snapshot from the
// effective data for display.
void PresetsPage::takeReadouts()
{
    const auto live = processorRef.captureCurrentPresetData();
    const auto effective = processorRef.captureEffectivePresetDataForDisplay();

    summary = presetreadouts::makeSummary (presetreadouts::recordOf (live), processorRef.getCurrentPresetName(),
                                           processorRef.getCurrentPresetCategory(), processorRef.isCurrentPresetFactory());
    snapshot = presetreadouts::makeSnapshot (presetreadouts::recordOf (effective));
}

// Must cover whatever paintWindowStill draws from, or the window would keep an outdated picture.
// The two counts stand for the subtitle and the footer; a search that swaps 12 rows for 12 others
// leaves the key alone, as the rows are drawn by the list. The read-outs' bounds are left out
// because paint draws those.
std::uint64_t PresetsPage::getWindowStillKey() const
{
    return StillKey()
        .add (getLocalBounds())
        .add (browserBounds)
        .add (actionsBounds)
        .add (presetList.getBounds())
        .add (factoryCount)
        .add ((int) presetRows.size())
        .get();
}

void PresetsPage::paint (juce::Graphics& g)
{
    // The read-outs lie in the right column, clear of everything the still part draws after the panels.
    if (! isKeptByWindow())
        paintWindowStill (g);

    presetreadouts::paintSummary (g, summaryBounds, summary);
    presetreadouts::paintSnapshot (g, snapshotBounds, snapshot);
}

// Reads only layout and counts, never the read-outs, so that the key can describe it fully.
// Anything new drawn here from another value needs that value in getWindowStillKey.
void PresetsPage::paintWindowStill (juce::Graphics& g) const
{
    const auto bounds = getLocalBounds().toFloat();
    const juce::Colour base (10, 14, 20);
    juce::ColourGradient background (base, 0.0f, 0.0f, base, bounds.getRight(), bounds.getBottom(), false);
    background.addColour (0.52, juce::Colour (11, 14, 21));
    panelfill::fillNearlyFlatRect (g, getLocalBounds(), background);

    presetreadouts::paintModule (g, browserBounds, "Preset browser", presetrows::browserSubtitle (factoryCount), factoryAccent);
    presetreadouts::paintModule (g, actionsBounds, "Preset actions",
                                 "inspire, evolve and curated variations from authored cinematic instruments", userAccent);

    // Labels over the three browser controls.
    auto labels = juce::Rectangle<int> (browserBounds.getX() + 18, browserBounds.getY() + 50, juce::jmax (0, browserBounds.getWidth() - 36),
                                        juce::jlimit (0, 24, browserBounds.getHeight() - 100));
    const auto labelColour = juce::Colours::white.withAlpha (0.42f);
    drawText (g, "SOURCE", takeLeft (labels, 132), 10.5f, labelColour, juce::Justification::centredLeft);
    takeLeft (labels, 10);
    drawText (g, "CATEGORY", takeLeft (labels, 178), 10.5f, labelColour, juce::Justification::centredLeft);
    takeLeft (labels, 10);
    drawText (g, "SEARCH", labels, 10.5f, labelColour, juce::Justification::centredLeft);

    const auto backdrop = presetList.getBounds().expanded (1).toFloat();
    g.setColour (juce::Colours::black.withAlpha (0.28f));
    g.fillRoundedRectangle (backdrop, 10.0f);
    g.setColour (juce::Colours::white.withAlpha (0.11f));
    g.drawRoundedRectangle (backdrop, 10.0f, 1.0f);

    drawText (g, presetrows::footerText (factoryCount, (int) presetRows.size()), getFooterBounds(), 11.0f,
              juce::Colours::white.withAlpha (0.45f), juce::Justification::centredLeft);
}
} // namespace halvane::editor
