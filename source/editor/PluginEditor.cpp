/*
 * Builds the window in stages and takes it apart in a matching order. The constructor first sets
 * up the controls, then creates the generic pages' slots, then binds sliders and toggles to
 * parameters and watches their drags, and starts the timer last. Small arrays of control pointers
 * drive most of these stages, and several are paired by index with parameter ids or mode numbers,
 * so their order matters. Teardown stops the timer and any open dialog, ends unfinished drags
 * while the attachments still exist, and then detaches the shared looks.
 */
#include "editor/PluginEditor.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/shell/EditorLayout.h"

// Construction and teardown of the window. Layout, painting, the timer, the preset bar, the file dialogs,
// page switching and the performance-mode controls live in source/editor/shell/; the generic pages' slots
// in source/editor/pages/.

using namespace halvane::editor;

namespace
{
// Goes through fromUTF8 because juce::String's plain char constructor accepts ASCII only.
const juce::String whiteStar = juce::String::fromUTF8 ("\xe2\x98\x86");

// The parameters of the thirteen small knobs, in member order.
const char* const smallKnobIds[] = { "tone",   "motion", "depth",   "width",   "space",         "air",         "warmth",
                                     "attack", "decay",  "sustain", "release", "sparkleAmount", "reverbAmount" };

// Sets the colours of the off state only; the on state keeps whatever the button's look gives it.
void setButtonColours (juce::TextButton& button, float buttonAlpha, float textAlpha)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (buttonAlpha));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (textAlpha));
}
} // namespace

HalvaneStrellAudioProcessorEditor::HalvaneStrellAudioProcessorEditor (HalvaneStrellAudioProcessor& p)
    : AudioProcessorEditor (p), audioProcessor (p), performanceModeReader (p.getParameterTree()),
      halvaneOrb ("HALVANE", juce::Colour (85, 190, 255)), driftOrb ("DRIFT", juce::Colour (255, 90, 220)),
      visionCore (p.getParameterTree(), [&p] { return p.getGuiOutputActivity(); }), envelopePage (p), filterPage (p), lfoPage (p),
      motionEnvelopePage (p), fxPage (p), matrixPage (p), presetsPage (*this, p), toneKnob ("TONE", juce::Colour (150, 100, 255)),
      motionKnob ("MOTION", juce::Colour (70, 140, 255)), depthKnob ("DEPTH", juce::Colour (40, 210, 255)),
      widthKnob ("WIDTH", juce::Colour (30, 230, 220)), spaceKnob ("SPACE", juce::Colour (255, 170, 70)),
      airKnob ("AIR", juce::Colour (255, 125, 95)), warmthKnob ("WARMTH", juce::Colour (255, 80, 175)),
      attackKnob ("ATTACK", juce::Colour (115, 124, 255)), decayKnob ("DECAY", juce::Colour (172, 112, 255)),
      sustainKnob ("SUSTAIN", juce::Colour (70, 214, 255)), releaseKnob ("RELEASE", juce::Colour (255, 108, 190)),
      sparkleKnob ("SPARKLE", juce::Colour (255, 212, 96)), reverbKnob ("REVERB", juce::Colour (255, 108, 190)),
      fileDialogs (makeSystemFileDialogs()), alerts (makeWindowAlerts (*this))
{
    // This already calls resized(), before the generic pages' knobs and the about overlay exist,
    // which is why resized() is called again near the end of the constructor.
    setSize (layout::designWidth, layout::designHeight);
    setResizable (true, true);
    setResizeLimits (layout::minWidth, layout::minHeight, layout::maxWidth, layout::maxHeight);

    if (auto* boundsConstrainer = getConstrainer())
        boundsConstrainer->setFixedAspectRatio (layout::aspectRatio);

    setUpLabels();
    setUpTabs();
    setUpButtons();
    setUpOutputSlider();
    setUpPresetBoxes();
    addMainChildren();

    // Must come before watchDragGestures, which walks the knob slots made here; a slot added later
    // would go unwatched.
    createXParameterSlots();

    // Added after the main children, so it lies in front of them, and with addChildComponent, so
    // it stays hidden until it is opened.
    aboutOverlay = std::make_unique<AboutOverlay> (*this);
    addChildComponent (*aboutOverlay);

    attachMainControls();
    watchDragGestures();

    const auto category = audioProcessor.getCurrentPresetCategory();

    // Set silently, since a notification would run chooseCategory while the window is still being
    // built. An empty category leaves the box as it is.
    if (category.isNotEmpty())
        categoryBox.setText (category, juce::dontSendNotification);

    refreshPresetControls();
    syncPresetTrackingFromProcessor();

    resized();
    updatePageVisibility();

    // Started last, so that a tick cannot meet a half-built window even when the editor is
    // constructed away from the message thread.
    startTimerHz (30);
}

