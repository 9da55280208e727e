#pragma once

#include "editor/ParameterHelpers.h"
#include "editor/controls/DragGestureGuard.h"
#include "editor/controls/MacroOrb.h"
#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/render/StillLayer.h"
#include "editor/pages/EnvelopeGraph.h"
#include "editor/pages/EnvelopePage.h"
#include "editor/pages/FilterPage.h"
#include "editor/pages/FxPage.h"
#include "editor/pages/LfoPage.h"
#include "editor/pages/MatrixPage.h"
#include "editor/pages/MotionEnvelopePage.h"
#include "editor/pages/PresetsPage.h"
#include "editor/pages/generic/XPagePictures.h"
#include "editor/shell/AboutOverlay.h"
#include "editor/shell/MatrixRouteControls.h"
#include "editor/shell/UserDialogs.h"
#include "editor/visuals/VisionCore.h"
#include "processor/PluginProcessor.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The plug-in window: a fixed 1180 x 772 design scaled uniformly to the window, twelve page tabs, the main
// page (macro orbs, small macro knobs, central visual, output dial, preset bar, effect toggles), the
// generic pages' knobs and the seven page components. It registers no listener on the processor: it reads
// the processor when the user acts and polls it from a 30 Hz timer.
//
// The members are public: the pages work on them directly (the generic pages' slot records, the current
// page, the preset caches, the animation phase), and so do the editor tests.
class HalvaneStrellAudioProcessorEditor final : public juce::AudioProcessorEditor,
                                                public juce::Timer,
                                                public halvane::editor::PresetPageHost
{
public:
    using PageKnob = halvane::editor::PageKnob;
    using MacroOrb = halvane::editor::MacroOrb;
    using SmallMacroKnob = halvane::editor::SmallMacroKnob;
    using VisionCore = halvane::editor::VisionCore;
    using EnvelopeGraph = halvane::editor::EnvelopeGraph;
    using EnvelopePage = halvane::editor::EnvelopePage;
    using FilterPage = halvane::editor::FilterPage;
    using LfoPage = halvane::editor::LfoPage;
    using MotionEnvelopePage = halvane::editor::MotionEnvelopePage;
    using FxPage = halvane::editor::FxPage;
    using MatrixPage = halvane::editor::MatrixPage;
    using PresetsPage = halvane::editor::PresetsPage;
    using AboutOverlay = halvane::editor::AboutOverlay;
    using MatrixRouteControls = halvane::editor::MatrixRouteControls;

    enum HalvanePage : int
    {
        pageMain = 0,
        pageEngine,
        pageLayers,
        pageAura,
        pageDrift,
        pageEnv,
        pageFilter,
        pageMotion,
        pageMotionEnv,
        pageFx,
        pageMatrix,
        pagePresets
    };

    static constexpr int numPages = 12;

    // One knob of the generic pages 1-4; the knob is owned by xParameterKnobs and never null.
    struct XParameterKnobSlot
    {
        HalvanePage page;
        PageKnob* knob;
        juce::String parameterId;
        juce::String groupTitle;
    };

    // One switch of the generic pages (all on Engine); the button is owned by xParameterButtons.
    struct XParameterButtonSlot
    {
        HalvanePage page;
        juce::TextButton* button;
        juce::String parameterId;
        juce::String groupTitle;
    };

    explicit HalvaneStrellAudioProcessorEditor (HalvaneStrellAudioProcessor& p);
    ~HalvaneStrellAudioProcessorEditor() override;

    //==============================================================================
    // Window.
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    float getGuiScale() const;
    juce::Rectangle<float> getGuiContentBounds() const;
    juce::AffineTransform getGuiTransform() const;
    juce::AffineTransform getMainGuiTransform() const;

    // The normalised value of a parameter, or the fallback when the id is missing or the value not finite.
    // Its parameter is kept by the id's address (the generic pages pass their tables' literals).
    float getParameterNormalisedValue (const char* parameterId, float fallback) const;

    //==============================================================================
    // Pages.
    static juce::String getPageName (HalvanePage page);
    static juce::String getPageSubtitle (HalvanePage page);
    static juce::Colour getPageAccent (HalvanePage page);
    static juce::String getModuleSubtitle (HalvanePage page, const juce::String& moduleTitle);

    void switchToPage (HalvanePage page);
    void updatePageVisibility();
    void updateTabButtonVisuals();

    void layoutMatrixRouteControls();
    void updateMatrixRouteVisibility();

    //==============================================================================
    // The generic pages' knobs and switches, their layout and the frame painted behind them.
    void createXParameterSlots();
    void addXParameterKnob (HalvanePage page, const juce::String& group, const juce::String& label, const juce::String& parameterId,
                            juce::Colour colour, PageKnob::ValueStyle style);
    void addXParameterToggle (HalvanePage page, const juce::String& group, const juce::String& label, const juce::String& parameterId);
    void layoutXParameterKnobs();
    void paintXPagePlaceholder (juce::Graphics& g, juce::Rectangle<float> area);
    void repaintXPageLiveAreas();

    //==============================================================================
    // Preset bar; the Presets page calls some back after its own preset actions (PresetPageHost).
    void refreshPresetControls() override;
    void showCurrentPresetInBar() override;
    void rememberCurrentPreset() override;
    void updatePresetFavouriteButton();
    void stepVisiblePreset (int delta);
    void loadSelectedPreset();
    void syncPresetTrackingFromProcessor();
    void chooseCategory();
    void toggleFavourite() override;
    void resetToFirstPreset();
    void inspirePreset();
    void evolvePreset();

    // File dialogs; one at a time, shared by the preset bar and the Presets page.
    void saveCurrentPreset() override;
    void loadPresetFromDisk() override;
    bool isFileDialogPending() const noexcept { return fileChooser != nullptr; }

    // Replace the dialogs and alerts (tests answer them by themselves).
    void setFileDialogs (std::unique_ptr<halvane::editor::FileDialogs> dialogs);
    void setUserAlerts (std::unique_ptr<halvane::editor::UserAlerts> newAlerts);

    // How often the editor has synchronised the Presets page and told the Fx page the mode (for tests).
    int getPresetsPageSyncCount() const noexcept { return presetsPageSyncs; }
    int getFxPageModeUpdateCount() const noexcept { return fxPageModeUpdates; }

    //==============================================================================
    // Performance mode and the about panel.
    void selectPerformanceMode (int modeIndex);
    void updatePerformanceSegmentButtons();
    void updatePerformanceRestrictedGui();

    void openAboutPanel();
    void closeAboutPanel();

    //==============================================================================
    HalvaneStrellAudioProcessor& audioProcessor;

    // The mode's parameters, found once: the header's segments and the main page read it on every tick.
    const halvane::editor::PerformanceModeReader performanceModeReader;

    MacroOrb halvaneOrb;
    MacroOrb driftOrb;
    VisionCore visionCore;

    EnvelopePage envelopePage;
    FilterPage filterPage;
    LfoPage lfoPage;
    MotionEnvelopePage motionEnvelopePage;
    FxPage fxPage;
    MatrixPage matrixPage;
    PresetsPage presetsPage;

    SmallMacroKnob toneKnob, motionKnob, depthKnob, widthKnob, spaceKnob, airKnob, warmthKnob, attackKnob, decayKnob, sustainKnob,
        releaseKnob, sparkleKnob, reverbKnob;

    juce::Label titleLabel;
    juce::Label subtitleLabel;
    halvane::editor::SilentSlider outputSlider;
    juce::TextButton aboutButton;
    juce::TextButton previousPresetButton;
    juce::TextButton nextPresetButton;
    juce::TextButton favouriteButton;
    juce::TextButton saveButton;
    juce::TextButton loadButton;
    juce::ComboBox categoryBox;
    juce::ComboBox presetBox;
    std::array<juce::TextButton, numPages> tabButtons;

    HalvanePage currentPage = pageMain;

    std::vector<std::unique_ptr<PageKnob>> xParameterKnobs;
    std::vector<XParameterKnobSlot> xParameterKnobSlots;

    // Each id's parameter (null for none), found once: the generic pages read dozens on every tick, and
    // the tree's search by name cost more than the rest of the tick.
    struct KeptParameter
    {
        juce::RangedAudioParameter* parameter = nullptr;
        std::string id;
    };

    mutable std::unordered_map<const char*, KeptParameter> parametersById;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> xParameterSliderAttachments;
    std::vector<std::unique_ptr<juce::TextButton>> xParameterButtons;
    std::vector<XParameterButtonSlot> xParameterButtonSlots;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> xParameterButtonAttachments;

    halvane::editor::MatrixRouteArray matrixRouteControls;

    juce::TextButton resetButton;
    juce::TextButton panicButton;
    juce::TextButton inspireButton;
    juce::TextButton evolveButton;
    juce::Label performanceModeLabel;
    juce::TextButton fullModeButton, optimalModeButton, cpuSaverModeButton, ultraSaverModeButton;
    juce::TextButton chorusToggle, ensembleToggle, dimensionToggle, reverbToggle;

    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> halvaneAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> driftAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> outputAttachment;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> mainSliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> mainButtonAttachments;

    std::unique_ptr<AboutOverlay> aboutOverlay;
    std::shared_ptr<halvane::editor::PendingFileDialog> fileChooser;

    juce::String cachedPresetName;
    juce::String cachedPresetCategory;
    float activityPhase = 0.0f;

    // The output level the meter last showed; the timer repaints the meter when it moves.
    float meterLevelShown = 0.0f;

    // The window's still pictures behind the children (background, header and the page's backdrop): the
    // shown page's, and the one of the page shown before it, so that going back and forth between two
    // pages paints from kept pictures.
    std::array<halvane::editor::StillLayer, 2> windowPictures {
        halvane::editor::StillLayer (halvane::editor::StillLayer::Opacity::opaqueAsTarget),
        halvane::editor::StillLayer (halvane::editor::StillLayer::Opacity::opaqueAsTarget)
    };
    size_t shownWindowPicture = 0;

    // The page shown before the current one (-1 before any switch): it keeps its pictures, older ones free theirs.
    int pageShownBefore = -1;

    // A generic page's frame on whole device pixels is copied from its own picture straight to the target,
    // not through the window's (one full-size copy less when both are made again).
    bool frameApartFromWindow = false;

    // The window size the kept pictures were made at: at a new size those of hidden pages are freed.
    juce::Rectangle<int> picturesSize;

    // The generic pages' kept pictures, and what their live visuals last showed.
    halvane::editor::xpage::PagePictures xPagePictures;

    // The preset index of each item of presetBox (item id k is entry k - 1), so that presets sharing a
    // name are listed, selected and loaded as themselves.
    std::vector<int> presetBoxIndices;

    std::unique_ptr<halvane::editor::FileDialogs> fileDialogs;
    std::unique_ptr<halvane::editor::UserAlerts> alerts;

    // Last, so it is destroyed first: ends the host gestures of drags cut short by closing the window.
    halvane::editor::DragGestureGuard gestureGuard;

private:
    // After a switch from `left`: the page shown before it, unless shown again now, frees its pictures.
    void keepPicturesForSwitchBack (HalvanePage left);
    void releasePicturesOf (HalvanePage page) noexcept;
    void releasePicturesOfAnotherSize() noexcept;

    std::array<SmallMacroKnob*, 13> smallKnobs() noexcept;
    std::array<juce::TextButton*, 4> modeButtons() noexcept;
    std::array<juce::TextButton*, 4> effectToggles() noexcept;
    std::array<juce::TextButton*, 18> styledButtons() noexcept;
    // The main page's controls other than the orbs and the visual, in their stacking order.
    std::vector<juce::Component*> mainAreaControls();

    void setUpLabels();
    void setUpTabs();
    void setUpButtons();
    void setUpOutputSlider();
    void setUpPresetBoxes();
    void addMainChildren();
    void attachMainControls();
    void watchDragGestures();

    void applyTransforms();
    void repaintMeterIfMoved();
    std::uint64_t stillWindowKey() const;
    void paintStillWindow (juce::Graphics& g);

    juce::String getShownCategory() const;
    void syncPresetsPage();
    void finishPresetChange();
    void finishSave (const juce::File& chosen);
    void writePreset (const juce::File& file);
    void finishLoad (const juce::File& chosen);

    int presetsPageSyncs = 0;
    int fxPageModeUpdates = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStrellAudioProcessorEditor)
};
