#include "editor/PluginEditor.h"

#include "editor/shell/EditorBackdrop.h"

#include <cmath>

// Everything behind the children: background and header on every page; the main page's backdrop, preset
// bar panel and output dial on page 0; the generic pages' frames on pages 1-4. Pages 5-11 paint themselves.

void HalvaneStrellAudioProcessorEditor::paint (juce::Graphics& g)
{
    namespace backdrop = halvane::editor::backdrop;

    const auto onMain = currentPage == pageMain;
    backdrop::paintBackground (g, getLocalBounds());

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getGuiTransform());
        backdrop::paintHeader (g);
    }

    const juce::Graphics::ScopedSaveState state (g);
    g.addTransform (getMainGuiTransform());

    if (onMain)
    {
        backdrop::paintLobes (g);
        backdrop::paintPresetBarPanel (g, (float) subtitleLabel.getBottom() + 11.0f);
        meterLevelShown = audioProcessor.getGuiOutputActivity();
        backdrop::paintOutputDial (g, outputSlider.getBounds(), outputSlider.getValue(), meterLevelShown);
    }
    else if (currentPage >= pageEngine && currentPage <= pageDrift)
    {
        paintXPagePlaceholder (g, { 24.0f, 24.0f, 1132.0f, 672.0f });
    }
}

void HalvaneStrellAudioProcessorEditor::repaintMeterIfMoved()
{
    // A quarter of a unit of the 78-unit bar: below that the picture would not change.
    const auto level = juce::jlimit (0.0f, 1.0f, audioProcessor.getGuiOutputActivity());

    if (std::abs (level - juce::jlimit (0.0f, 1.0f, meterLevelShown)) * 78.0f < 0.25f)
        return;

    const auto meter = halvane::editor::backdrop::meterBounds (outputSlider.getBounds()).expanded (1.0f);
    repaint (meter.transformedBy (getMainGuiTransform()).getSmallestIntegerContainer());
}