HalvaneStrellAudioProcessorEditor::~HalvaneStrellAudioProcessorEditor()
{
    // Comes first, so that no tick runs on members that are being taken down.
    stopTimer();

    // Closes a dialog still open; its result is never delivered.
    fileChooser.reset();
    alerts.reset();

    // Ends the host gesture of a drag cut short, while the attachments still exist.
    gestureGuard.endOpenGesturesAndDetach();

    // The controls are members and outlive this body, so each lets go of its shared look here.
    // JUCE asserts when a LookAndFeel is destroyed while a component still uses it.
    for (auto* button : styledButtons())
        button->setLookAndFeel (nullptr);

    categoryBox.setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);
    matrixroutes::clearLookAndFeels (matrixRouteControls);

    for (auto& tab : tabButtons)
        tab.setLookAndFeel (nullptr);

    // These buttons are made at run time and are not in styledButtons, so they need their own
    // pass.
    for (auto& button : xParameterButtons)
        button->setLookAndFeel (nullptr);
}

//==============================================================================
std::array<HalvaneStrellAudioProcessorEditor::SmallMacroKnob*, 13> HalvaneStrellAudioProcessorEditor::smallKnobs() noexcept
{
    // Index i here must belong to smallKnobIds[i], because attachMainControls and
    // watchDragGestures pair the two by position: index 11, for example, joins sparkleKnob to
    // "sparkleAmount". Swapping two entries in one list alone would make both knobs drive the
    // wrong parameter.
    return { &toneKnob,   &motionKnob, &depthKnob,   &widthKnob,   &spaceKnob,   &airKnob,   &warmthKnob,
             &attackKnob, &decayKnob,  &sustainKnob, &releaseKnob, &sparkleKnob, &reverbKnob };
}

std::array<juce::TextButton*, 4> HalvaneStrellAudioProcessorEditor::modeButtons() noexcept
{
    // The position is the mode number passed to selectPerformanceMode: CPU SAVER stands at 2, the
    // value readPerformanceMode also gives for the legacy switch.
    return { &fullModeButton, &optimalModeButton, &cpuSaverModeButton, &ultraSaverModeButton };
}

std::array<juce::TextButton*, 4> HalvaneStrellAudioProcessorEditor::effectToggles() noexcept
{
    // Same order as toggleIds in attachMainControls, which pairs them by index.
    return { &chorusToggle, &ensembleToggle, &dimensionToggle, &reverbToggle };
}

std::vector<juce::Component*> HalvaneStrellAudioProcessorEditor::mainAreaControls()
{
    // addMainChildren adds these in turn, so a later entry lies in front of an earlier one where
    // they overlap.
    std::vector<juce::Component*> controls;

    for (auto* knob : smallKnobs())
        controls.push_back (knob);

    controls.insert (controls.end(), { &titleLabel, &subtitleLabel, &outputSlider, &aboutButton, &performanceModeLabel });

    for (auto* button : modeButtons())
        controls.push_back (button);

    controls.insert (controls.end(), { &previousPresetButton, &nextPresetButton, &favouriteButton, &saveButton, &loadButton, &categoryBox,
                                       &presetBox, &resetButton, &panicButton, &inspireButton, &evolveButton });

    for (auto* toggle : effectToggles())
        controls.push_back (toggle);

    return controls;
}

