// Paint time of the generic pages (Engine, Layers, Aura, Drift) with a chord playing: the whole window
// (frame, visuals and the page's knobs) and what one 30 Hz tick repaints (the moving pictures; the Aura
// page has none), at 1x and 2x, into a software image as the Linux and Windows (GDI) builds render. Then each part of the frame alone at 1x, to show
// where the time goes. The animation clock advances by one tick at full output per iteration.

#include "editor/PluginEditor.h"
#include "editor/pages/generic/DriftCloudVisuals.h"
#include "editor/pages/generic/DriftVisuals.h"
#include "editor/pages/generic/EngineVisuals.h"
#include "editor/pages/generic/LayerFieldVisual.h"
#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePainter.h"

#include <benchmark/benchmark.h>

namespace
{
namespace xpage = halvane::editor::xpage;
using Editor = HalvaneStrellAudioProcessorEditor;

// A prepared processor sounding a four-note chord, with every layer on and both PWM chips swept.
struct PlayingProcessor
{
    PlayingProcessor()
    {
        processor.prepareToPlay (48000.0, 512);

        for (const auto& [id, value] : { std::pair { "osc1PwmEnabled", 1.0f },
                                         { "osc2PwmEnabled", 1.0f },
                                         { "osc1PwmDepth", 0.8f },
                                         { "lfo1Enabled", 1.0f },
                                         { "lfo1Depth", 1.0f },
                                         { "whiteNoiseMix", 0.1f },
                                         { "windAmount", 0.5f },
                                         { "subAmount", 0.5f },
                                         { "shimmerAmount", 0.4f },
                                         { "textureAmount", 0.4f },
                                         { "filterMotion", 0.6f },
                                         { "unisonVoices", 1.0f },
                                         { "performanceMode", 0.0f } })
            if (auto* parameter = processor.getParameterTree().getParameter (id))
                parameter->setValueNotifyingHost (value);

        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (const auto note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);

        for (int block = 0; block < 40; ++block)
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
            midi.clear();
        }
    }

    ~PlayingProcessor() { processor.releaseResources(); }

    HalvaneStrellAudioProcessor processor;
};

// Made once, after JUCE is up, and kept to the end of the program.
PlayingProcessor& playing()
{
    static auto* instance = new PlayingProcessor();
    return *instance;
}

const char* pageLabel (int page)
{
    static const char* const names[] = { "", "Engine", "Layers", "Aura", "Drift", "Env (window without a frame)" };
    return names[page];
}

// The editor's whole window on the page (a page switch, a knob turned, a resize), or with the third
// argument 1 only what one tick of the 30 Hz timer repaints: the pictures that move.
void wholePage (benchmark::State& state)
{
    const auto page = (int) state.range (0);
    const auto scale = (float) state.range (1);
    const auto tickOnly = state.range (2) != 0;
    auto& p = playing().processor;

    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (p.createEditorIfNeeded()));
    editor->switchToPage ((Editor::HalvanePage) page);
    editor->activityPhase = 40.0f;

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180.0f * scale), juce::roundToInt (772.0f * scale), true);

    juce::RectangleList<int> tickArea;

    for (const auto& area : xpage::liveAreas (page))
        tickArea.add (area.transformedBy (editor->getMainGuiTransform()).getSmallestIntegerContainer());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        if (tickOnly && ! g.reduceClipRegion (tickArea))
            continue;

        editor->paintEntireComponent (g, true);
        editor->activityPhase += p.getGuiOutputActivity() / 30.0f;
        benchmark::ClobberMemory();
    }

    p.editorBeingDeleted (editor.get());
    state.SetLabel (
        (juce::String (pageLabel (page)) + " at " + juce::String ((int) scale) + "x" + (tickOnly ? ", one tick" : ", whole window"))
            .toStdString());
}

// One part of a page's frame alone, at 1x.
void framePart (benchmark::State& state, const char* label, std::function<void (juce::Graphics&, const xpage::PaintInputs&)> part)
{
    auto& p = playing().processor;
    auto& tree = p.getParameterTree();

    xpage::PaintInputs in;
    in.parameter = [&tree] (const char* id, float fallback)
    {
        if (auto* parameter = tree.getParameter (id))
            return parameter->getValue();

        return fallback;
    };
    in.activity = p.getGuiOutputActivity();
    in.phase = 40.0f;

    juce::Image image (juce::Image::ARGB, 1180, 720, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        part (g, in);
        in.phase += in.activity / 30.0f;
        benchmark::ClobberMemory();
    }

    state.SetLabel (label);
}

