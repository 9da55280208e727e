/*
 * Places the editor's widgets in two steps: resized() gives them bounds in unscaled design units,
 * then applyTransforms() sets the transforms that turn those units into window pixels. A new
 * window size therefore changes the transforms while the layout rectangles stay as they are. Tabs
 * take the full-design transform; pages and main-area controls take the one shifted below the
 * header. The about overlay is the exception, being sized directly in window pixels on resize and
 * on opening.
 */
#include "editor/PluginEditor.h"

#include "editor/shell/EditorLayout.h"

// The window's scaling and layout: every child gets design-space bounds and a transform to window pixels.

float HalvaneStrellAudioProcessorEditor::getGuiScale() const { return halvane::editor::layout::guiScale (getWidth(), getHeight()); }

juce::Rectangle<float> HalvaneStrellAudioProcessorEditor::getGuiContentBounds() const
{
    return halvane::editor::layout::contentBounds (getLocalBounds());
}

juce::AffineTransform HalvaneStrellAudioProcessorEditor::getGuiTransform() const
{
    return halvane::editor::layout::guiTransform (getLocalBounds());
}

juce::AffineTransform HalvaneStrellAudioProcessorEditor::getMainGuiTransform() const
{
    return halvane::editor::layout::mainGuiTransform (getLocalBounds());
}

void HalvaneStrellAudioProcessorEditor::resized()
{
    namespace layout = halvane::editor::layout;
    releasePicturesOfAnotherSize();

    for (int i = 0; i < numPages; ++i)
        tabButtons[(size_t) i].setBounds (layout::tabBounds (i));

    performanceModeLabel.setBounds (layout::performanceModeLabel);
    const auto modes = modeButtons();

    // Buttons and rectangles are paired by position, so modeButtons() must keep the order of
    // modeSegments and return no more than its four entries.
    for (size_t i = 0; i < modes.size(); ++i)
        modes[i]->setBounds (layout::modeSegments[i]);

    aboutButton.setBounds (layout::aboutButton);

    visionCore.setBounds (layout::visionCore);
    halvaneOrb.setBounds (layout::halvaneOrb);
    driftOrb.setBounds (layout::driftOrb);

    const auto knobs = smallKnobs();

    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (layout::smallKnobs[i]);

    resetButton.setBounds (layout::resetButton);
    panicButton.setBounds (layout::panicButton);
    inspireButton.setBounds (layout::inspireButton);
    evolveButton.setBounds (layout::evolveButton);

    const auto toggles = effectToggles();

    for (size_t i = 0; i < toggles.size(); ++i)
        toggles[i]->setBounds (layout::effectToggles[i]);

    titleLabel.setBounds (layout::titleLabel);
    subtitleLabel.setBounds (layout::subtitleLabel);

    // Reads back the bounds set just above, so the subtitle has to be placed first: 616 + 18 gives
    // b = 634, which puts the output dial at y 642.
    const auto bar = layout::presetBar (subtitleLabel.getBottom());
    previousPresetButton.setBounds (bar.previous);
    nextPresetButton.setBounds (bar.next);
    categoryBox.setBounds (bar.category);
    presetBox.setBounds (bar.preset);
    favouriteButton.setBounds (bar.favourite);
    saveButton.setBounds (bar.save);
    loadButton.setBounds (bar.load);
    outputSlider.setBounds (bar.output);

    layoutXParameterKnobs();
    layoutMatrixRouteControls();

    // The casts give the braced list a single element type, which the range-for needs. Pages get
    // their bounds whether or not they are visible.
    for (juce::Component* page : { (juce::Component*) &envelopePage, (juce::Component*) &filterPage, (juce::Component*) &lfoPage,
                                   (juce::Component*) &motionEnvelopePage, (juce::Component*) &fxPage, (juce::Component*) &matrixPage,
                                   (juce::Component*) &presetsPage })
        page->setBounds (layout::pageBounds);

    applyTransforms();

    if (aboutOverlay != nullptr)
    {
        // The overlay's bounds are already window pixels, so a scale left on it would be applied
        // on top of them.
        aboutOverlay->setTransform ({});
        aboutOverlay->setBounds (getLocalBounds());
    }
}

void HalvaneStrellAudioProcessorEditor::applyTransforms()
{
    const auto gui = getGuiTransform();
    // A transform acts on a component's position as well as its size. In a 2360 x 1544 window
    // resetButton, at (42, 534), appears at x 84 and y 2 x (534 + 52) = 1172.
    const auto mainArea = getMainGuiTransform();

    for (juce::Component* c :
         { (juce::Component*) &halvaneOrb, (juce::Component*) &driftOrb, (juce::Component*) &visionCore, (juce::Component*) &envelopePage,
           (juce::Component*) &filterPage, (juce::Component*) &lfoPage, (juce::Component*) &motionEnvelopePage, (juce::Component*) &fxPage,
           (juce::Component*) &matrixPage, (juce::Component*) &presetsPage })
        c->setTransform (mainArea);

    for (auto* c : mainAreaControls())
        c->setTransform (mainArea);

    // Entries here and in the button list below are dereferenced unchecked, so neither may hold a
    // null.
    for (auto& knob : xParameterKnobs)
        knob->setTransform (mainArea);

    for (auto& button : xParameterButtons)
        button->setTransform (mainArea);

    halvane::editor::matrixroutes::setTransform (matrixRouteControls, mainArea);

    for (auto& tab : tabButtons)
        tab.setTransform (gui);
}

//==============================================================================
void HalvaneStrellAudioProcessorEditor::openAboutPanel()
{
    if (aboutOverlay == nullptr)
        return;

    aboutOverlay->setBounds (getLocalBounds());
    aboutOverlay->setVisible (true);
    // The true argument asks for keyboard focus as well as the top position among the siblings.
    aboutOverlay->toFront (true);
}

void HalvaneStrellAudioProcessorEditor::closeAboutPanel()
{
    if (aboutOverlay != nullptr)
        aboutOverlay->setVisible (false);

    // Runs even without an overlay, and asks for keyboard focus on the button.
    aboutButton.toFront (true);
}
