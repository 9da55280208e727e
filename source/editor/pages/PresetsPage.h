#pragma once

// The Presets page: a browser (source, category and search over the whole library, a list that loads
// the row chosen by mouse or keyboard), the preset actions (load, favourite, save and load files,
// inspire, evolve, curated variation) and two read-outs of the current sound. It polls the processor;
// the processor never calls it. Saving, loading files and marking favourites go through the editor's
// preset-bar operations, so failures are told the same way from both places.

#include "editor/pages/PresetPageHost.h"
#include "editor/pages/PresetReadouts.h"
#include "editor/pages/PresetRows.h"
#include "editor/pages/WindowStillPart.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
class PresetsPage : public juce::Component, public juce::ListBoxModel, public juce::Timer, public WindowStillPart
{
public:
    using PresetRow = presetrows::PresetRow;

    // Uses only the processor here: the editor's members declared after the pages do not exist yet.
    PresetsPage (PresetPageHost& host, HalvaneStrellAudioProcessor& processor);
    ~PresetsPage() override;

    // Re-reads the categories, the list and the current preset, and repaints the page.
    void syncFromProcessor();

    void refreshCategories();
    void rebuildPresetList (bool selectCurrent);
    void loadPresetRow (int row);

    // Captures the current sound for the two read-outs (the 8 Hz timer does this while the page shows).
    void takeReadouts();

    // INSPIRE (neither), EVOLVE (evolve) and CURATED VARIATION (curated, which takes precedence).
    void createInspiredPreset (bool evolve, bool curated);

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void paint (juce::Graphics& g) override;

    // The ground, the two panels of the left column, the browser's labels, the list's frame and the
    // footer, kept by the window; the read-outs, which follow the sound, are painted over it.
    std::uint64_t getWindowStillKey() const override;
    void paintWindowStill (juce::Graphics& g) const override;
    void resized() override;
    void visibilityChanged() override;
    void timerCallback() override;

    //==============================================================================
    const std::vector<PresetRow>& getRows() const noexcept { return presetRows; }
    int getSyncCount() const noexcept { return syncCount; }
    const juce::String& getSyncedPresetName() const noexcept { return syncedPresetName; }
    const presetreadouts::Summary& getSummary() const noexcept { return summary; }
    const presetreadouts::Snapshot& getSnapshot() const noexcept { return snapshot; }

    juce::Rectangle<int> getBrowserBounds() const noexcept { return browserBounds; }
    juce::Rectangle<int> getActionsBounds() const noexcept { return actionsBounds; }
    juce::Rectangle<int> getSummaryBounds() const noexcept { return summaryBounds; }
    juce::Rectangle<int> getSnapshotBounds() const noexcept { return snapshotBounds; }
    // The line under the list that counts the presets shown.
    juce::Rectangle<int> getFooterBounds() const noexcept;

    // The controls are public, like the editor's own, for the editor tests.
    juce::ComboBox sourceBox;
    juce::ComboBox categoryBox;
    juce::ListBox presetList;
    juce::TextButton loadSelectedButton, favouriteButton, saveUserButton, loadFileButton, inspireButton, evolveButton, curatedButton;

    // The search field, made when the page first shows (or when first asked for), then kept with its text.
    // While any JUCE text editor exists the desktop asks X where the pointer is ten times a second, a round
    // trip the window would pay on every page.
    juce::TextEditor& getSearchEditor();

private:
    static constexpr int tickHz = 8;

    void configureComboBox (juce::ComboBox& box, const juce::StringArray& items);
    void configureButton (juce::TextButton& button, const juce::String& text, const juce::String& componentId);
    void configureTextEditor (juce::TextEditor& editor, const juce::String& hint);
    void sourceChanged();
    void updateFavouriteButton();
    void toggleFavourite();
    juce::Array<juce::TextButton*> buttons();

    PresetPageHost& editorRef;
    HalvaneStrellAudioProcessor& processorRef;

    std::unique_ptr<juce::TextEditor> searchEditor;
    juce::Rectangle<int> searchBounds;

    std::vector<PresetRow> presetRows;
    bool suppressSelectionLoad = false;
    int factoryCount = 0;
    juce::Rectangle<int> browserBounds, actionsBounds, summaryBounds, snapshotBounds;

    presetreadouts::Summary summary;
    presetreadouts::Snapshot snapshot;

    int syncCount = 0;
    juce::String syncedPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsPage)
};
} // namespace halvane::editor
