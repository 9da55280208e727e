// Paint time of the Env, Motion Env and Filter pages with a chord sounding, at 1x and 2x scale, into a
// software image as the Linux and Windows (GDI) builds render; and the cost of one timer tick: the tick's
// own work plus painting the most it can ask to repaint (every graph and display whole), and, in the
// *TickAsAsked rows, plus painting what it did ask for while the chord plays on (three blocks rendered
// between ticks, untimed). The share of one core a shown page costs is about the tick cost times its
// rate (24 Hz for Env and Motion Env, 30 Hz for Filter).

#include "benchmarks/BenchmarkSound.h"
#include "benchmarks/RepaintRecorder.h"
#include "editor/pages/EnvelopePage.h"
#include "editor/pages/FilterPage.h"
#include "editor/pages/MotionEnvelopePage.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
const juce::Colour backdrop (8, 13, 24);
constexpr int pageWidth = 1180, pageHeight = 720;

// A prepared processor with four notes started one after another and sounding.
struct SoundingProcessor : halvane::test::BenchmarkSound
{
    SoundingProcessor()
    {
        processor.getParameterTree().getParameter ("filter1Enabled")->setValueNotifyingHost (1.0f);
        processor.getParameterTree().getParameter ("modEnv1Enabled")->setValueNotifyingHost (1.0f);
        processor.getParameterTree().getParameter ("modEnv2Enabled")->setValueNotifyingHost (1.0f);

        for (const auto note : { 48, 55, 60, 64 })
        {
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
            render (12);
        }
    }
};

template <typename Page>
struct PageFixture
{
    PageFixture() : page (sound.processor)
    {
        page.setBounds (0, 0, pageWidth, pageHeight);
        page.setVisible (true);
        page.refreshFromProcessor();
    }

    SoundingProcessor sound;
    Page page;
};

juce::Image makeImage (float scale)
{
    return { juce::Image::ARGB, juce::roundToInt (pageWidth * scale), juce::roundToInt (pageHeight * scale), true };
}

void paintInto (juce::Image& image, juce::Component& page, float scale, const juce::RectangleList<int>* clip)
{
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    if (clip != nullptr)
        g.reduceClipRegion (*clip);

    g.fillAll (backdrop);
    page.paintEntireComponent (g, true);
}

void setLabel (benchmark::State& state, const char* what)
{
    state.SetLabel ((juce::String (what) + " at " + juce::String ((int) state.range (0)) + "x").toStdString());
}

template <typename Page>
void fullPaint (benchmark::State& state)
{
    PageFixture<Page> f;
    const auto scale = (float) state.range (0);
    auto image = makeImage (scale);

    for (auto _ : state)
    {
        paintInto (image, f.page, scale, nullptr);
        benchmark::ClobberMemory();
    }

    setLabel (state, "whole page");
}

// The most one tick repaints: the four graphs on the Env pages; the graph and the three display areas (each
// grown by 4 px) on the Filter page.
template <typename EnvPage>
juce::RectangleList<int> graphAreas (EnvPage& page)
{
    juce::RectangleList<int> area;

    for (int m = 0; m < 4; ++m)
        area.add (page.getGraph (m).getBounds());

    return area;
}

juce::RectangleList<int> tickRepaintArea (halvane::editor::EnvelopePage& page) { return graphAreas (page); }
juce::RectangleList<int> tickRepaintArea (halvane::editor::MotionEnvelopePage& page) { return graphAreas (page); }

juce::RectangleList<int> tickRepaintArea (halvane::editor::FilterPage& page)
{
    juce::RectangleList<int> area;
    area.add (page.getEnvelopeGraph().getBounds());
    area.add (page.getFilterOneResponseArea().expanded (4));
    area.add (page.getFilterTwoResponseArea().expanded (4));
    area.add (page.getCharacterDisplayArea().expanded (4));
    return area;
}

template <typename Page>
void timerTick (benchmark::State& state)
{
    PageFixture<Page> f;
    const auto scale = (float) state.range (0);
    auto image = makeImage (scale);
    const auto area = tickRepaintArea (f.page);

    for (auto _ : state)
    {
        f.page.refreshFromProcessor();
        paintInto (image, f.page, scale, &area);
        benchmark::ClobberMemory();
    }

    setLabel (state, "tick and its repaint");
}

using halvane::test::RepaintRecorder;

template <typename Page>
void tickAsAsked (benchmark::State& state)
{
    PageFixture<Page> f;
    const auto scale = (float) state.range (0);
    auto image = makeImage (scale);
    paintInto (image, f.page, scale, nullptr);

    auto* recorder = new RepaintRecorder (f.page);
    f.page.setCachedComponentImage (recorder);
    double repaintedPixels = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        f.sound.render (3);
        recorder->area.clear();
        state.ResumeTiming();

        f.page.refreshFromProcessor();

        if (! recorder->area.isEmpty())
            paintInto (image, f.page, scale, &recorder->area);

        for (const auto& r : recorder->area)
            repaintedPixels += (double) r.getWidth() * r.getHeight();

        benchmark::ClobberMemory();
    }

    f.page.setCachedComponentImage (nullptr);
    state.counters["repainted_px_per_tick"] = repaintedPixels / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    setLabel (state, "tick and what it asked to repaint");
}

void envPagePaint (benchmark::State& s) { fullPaint<halvane::editor::EnvelopePage> (s); }
void motionEnvPagePaint (benchmark::State& s) { fullPaint<halvane::editor::MotionEnvelopePage> (s); }
void filterPagePaint (benchmark::State& s) { fullPaint<halvane::editor::FilterPage> (s); }
void envPageTick (benchmark::State& s) { timerTick<halvane::editor::EnvelopePage> (s); }
void motionEnvPageTick (benchmark::State& s) { timerTick<halvane::editor::MotionEnvelopePage> (s); }
void filterPageTick (benchmark::State& s) { timerTick<halvane::editor::FilterPage> (s); }
void envPageTickAsAsked (benchmark::State& s) { tickAsAsked<halvane::editor::EnvelopePage> (s); }
void motionEnvPageTickAsAsked (benchmark::State& s) { tickAsAsked<halvane::editor::MotionEnvelopePage> (s); }
void filterPageTickAsAsked (benchmark::State& s) { tickAsAsked<halvane::editor::FilterPage> (s); }
} // namespace

BENCHMARK (envPagePaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (motionEnvPagePaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (filterPagePaint)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (envPageTick)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (motionEnvPageTick)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (filterPageTick)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (envPageTickAsAsked)->Arg (1)->Arg (2)->Iterations (300)->Unit (benchmark::kMillisecond);
BENCHMARK (motionEnvPageTickAsAsked)->Arg (1)->Arg (2)->Iterations (300)->Unit (benchmark::kMillisecond);
BENCHMARK (filterPageTickAsAsked)->Arg (1)->Arg (2)->Iterations (300)->Unit (benchmark::kMillisecond);
