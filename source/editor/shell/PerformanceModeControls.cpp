#include "editor/PluginEditor.h"

#include "editor/ParameterHelpers.h"
#include "editor/shell/PerformanceModeControls.h"

// The header's four mode segments and the main-page controls that the thinner modes switch off. The mode
// lives only in the parameter tree; every call reads it afresh (its parameter found once), so host
// automation shows within a tick.

void HalvaneStrellAudioProcessorEditor::selectPerformanceMode (int modeIndex)
{
    auto& tree = audioProcessor.getParameterTree();

    if (auto* mode = tree.getParameter ("performanceMode"))
    {
        mode->beginChangeGesture();
        halvane::setParameterNotifyingHost (*mode, mode->convertTo0to1 ((float) juce::jlimit (0, 3, modeIndex)));
        mode->endChangeGesture();
    }

    if (auto* legacy = tree.getParameter ("cpuSaver"))
        halvane::setParameterNotifyingHost (*legacy, modeIndex >= 2 ? 1.0f : 0.0f);

    updatePerformanceSegmentButtons();
    updatePerformanceRestrictedGui();
    fxPage.updatePerformanceModeRestrictions();
    ++fxPageModeUpdates;
    repaint();
}

void HalvaneStrellAudioProcessorEditor::updatePerformanceSegmentButtons()
{
    namespace mode = halvane::editor::performancemode;
    const auto m = performanceModeReader.read();
    const auto buttons = modeButtons();

    for (int i = 0; i < (int) buttons.size(); ++i)
    {
        buttons[(size_t) i]->setToggleState (m == i, juce::dontSendNotification);
        buttons[(size_t) i]->setAlpha (m == i ? mode::selectedSegmentAlpha : mode::otherSegmentAlpha);
    }
}

void HalvaneStrellAudioProcessorEditor::updatePerformanceRestrictedGui()
{
    namespace mode = halvane::editor::performancemode;
    const auto m = performanceModeReader.read();

    // Both setters repaint only on a change: the timer calls this on every tick.
    const auto apply = [] (juce::Component& c, bool enabled)
    {
        c.setEnabled (enabled);
        c.setAlpha (enabled ? 1.0f : mode::disabledAlpha);
    };

    for (juce::Component* c : { (juce::Component*) &attackKnob, (juce::Component*) &decayKnob, (juce::Component*) &sustainKnob,
                                (juce::Component*) &releaseKnob })
        apply (*c, true);

    apply (chorusToggle, m <= mode::chorusUpTo);
    apply (ensembleToggle, m <= mode::ensembleUpTo);
    apply (dimensionToggle, m <= mode::dimensionUpTo);
    apply (reverbToggle, m <= mode::reverbUpTo);
    apply (sparkleKnob, m <= mode::sparkleUpTo);
    apply (reverbKnob, m <= mode::reverbKnobUpTo);
}
