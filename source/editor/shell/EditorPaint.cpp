#include "editor/PluginEditor.h"

#include "editor/shell/EditorBackdrop.h"

// Everything behind the children: background and header on every page; the main page's backdrop, preset
// bar panel and output dial on page 0; the generic pages' frames on pages 1-4. Pages 5-11 paint themselves.

void HalvaneStrellAudioProcessorEditor::paint (juce::Graphics& g)
{
    namespace backdrop = halvane::editor::backdrop;

    backdrop::paintBackground (g, getLocalBounds());

    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getGuiTransform());
        backdrop::paintHeader (g);
    }

    if (currentPage == pageMain)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getMainGuiTransform());
        paintMainBackdrop (g);
    }
    else if (currentPage >= pageEngine && currentPage <= pageDrift)
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (getMainGuiTransform());
        paintXPagePlaceholder (g, { 24.0f, 24.0f, 1132.0f, 672.0f });
    }
}

void HalvaneStrellAudioProcessorEditor::paintMainBackdrop (juce::Graphics& g)
{
    namespace backdrop = halvane::editor::backdrop;

    backdrop::paintLobes (g);
    backdrop::paintPresetBarPanel (g, (float) subtitleLabel.getBottom() + 11.0f);
    backdrop::paintOutputDial (g, outputSlider.getBounds(), outputSlider.getValue(), audioProcessor.getGuiOutputActivity());
}