// Both setUpButtons and the destructor walk this list, so a button entered here is given the
// shared look and later released from it. The size must equal the number of entries: one too many
// fails to compile, but one too few leaves a null pointer that those loops would dereference.
std::array<juce::TextButton*, 18> HalvaneStrellAudioProcessorEditor::styledButtons() noexcept
{
    return { &resetButton,        &panicButton,          &inspireButton,    &evolveButton,    &fullModeButton,  &optimalModeButton,
             &cpuSaverModeButton, &ultraSaverModeButton, &chorusToggle,     &ensembleToggle,  &dimensionToggle, &reverbToggle,
             &aboutButton,        &previousPresetButton, &nextPresetButton, &favouriteButton, &saveButton,      &loadButton };
}

//==============================================================================
void HalvaneStrellAudioProcessorEditor::setUpLabels()
{
    titleLabel.setText ("H A L V A N E   S T R E L L   X", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.92f));
    titleLabel.setFont (makeFont (24.0f));

    subtitleLabel.setText ("e X t e n d e d   C I N E M A T I C   P A D   S Y N T H", juce::dontSendNotification);
    subtitleLabel.setJustificationType (juce::Justification::centred);
    subtitleLabel.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.52f));
    subtitleLabel.setFont (makeFont (11.0f));

    performanceModeLabel.setText ("Performance mode:", juce::dontSendNotification);
    performanceModeLabel.setJustificationType (juce::Justification::centredLeft);
    performanceModeLabel.setFont (makeFont (13.8f));
    performanceModeLabel.setColour (juce::Label::textColourId, juce::Colour (178, 196, 226).withAlpha (0.88f));
    // Clicks on the text pass through to whatever lies behind the label.
    performanceModeLabel.setInterceptsMouseClicks (false, false);
}

void HalvaneStrellAudioProcessorEditor::setUpTabs()
{
    // The index is both the tab's position and its HalvanePage value, so the enum's order is the
    // order of the tabs. The click handler copies i, since the loop variable is gone by the time
    // it runs.
    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        tab.setButtonText (getPageName ((HalvanePage) i));
        tab.setComponentID ("tab-button");
        // A click does not flip the tab's own state; it only asks for the page.
        tab.setClickingTogglesState (false);
        setButtonColours (tab, 0.18f, 0.7f);
        tab.setLookAndFeel (&halvaneButtonLookAndFeel());
        tab.onClick = [this, i] { switchToPage ((HalvanePage) i); };
        addAndMakeVisible (tab);
    }
}

