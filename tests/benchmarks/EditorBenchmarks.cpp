// Paint time of the editor's shared widgets, the central visual and the whole window, at 1x and 2x scale,
// into a software image as the Linux and Windows (GDI) builds render; and the share of a core that an open
// window costs (that one needs a display: run it under xvfb-run).

#include "editor/PluginEditor.h"
#include "editor/controls/MacroOrb.h"
#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/render/StrokeStamps.h"
#include "editor/render/StillLayer.h"
#include "benchmarks/BenchmarkSound.h"
#include "benchmarks/MessageThreadShare.h"
#include "editor/visuals/VisionPainter.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace
{
const juce::Colour backdrop (12, 15, 22);

// Arg 0: the scale; arg 1: 1 to keep no picture between paints (a first paint), 0 to keep them.
void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    const auto scale = (float) state.range (0);
    const auto nothingKept = state.range (1) != 0;
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);

    for (auto _ : state)
    {
        if (nothingKept)
        {
            halvane::editor::StillLayer::forgetAll();
            halvane::editor::stamps::forgetMasks();
        }

        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel ((juce::String (component.getWidth()) + "x" + juce::String (component.getHeight()) + " at " + juce::String ((int) scale)
                     + "x" + (nothingKept ? ", nothing kept" : ""))
                        .toStdString());
}

void pageKnob (benchmark::State& state)
{
    halvane::editor::PageKnob knob ("CUTOFF", juce::Colour (108, 238, 210), halvane::editor::ValueStyle::filterCutoff);
    knob.setBounds (0, 0, 74, 90);
    knob.setCompactLayout (true);
    knob.getSlider().setValue (0.62, juce::sendNotificationSync);
    knob.setModulationAmount (0.2f);
    paintRepeatedly (state, knob);
}

void pageKnobWithDots (benchmark::State& state)
{
    halvane::editor::PageKnob knob ("TARGET", juce::Colour (255, 185, 94), halvane::editor::ValueStyle::macroTarget);
    knob.setBounds (0, 0, 74, 90);
    knob.setCompactLayout (true);
    knob.getSlider().setValue (4.0 / 7.0, juce::sendNotificationSync);
    paintRepeatedly (state, knob);
}

void macroOrb (benchmark::State& state)
{
    halvane::editor::MacroOrb orb ("HALVANE", juce::Colour (85, 190, 255));
    orb.setBounds (0, 0, 320, 320);
    orb.getSlider().setValue (0.64, juce::sendNotificationSync);
    orb.setModulationAmount (0.12f);
    paintRepeatedly (state, orb);
}

void smallMacroKnob (benchmark::State& state)
{
    halvane::editor::SmallMacroKnob knob ("MOTION", juce::Colour (70, 140, 255));
    knob.setBounds (0, 0, 70, 90);
    knob.getSlider().setValue (1.0, juce::sendNotificationSync); // all 96 arc pieces, the worst case
    knob.setModulationAmount (-0.2f);
    paintRepeatedly (state, knob);
}

// The visual at its main-page size, its phase moving as under full output.
void visionCore (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto blends = halvane::editor::vision::computeBlends ({});
    juce::Image image (juce::Image::ARGB, juce::roundToInt (280.0f * scale), juce::roundToInt (320.0f * scale), true);
    float phase = 0.0f;

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        halvane::editor::vision::paintOrb (g, 280.0f, 320.0f, blends, phase);
        phase = halvane::editor::vision::advancePhase (phase, 0.082f, 1.0f);
        benchmark::ClobberMemory();
    }

    state.SetLabel (("280x320 at " + juce::String ((int) scale) + "x").toStdString());
}
} // namespace

BENCHMARK (pageKnob)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (pageKnobWithDots)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (macroOrb)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (smallMacroKnob)->ArgsProduct ({ { 1, 2 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
BENCHMARK (visionCore)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

//==============================================================================
// The whole window.
namespace
{
using PlayingProcessor = halvane::test::BenchmarkSound;

// Paints the whole editor, children included, with the central visual moving as under a sounding chord:
// what a window repaint of everything costs. Arg: 1 for the design size, 2 for the largest window.
void editorFullPaint (benchmark::State& state)
{
    PlayingProcessor playing;
    playing.playChord (100);

    std::unique_ptr<juce::AudioProcessorEditor> editor (playing.processor.createEditorIfNeeded());
    auto& e = dynamic_cast<HalvaneStrellAudioProcessorEditor&> (*editor);
    const auto size = (int) state.range (0);
    e.setSize (1180 * size, 772 * size);
    juce::Image image (juce::Image::ARGB, e.getWidth(), e.getHeight(), true);

    for (auto _ : state)
    {
        e.visionCore.timerCallback();
        e.timerCallback();
        juce::Graphics g (image);
        e.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel ((juce::String (e.getWidth()) + "x" + juce::String (e.getHeight())).toStdString());
    playing.processor.editorBeingDeleted (editor.get());
}

// The share of one core that an open editor costs the host's message thread: the window on screen (Xvfb),
// its timers and repaints running in real time for five seconds. Arg 0: silence; arg 1: a chord plays,
// rendered in real time on an audio thread whose own work is not counted.
void openEditorCoreShare (benchmark::State& state)
{
    if (! halvane::test::displayOrSkip (state))
        return;

    PlayingProcessor playing;
    const auto withChord = state.range (0) != 0;
    std::atomic<bool> stop { false };
    std::thread audio;

    if (withChord)
    {
        audio = std::thread (
            [&]
            {
                playing.playChord (1);

                while (! stop)
                {
                    playing.render (1);
                    std::this_thread::sleep_for (std::chrono::microseconds (10667)); // 512 samples at 48 kHz
                }
            });
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (playing.processor.createEditorIfNeeded());
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    const auto coreShare = halvane::test::messageThreadCoreShare (state);

    stop = true;

    if (audio.joinable())
        audio.join();

    state.counters["core_share_percent"] = coreShare;
    state.SetLabel (withChord ? "chord playing" : "idle");
    playing.processor.editorBeingDeleted (editor.get());
    editor.reset();
}
} // namespace

BENCHMARK (editorFullPaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (openEditorCoreShare)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kSecond);
