// Rows of the still-picture table for the generic pages Engine, Layers, Aura and Drift: the frame in the
// window's picture, the oscillator previews, the PWM chips' bodies and captions, the layer fields' and
// drift displays' wells and captions.

#include "editor/pages/generic/EngineVisuals.h"
#include "editor/pages/generic/LayerFieldVisual.h"
#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/support/StillPictures.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace xpage = halvane::editor::xpage;

namespace
{
// Every picture has something to show: all layers sound, both chips are swept by LFO 1, the filter moves.
void prepareLively (OpenEditor& open)
{
    setAll (open, { { "osc1PwmEnabled", 1.0f },
                    { "osc2PwmEnabled", 1.0f },
                    { "osc1PwmDepth", 0.8f },
                    { "osc2PwmDepth", 0.6f },
                    { "lfo1Enabled", 1.0f },
                    { "lfo1Depth", 1.0f },
                    { "osc2Wave", 0.75f },
                    { "whiteNoiseMix", 0.1f },
                    { "windAmount", 0.5f },
                    { "subAmount", 0.5f },
                    { "shimmerAmount", 0.4f },
                    { "textureAmount", 0.4f },
                    { "filterMotion", 0.6f },
                    { "filter1Enabled", 1.0f },
                    { "unisonVoices", 1.0f },
                    { "performanceMode", 0.0f } });
}

// Values the kept pictures depend on: a wave, a shape, a switch, the layers' levels and colours, the
// mode (which scales every display), the filter switches.
void turnEverything (OpenEditor& open)
{
    setAll (open, { { "osc1Wave", 0.5f },
                    { "osc1Shape", 0.8f },
                    { "osc2PwmEnabled", 0.0f },
                    { "noiseColor", 0.9f },
                    { "windColor", 0.1f },
                    { "subFocus", 0.9f },
                    { "shimmerColor", 0.2f },
                    { "textureColor", 0.8f },
                    { "performanceMode", 2.0f / 3.0f },
                    { "filter1Enabled", 0.0f } });

    fireRunningTimers (open.editor());
}

// The texts the frame and the visuals draw, in page units.
std::vector<juce::Rectangle<int>> textsOf (int page)
{
    std::vector<juce::Rectangle<int>> texts;

    for (const auto& module : xpage::modulesForPage (page))
    {
        const auto bounds = module.bounds();
        texts.push_back (bounds.withHeight (24).reduced (10, 2)); // title and tagline

        if (page == xpage::pageLayers)
        {
            texts.push_back (xpage::layerFieldGeometry (bounds).visual.reduced (10.0f, 7.0f).removeFromBottom (14.0f).toNearestInt());
        }
        else if (page == xpage::pageDrift)
        {
            const auto well = xpage::visualScreenBounds (bounds);
            texts.push_back (well.withTrimmedTop (well.getHeight() - 22.0f).toNearestInt()); // footer title
        }
        else if (page == xpage::pageEngine && juce::String (module.title).startsWith ("OSCILLATOR"))
        {
            const auto panel = xpage::oscillatorPreviewPanel (bounds).toNearestInt();
            texts.push_back (panel.withHeight (26));                         // wave name
            texts.push_back (panel.withTrimmedTop (panel.getHeight() - 24)); // read-out
        }
    }

    if (page == xpage::pageEngine)
    {
        const auto mix = xpage::layout::pwmChips (xpage::findModule (xpage::pageEngine, "MIX & PWM")->bounds());

        for (int side = 0; side < 2; ++side)
        {
            const auto chip = mix.chips[side].toNearestInt();
            texts.push_back (chip.withHeight (20));
            texts.push_back (chip.withTrimmedTop (56));
            texts.push_back (mix.boxes[side].withHeight (18));
        }
    }

    if (page == xpage::pageDrift)
    {
        // "OSC 1" and "OSC 2" at the left of the dual display.
        const auto inner = xpage::visualScreenBounds (xpage::findModule (xpage::pageDrift, "OSC DRIFT")->bounds()).reduced (13.0f, 0.0f);
        texts.push_back (juce::Rectangle<float> (inner.getX(), inner.getY(), 44.0f, inner.getHeight()).toNearestInt());
    }

    return texts;
}

const int added = addStillPageRows ({
    { "Engine", Editor::pageEngine, prepareLively, textsOf (xpage::pageEngine), turnEverything },
    { "Layers", Editor::pageLayers, prepareLively, textsOf (xpage::pageLayers), turnEverything },
    { "Aura", Editor::pageAura, prepareLively, textsOf (xpage::pageAura), turnEverything },
    { "Drift", Editor::pageDrift, prepareLively, textsOf (xpage::pageDrift), turnEverything },
});
} // namespace