// The LFO copy the Engine page makes once per paint: a copy under the processor's callback lock, then the
// read-out computed from it.
void lfoSnapshot (benchmark::State& state)
{
    auto& p = playing().processor;

    for (auto _ : state)
        benchmark::DoNotOptimize (p.getLfoPhaseSnapshot());
}

juce::Rectangle<int> moduleBounds (int page, const char* title) { return xpage::findModule (page, title)->bounds(); }

juce::Colour moduleColour (int page, const char* title) { return xpage::findModule (page, title)->panelColour(); }

void registerParts()
{
    using G = juce::Graphics;
    using In = xpage::PaintInputs;

    const auto add = [] (const char* label, std::function<void (G&, const In&)> part)
    {
        benchmark::RegisterBenchmark ((std::string ("framePart/") + label).c_str(),
                                      [label, part] (benchmark::State& s) { framePart (s, label, part); })
            ->Unit (benchmark::kMicrosecond);
    };

    add ("background", [] (G& g, const In&) { xpage::paintBackground (g); });

    for (int page = xpage::pageEngine; page <= xpage::pageDrift; ++page)
    {
        static const char* const panels[] = { "", "panels Engine", "panels Layers", "panels Aura", "panels Drift" };
        add (panels[page], [page] (G& g, const In&) { xpage::paintPanels (g, page); });
    }

    add ("oscillator preview",
         [] (G& g, const In& in)
         {
             xpage::drawXOscillatorPreview (g, in, moduleBounds (1, "OSCILLATOR 1"), "osc1Wave", "osc1Level", "osc1Shape", "osc1Drift",
                                            juce::Colour (92, 178, 255));
         });

    add ("PWM chip",
         [] (G& g, const In& in)
         {
             const auto chips = xpage::layout::pwmChips (moduleBounds (1, "MIX & PWM"));
             xpage::drawXPwmChip (g, in, chips.chips[0], "osc1PulseWidth", "osc1PwmDepth", "osc1PwmEnabled", "OSC1",
                                  juce::Colour (154, 202, 255));
         });

    for (const auto* title : { "NOISE CORE", "WIND NOISE", "SUB LAYER", "SHIMMER LAYER", "TEXTURE LAYER" })
        add (title,
             [title] (G& g, const In& in) { xpage::drawXLayerField (g, in, moduleBounds (2, title), title, moduleColour (2, title)); });

    add ("AURORA DRIFT FIELD",
         [] (G& g, const In& in) { xpage::drawXAuroraDriftField (g, in, moduleBounds (4, "DRIFT CORE"), moduleColour (4, "DRIFT CORE")); });
    add ("DUAL OSCILLATOR PHASE FIELD", [] (G& g, const In& in)
         { xpage::drawXDualOscillatorPhaseField (g, in, moduleBounds (4, "OSC DRIFT"), moduleColour (4, "OSC DRIFT")); });
    add ("UNISON PHASE CLOUD", [] (G& g, const In& in)
         { xpage::drawXUnisonPhaseCloud (g, in, moduleBounds (4, "VOICE DRIFT"), moduleColour (4, "VOICE DRIFT")); });
    add ("SPECTRAL DRIFT TERRAIN", [] (G& g, const In& in)
         { xpage::drawXSpectralDriftTerrain (g, in, moduleBounds (4, "SPECTRAL DRIFT"), moduleColour (4, "SPECTRAL DRIFT")); });
}

const bool partsRegistered = (registerParts(), true);
} // namespace

BENCHMARK (lfoSnapshot)->Unit (benchmark::kMicrosecond);
BENCHMARK (wholePage)->ArgsProduct ({ { 1, 2, 3, 4, 5 }, { 1, 2 }, { 0 } })->Unit (benchmark::kMillisecond);
BENCHMARK (wholePage)->ArgsProduct ({ { 1, 2, 4 }, { 1, 2 }, { 1 } })->Unit (benchmark::kMillisecond);
