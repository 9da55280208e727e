#include "editor/PluginEditor.h"

// One page at a time: every widget of every page stays alive, and only the editor shows and hides them.

void HalvaneStrellAudioProcessorEditor::switchToPage (HalvanePage page)
{
    if (page == currentPage)
        return;

    const auto left = currentPage;
    currentPage = page;
    keepPicturesForSwitchBack (left);
    xPagePictures.forgetLfo();
    resized();
    layoutXParameterKnobs();
    layoutMatrixRouteControls();
    updatePageVisibility();

    // Restarted with the timer of what the page shows (the visual, a 30 Hz page): both fall due together
    // and wake the message thread once per tick instead of twice.
    if (isTimerRunning())
        startTimerHz (30);

    repaint();
}

void HalvaneStrellAudioProcessorEditor::keepPicturesForSwitchBack (HalvanePage left)
{
    // The other window picture is the one of the page shown before `left`: the current page's if it is
    // that page, and otherwise the one to make the current page's in.
    shownWindowPicture ^= 1;

    const auto older = pageShownBefore;
    pageShownBefore = (int) left;

    if (older >= 0 && older != (int) currentPage)
        releasePicturesOf ((HalvanePage) older);
}

void HalvaneStrellAudioProcessorEditor::releasePicturesOf (HalvanePage page) noexcept
{
    const auto generic = [] (int p) { return p >= pageEngine && p <= pageDrift; };

    switch (page)
    {
        case pageEnv: envelopePage.releasePictures(); break;
        case pageFilter: filterPage.releasePictures(); break;
        case pageMotion: lfoPage.releasePictures(); break;
        case pageMotionEnv: motionEnvelopePage.releasePictures(); break;
        case pageEngine:
        case pageLayers:
        case pageAura:
        case pageDrift:
            // They hold one generic page's pictures, which may be the current page's or the one left.
            if (! generic (currentPage) && ! generic (pageShownBefore))
                xPagePictures.forget();
            break;
        case pageMain:
        case pageFx:
        case pageMatrix:
        case pagePresets: break; // the window's picture holds their still parts
    }
}

void HalvaneStrellAudioProcessorEditor::releasePicturesOfAnotherSize() noexcept
{
    if (getLocalBounds() == picturesSize)
        return;

    // A page shown again is painted whole at the new size: what was kept for it is of no use. The
    // generic pages' pictures go too, so that every live visual counts as changed until painted whole.
    picturesSize = getLocalBounds();
    windowPictures[shownWindowPicture ^ 1].release();

    if (pageShownBefore >= 0)
        releasePicturesOf ((HalvanePage) pageShownBefore);

    xPagePictures.forget();
}

void HalvaneStrellAudioProcessorEditor::updatePageVisibility()
{
    const auto onMain = currentPage == pageMain;

    for (juce::Component* c :
         { (juce::Component*) &halvaneOrb, (juce::Component*) &driftOrb, (juce::Component*) &visionCore, (juce::Component*) &titleLabel,
           (juce::Component*) &subtitleLabel, (juce::Component*) &outputSlider, (juce::Component*) &previousPresetButton,
           (juce::Component*) &nextPresetButton, (juce::Component*) &favouriteButton, (juce::Component*) &saveButton,
           (juce::Component*) &loadButton, (juce::Component*) &categoryBox, (juce::Component*) &presetBox, (juce::Component*) &resetButton,
           (juce::Component*) &panicButton, (juce::Component*) &inspireButton, (juce::Component*) &evolveButton })
        c->setVisible (onMain);

    for (auto* knob : smallKnobs())
        knob->setVisible (onMain);

    for (auto* toggle : effectToggles())
        toggle->setVisible (onMain);

    envelopePage.setVisible (currentPage == pageEnv);
    filterPage.setVisible (currentPage == pageFilter);
    lfoPage.setVisible (currentPage == pageMotion);
    motionEnvelopePage.setVisible (currentPage == pageMotionEnv);
    fxPage.setVisible (currentPage == pageFx);
    matrixPage.setVisible (currentPage == pageMatrix);
    presetsPage.setVisible (currentPage == pagePresets);

    if (currentPage == pagePresets)
        syncPresetsPage();

    performanceModeLabel.setVisible (onMain);

    for (auto* button : modeButtons())
        button->setVisible (onMain);

    updatePerformanceSegmentButtons();
    updatePerformanceRestrictedGui();
    aboutButton.setVisible (onMain);

    if (! onMain)
    {
        if (aboutOverlay != nullptr)
            aboutOverlay->setVisible (false);

        aboutButton.toFront (true);
    }

    updateMatrixRouteVisibility();

    for (auto& tab : tabButtons)
        tab.setVisible (true);

    const auto onGenericPage = currentPage >= pageEngine && currentPage <= pageDrift;

    for (const auto& slot : xParameterKnobSlots)
        slot.knob->setVisible (onGenericPage && slot.page == currentPage);

    for (const auto& slot : xParameterButtonSlots)
        slot.button->setVisible (onGenericPage && slot.page == currentPage);

    updateTabButtonVisuals();
}

void HalvaneStrellAudioProcessorEditor::updateTabButtonVisuals()
{
    for (int i = 0; i < numPages; ++i)
    {
        auto& tab = tabButtons[(size_t) i];
        const auto isCurrent = i == (int) currentPage;
        tab.setToggleState (isCurrent, juce::dontSendNotification);

        if (isCurrent)
        {
            tab.setColour (juce::TextButton::textColourOffId, juce::Colour (228, 238, 255).withAlpha (0.96f));
            tab.setColour (juce::TextButton::buttonColourId, juce::Colour (72, 104, 168).withAlpha (0.22f));
        }
        else
        {
            tab.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.58f));
            tab.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.18f));
        }

        tab.repaint();
    }
}

void HalvaneStrellAudioProcessorEditor::layoutMatrixRouteControls() { halvane::editor::matrixroutes::layout (matrixRouteControls); }

void HalvaneStrellAudioProcessorEditor::updateMatrixRouteVisibility() { halvane::editor::matrixroutes::hide (matrixRouteControls); }
