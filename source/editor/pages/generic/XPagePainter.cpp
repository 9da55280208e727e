#include "editor/pages/generic/XPagePainter.h"

#include "editor/pages/generic/DriftCloudVisuals.h"
#include "editor/pages/generic/DriftVisuals.h"
#include "editor/pages/generic/EngineVisuals.h"
#include "editor/pages/generic/LayerFieldVisual.h"
#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePrimitives.h"

namespace halvane::editor::xpage
{
namespace
{
juce::Rectangle<int> boundsOf (int page, const char* title)
{
    const auto* module = findModule (page, title);
    return module != nullptr ? module->bounds() : juce::Rectangle<int>();
}

void paintEngineVisuals (juce::Graphics& g, const PaintInputs& in)
{
    const juce::Colour oscillator (92, 178, 255);
    drawXOscillatorPreview (g, in, boundsOf (pageEngine, "OSCILLATOR 1"), "osc1Wave", "osc1Level", "osc1Shape", "osc1Drift", oscillator);
    drawXOscillatorPreview (g, in, boundsOf (pageEngine, "OSCILLATOR 2"), "osc2Wave", "osc2Level", "osc2Shape", "osc2Drift",
                            oscillator.brighter (0.12f));

    const juce::Colour pwm (154, 202, 255);
    const auto mix = layout::pwmChips (boundsOf (pageEngine, "MIX & PWM"));
    drawXPwmChip (g, in, mix.chips[0], "osc1PulseWidth", "osc1PwmDepth", "osc1PwmEnabled", "OSC1", pwm);
    drawXPwmChip (g, in, mix.chips[1], "osc2PulseWidth", "osc2PwmDepth", "osc2PwmEnabled", "OSC2", pwm.brighter (0.1f));
    drawXInsetBox (g, mix.boxes[0], "OSC1 PWM", pwm);
    drawXInsetBox (g, mix.boxes[1], "OSC2 PWM", pwm.brighter (0.1f));
}

void paintDriftVisuals (juce::Graphics& g, const PaintInputs& in)
{
    using Visual = void (*) (juce::Graphics&, const PaintInputs&, juce::Rectangle<int>, juce::Colour);
    const Visual visuals[] = { drawXAuroraDriftField, drawXDualOscillatorPhaseField, drawXUnisonPhaseCloud, drawXSpectralDriftTerrain };

    const auto modules = modulesForPage (pageDrift);

    for (int i = 0; i < modules.size; ++i)
        visuals[i](g, in, modules.first[i].bounds(), modules.first[i].panelColour());
}
} // namespace

void paintBackground (juce::Graphics& g)
{
    juce::ColourGradient background (juce::Colour (8, 12, 18), 0.0f, 0.0f, juce::Colour (6, 9, 15), 1180.0f, 720.0f, false);
    background.addColour (0.52, juce::Colour (10, 13, 20));
    g.setGradientFill (background);
    g.fillRect (0.0f, 0.0f, 1180.0f, 720.0f);
}

void paintPanels (juce::Graphics& g, int page)
{
    for (const auto& module : modulesForPage (page))
        drawXModulePanel (g, module.bounds(), module.title, getXModuleTagline (module.title), module.panelColour());
}

void paintVisuals (juce::Graphics& g, int page, const PaintInputs& in)
{
    if (page == pageEngine)
    {
        paintEngineVisuals (g, in);
    }
    else if (page == pageLayers)
    {
        for (const auto& module : modulesForPage (pageLayers))
            drawXLayerField (g, in, module.bounds(), module.title, module.panelColour());
    }
    else if (page == pageDrift)
    {
        paintDriftVisuals (g, in);
    }
}

std::vector<juce::Rectangle<float>> liveAreas (int page)
{
    // A little room around each area for edge antialiasing.
    constexpr float margin = 2.0f;
    std::vector<juce::Rectangle<float>> areas;

    for (const auto& module : modulesForPage (page))
    {
        const juce::String title (module.title);

        if (page == pageEngine && title.startsWith ("OSCILLATOR"))
            areas.push_back (oscillatorPreviewPanel (module.bounds()));
        else if (page == pageEngine && title == "MIX & PWM")
            for (const auto& chip : layout::pwmChips (module.bounds()).chips)
                areas.push_back (chip);
        else if (page == pageLayers)
            areas.push_back (layerFieldGeometry (module.bounds()).visual);
        else if (page == pageDrift)
            areas.push_back (visualScreenBounds (module.bounds()));
    }

    for (auto& area : areas)
        area = area.expanded (margin);

    return areas;
}

void paintGenericPage (juce::Graphics& g, int page, const PaintInputs& in)
{
    if (modulesForPage (page).isEmpty())
        return;

    paintBackground (g);
    paintPanels (g, page);
    paintVisuals (g, page, in);
}
} // namespace halvane::editor::xpage