void HalvaneStrellAudioProcessorEditor::setUpButtons()
{
    resetButton.setButtonText ("RESET");
    panicButton.setButtonText ("PANIC");
    inspireButton.setButtonText ("INSPIRE");
    evolveButton.setButtonText ("EVOLVE");
    fullModeButton.setButtonText ("FULL");
    optimalModeButton.setButtonText ("OPTIMAL");
    cpuSaverModeButton.setButtonText ("CPU SAVER");
    ultraSaverModeButton.setButtonText ("ULTRA SAVER");
    chorusToggle.setButtonText ("CHORUS");
    ensembleToggle.setButtonText ("ENSEMBLE");
    dimensionToggle.setButtonText ("DIMENSION");
    reverbToggle.setButtonText ("REVERB");
    aboutButton.setButtonText ("ABOUT");
    previousPresetButton.setButtonText ("<");
    nextPresetButton.setButtonText (">");
    favouriteButton.setButtonText (whiteStar);
    saveButton.setButtonText ("SAVE");
    loadButton.setButtonText ("LOAD");

    // Runs over the whole list, so the mode buttons and effect toggles get the same base colours
    // and look before their own settings below.
    for (auto* button : styledButtons())
    {
        setButtonColours (*button, 0.2f, 0.78f);
        button->setLookAndFeel (&halvaneButtonLookAndFeel());
    }

    resetButton.setComponentID ("secondary-action");
    panicButton.setComponentID ("panic-action");
    inspireButton.setComponentID ("primary-action");
    evolveButton.setComponentID ("secondary-action");

    const auto modes = modeButtons();

    for (int i = 0; i < (int) modes.size(); ++i)
    {
        modes[(size_t) i]->setComponentID ("tab-button");
        modes[(size_t) i]->setClickingTogglesState (false);
        // The copied index is the mode: OPTIMAL passes 1 and ULTRA SAVER passes 3.
        modes[(size_t) i]->onClick = [this, i] { selectPerformanceMode (i); };
    }

    // attachMainControls binds no attachment to the mode buttons, so their state has to be brought
    // up to date by this call.
    updatePerformanceSegmentButtons();

    for (auto* toggle : effectToggles())
    {
        toggle->setComponentID ("effect-toggle");
        // Unlike the mode buttons, these must flip on a click: their ButtonAttachment writes the
        // toggle state into the parameter.
        toggle->setClickingTogglesState (true);
    }

    aboutButton.onClick = [this] { openAboutPanel(); };
    panicButton.onClick = [this] { audioProcessor.triggerPanic(); };
    resetButton.onClick = [this] { resetToFirstPreset(); };
    previousPresetButton.onClick = [this] { stepVisiblePreset (-1); };
    nextPresetButton.onClick = [this] { stepVisiblePreset (1); };
    favouriteButton.onClick = [this] { toggleFavourite(); };
    saveButton.onClick = [this] { saveCurrentPreset(); };
    loadButton.onClick = [this] { loadPresetFromDisk(); };
    inspireButton.onClick = [this] { inspirePreset(); };
    evolveButton.onClick = [this] { evolvePreset(); };
}

void HalvaneStrellAudioProcessorEditor::setUpOutputSlider()
{
    outputSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    outputSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // This range stands only while no attachment exists; binding "output" replaces it with the
    // parameter's own. With the step of 0.001, the starting value 11/13 = 0.84615 snaps to 0.846.
    outputSlider.setRange (0.0, 1.0, 0.001);
    // Never notified: the attachment would write it into the parameter (see PageKnob).
    outputSlider.setValue (11.0 / 13.0, juce::dontSendNotification);
    outputSlider.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::transparentBlack);
    outputSlider.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::transparentBlack);
    outputSlider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    // The slider's own parts are transparent, so a change of value repaints the whole window and
    // not just the slider.
    outputSlider.onValueChange = [this] { repaint(); };
}

void HalvaneStrellAudioProcessorEditor::setUpPresetBoxes()
{
    for (auto* box : { &categoryBox, &presetBox })
    {
        box->setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
        box->setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.1f));
        box->setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha (0.78f));
        box->setColour (juce::ComboBox::arrowColourId, juce::Colours::white.withAlpha (0.62f));
        box->setJustificationType (juce::Justification::centred);
        box->setLookAndFeel (&halvaneComboLookAndFeel());
    }

    // Both handlers act on the user's choice, and the second loads a preset. Code that only brings
    // a box up to date must therefore use dontSendNotification, or it would set off a load.
    categoryBox.onChange = [this] { chooseCategory(); };
    presetBox.onChange = [this] { loadSelectedPreset(); };
}

void HalvaneStrellAudioProcessorEditor::addMainChildren()
{
    addAndMakeVisible (halvaneOrb);
    addAndMakeVisible (driftOrb);
    addAndMakeVisible (visionCore);

    // The casts give the list one element type, which a braced list of different page classes
    // would lack.
    for (juce::Component* page : { (juce::Component*) &envelopePage, (juce::Component*) &filterPage, (juce::Component*) &lfoPage,
                                   (juce::Component*) &motionEnvelopePage, (juce::Component*) &fxPage, (juce::Component*) &matrixPage,
                                   (juce::Component*) &presetsPage })
        addChildComponent (page); // hidden until switched to: the Presets page makes its search field when first shown

    // Added after the orbs and pages, so these controls lie in front of them.
    for (auto* c : mainAreaControls())
        addAndMakeVisible (c);
}

void HalvaneStrellAudioProcessorEditor::attachMainControls()
{
    auto& tree = audioProcessor.getParameterTree();
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    // The last argument is the double-click reset. The orbs and small knobs have it off; the
    // output dial has it on and returns to its parameter's default.
    halvaneAttachment = makeAttachmentIfParameterExists<SliderAttachment> (tree, "halvane", halvaneOrb.getSlider(), false);
    driftAttachment = makeAttachmentIfParameterExists<SliderAttachment> (tree, "drift", driftOrb.getSlider(), false);
    outputAttachment = makeAttachmentIfParameterExists<SliderAttachment> (tree, "output", outputSlider, true);

    updatePerformanceRestrictedGui();

    const auto knobs = smallKnobs();

    // A missing id adds no entry, so positions in mainSliderAttachments need not match those of
    // the knobs.
    for (size_t i = 0; i < knobs.size(); ++i)
        addAttachmentIfParameterExists<SliderAttachment> (mainSliderAttachments, tree, smallKnobIds[i], knobs[i]->getSlider(), false);

    // Same order as effectToggles: the third id, "dimension", goes to dimensionToggle.
    static const char* const toggleIds[] = { "chorus", "ensemble", "dimension", "reverb" };
    const auto toggles = effectToggles();

    for (size_t i = 0; i < toggles.size(); ++i)
        addAttachmentIfParameterExists<ButtonAttachment> (mainButtonAttachments, tree, toggleIds[i], *toggles[i]);
}

// Covers every slider bound in attachMainControls and the generic pages' knobs, so that
// gestureGuard can end a drag still open when the window closes. A slider bound elsewhere in the
// window needs its own watch call to get the same treatment. For an id the tree lacks,
// getParameter gives null, which is passed on.
void HalvaneStrellAudioProcessorEditor::watchDragGestures()
{
    auto& tree = audioProcessor.getParameterTree();

    gestureGuard.watch (halvaneOrb.getSlider(), tree.getParameter ("halvane"));
    gestureGuard.watch (driftOrb.getSlider(), tree.getParameter ("drift"));
    gestureGuard.watch (outputSlider, tree.getParameter ("output"));

    const auto knobs = smallKnobs();

    for (size_t i = 0; i < knobs.size(); ++i)
        gestureGuard.watch (knobs[i]->getSlider(), tree.getParameter (smallKnobIds[i]));

    for (const auto& slot : xParameterKnobSlots)
        gestureGuard.watch (slot.knob->getSlider(), tree.getParameter (slot.parameterId));
}

//==============================================================================
void HalvaneStrellAudioProcessorEditor::setFileDialogs (std::unique_ptr<FileDialogs> dialogs)
{
    // The pending dialog goes before the object that opened it, and isFileDialogPending is false
    // again for the new set.
    fileChooser.reset();
    fileDialogs = std::move (dialogs);
}

void HalvaneStrellAudioProcessorEditor::setUserAlerts (std::unique_ptr<UserAlerts> newAlerts) { alerts = std::move (newAlerts); }

float HalvaneStrellAudioProcessorEditor::getParameterNormalisedValue (const char* parameterId, float fallback) const
{
    // Checked first because comparing a std::string with a null pointer is undefined.
    if (parameterId == nullptr)
        return fallback;

    // The map hashes the pointer and not the text, so equal ids at two addresses get an entry
    // each. A new address inserts an entry with no parameter and an empty id, which the comparison
    // below then fills. This changes the map although the method is const, so two threads must not
    // call it at once.
    auto& kept = parametersById[parameterId];

    // Kept by the id's address; a different id at an address once used is looked up afresh.
    if (kept.id != parameterId)
        kept = { audioProcessor.getParameterTree().getParameter (parameterId), parameterId };

    // A missing id is kept as null too, so later calls return the fallback without another search
    // of the tree.
    if (auto* parameter = kept.parameter)
    {
        const auto value = parameter->getValue();

        if (std::isfinite (value))
            return value;
    }

    return fallback;
}
