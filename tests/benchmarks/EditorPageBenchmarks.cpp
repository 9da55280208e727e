// What each page of the editor costs, page by page, with the same measures everywhere, into a software
// image as the Linux and Windows (GDI) builds render:
//   pagePaint/<page>/<scale>/0  the whole window, its kept pictures already made (a repaint of
//                               everything)
//   pagePaint/<page>/<scale>/1  the whole window with no picture kept (a first opening, a resize)
//   pagePaint/<page>/<scale>/2  the whole window drawn directly, every kept picture bypassed
//   pagePaint/<page>/<scale>/3  the whole window with none of its own pictures kept, those every window
//                               shares for the process (a knob's body at a size, an arc's stamps) kept:
//                               a window opened again in a session
//   pagePaint/<page>/<scale>/4  a page switch back: the page shown again and the window painted whole,
//                               after another page was shown and painted while the chord played on
//                               (three blocks and one tick of the editor's timer, untimed)
//   pagePaint/<page>/<scale>/5  a page's first visit in an open window: nothing kept, then another page
//                               shown and painted, and the chord played on as in 4 (untimed); timed, the
//                               switch to the page and the whole window painted (the header's pictures
//                               kept, the page's own made)
//   pagePaint/<page>/<scale>/6  a return to a page seen before: two other pages shown and painted in turn
//                               while the chord played on (untimed), so the page's own pictures and the
//                               window's were freed and its controls' kept; timed, the switch back and the
//                               whole window painted
//   pageLeave/<page>/<scale>     the switch from the page to the next tab's (Presets to Main), without
//                               the paint: the page left's controls hidden, the next page's placed; on
//                               the desktop under xvfb-run, as in a host's window
//   pageTick/<page>/<scale>/<sound>  one tick: every running timer of the window fired once (the editor's,
//                               the visual's, the page's) and what they asked to repaint painted, after
//                               three blocks of audio; sound 1 a chord, 0 silence (no note ever played);
//                               the pages' own timers run only under xvfb-run, where the window is on
//                               the desktop
//   pageRepaint/<page>/<sound>  one tick as pageTick, at 1x, painted through the window's own repaint
//                               path under xvfb-run (on Linux JUCE clears each repainted rectangle of its
//                               image, paints the window clipped to them and sends them to the X server)
//   pageOpen/<page>/<sound>     the share of one core an open window on the page costs the message
//                               thread (core_share_percent), and every thread but the host's audio
//                               (all_editor_threads_percent: the threads that draw visuals beside the
//                               message thread included), in real time under Xvfb; sound 1 a chord
//                               plays, 0 the host runs blocks with no note (silence), 2 the host runs
//                               blocks after the default sound's chord was played and released, from
//                               40 s past the release (its tail, rendered untimed before the window opens)
//   windowFloor/<timer>         the same shares for a bare window of the editor's size: JUCE's own
//                               cost under pageOpen, with no timer of ours (0) or an idle 30 Hz one (1)
// The chord plays a sound with something to show on every page; silence keeps the default sound.
// Scale 1 is the design size, 2 the largest window (2360 x 1544).

#include "editor/PluginEditor.h"
#include "editor/shell/EditorLayout.h"
#include "benchmarks/BenchmarkSound.h"
#include "benchmarks/MessageThreadShare.h"
#include "benchmarks/RepaintRecorder.h"

#if __has_include("editor/render/StillLayer.h")
 #include "editor/render/StrokeStamps.h"
 #include "editor/render/StillLayer.h"
 #define HALVANE_HAS_STILL_LAYER 1
#endif

#if __has_include("editor/pages/generic/VisualWorkers.h")
 #include "editor/pages/generic/VisualWorkers.h"
 #define HALVANE_HAS_VISUAL_WORKERS 1
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;

#if HALVANE_HAS_VISUAL_WORKERS
// HALVANE_SERIAL_VISUALS=1 draws every visual on the message thread: the same binary paired with and
// without the threads that draw beside it.
const bool serialVisuals = []
{
    const auto* value = std::getenv ("HALVANE_SERIAL_VISUALS");
    const auto serial = value != nullptr && *value == '1';
    halvane::editor::xpage::VisualWorkers::setEnabled (! serial);
    return serial;
}();
#endif

// Every page, in tab order.
const Editor::HalvanePage pages[] = { Editor::pageMain,      Editor::pageEngine, Editor::pageLayers, Editor::pageAura,
                                      Editor::pageDrift,     Editor::pageEnv,    Editor::pageFilter, Editor::pageMotion,
                                      Editor::pageMotionEnv, Editor::pageFx,     Editor::pageMatrix, Editor::pagePresets };

// A sound with something to show on every page: every layer on, LFO 1 sweeping both PWM chips, the
// filter and its envelopes moving.
void prepareLivelySound (HalvaneStrellAudioProcessor& processor)
{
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
                                     { "filter1Enabled", 1.0f },
                                     { "modEnv1Enabled", 1.0f },
                                     { "modEnv2Enabled", 1.0f },
                                     { "unisonVoices", 1.0f },
                                     { "performanceMode", 0.0f } })
        if (auto* parameter = processor.getParameterTree().getParameter (id))
            parameter->setValueNotifyingHost (value);
}

struct Sound : halvane::test::BenchmarkSound
{
    void startChord()
    {
        prepareLivelySound (processor);
        playChord (40);
    }

    // The default sound's chord held 2 s, released, and 40 s of blocks after it.
    void playPastAReleasedChord()
    {
        playChord (190);

        for (const auto note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

        render (3750);
    }
};

void collectRunningTimers (juce::Component& component, std::vector<juce::Timer*>& timers)
{
    if (auto* timer = dynamic_cast<juce::Timer*> (&component); timer != nullptr && timer->isTimerRunning())
        timers.push_back (timer);

    for (auto* child : component.getChildren())
        collectRunningTimers (*child, timers);
}

using halvane::test::RepaintRecorder;

// An editor open on a page of a sounding chord, at 1x or 2x, its pictures at rest.
struct OpenPage
{
    OpenPage (Editor::HalvanePage page, int scale, bool withChord = true)
    {
        if (withChord)
            sound.startChord();
        else
            sound.render (40);

        editor.reset (dynamic_cast<Editor*> (sound.processor.createEditorIfNeeded()));
        editor->setSize (halvane::editor::layout::designWidth * scale, halvane::editor::layout::designHeight * scale);
        editor->setVisible (true);

        // Pages run their timers only while they show, as in a host's window: on the desktop under Xvfb.
        if (halvane::test::displayAvailable())
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);

        editor->switchToPage (page);
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

        for (int i = 0; i < 3; ++i)
            tick();
    }

    ~OpenPage()
    {
        editor->setCachedComponentImage (nullptr);
        sound.processor.editorBeingDeleted (editor.get());
    }

    // The timers running once the page shows; the page's switch decides which do.
    void tick()
    {
        if (timers.empty())
            collectRunningTimers (*editor, timers);

        for (auto* timer : timers)
            timer->timerCallback();
    }

    void paint (const juce::RectangleList<int>* clip)
    {
        juce::Graphics g (image);

        if (clip != nullptr && ! g.reduceClipRegion (*clip))
            return;

        editor->paintEntireComponent (g, true);
    }

    Sound sound;
    std::unique_ptr<Editor> editor;
    juce::Image image;
    std::vector<juce::Timer*> timers;
};

std::string pageLabel (Editor::HalvanePage page, const char* what) { return (Editor::getPageName (page) + ", " + what).toStdString(); }

void pagePaint (benchmark::State& state)
{
    const auto page = pages[state.range (0)];
    const auto cold = state.range (2) == 1;
    const auto direct = state.range (2) == 2;
    const auto ownCold = state.range (2) == 3;
    const auto switchBack = state.range (2) == 4;
    const auto firstVisit = state.range (2) == 5;
    const auto returnVisit = state.range (2) == 6;
    const auto elsewhere = page == Editor::pageMain ? Editor::pageFilter : Editor::pageMain;
    const auto further = page == Editor::pageFx ? Editor::pageMatrix : Editor::pageFx;
    OpenPage open (page, (int) state.range (1));
#if HALVANE_HAS_STILL_LAYER
    const halvane::editor::StillLayer::ScopedBypass bypass (direct);
#endif
    open.paint (nullptr);

    for (auto _ : state)
    {
#if HALVANE_HAS_STILL_LAYER
        if (cold)
        {
            halvane::editor::StillLayer::forgetAll();
            halvane::editor::stamps::forgetMasks();
        }
        else if (ownCold)
        {
            halvane::editor::StillLayer::forgetAllButShared();
        }
#endif
        if (switchBack || firstVisit || returnVisit)
        {
            state.PauseTiming();
#if HALVANE_HAS_STILL_LAYER
            if (firstVisit)
            {
                halvane::editor::StillLayer::forgetAll();
                halvane::editor::stamps::forgetMasks();
            }
#endif
            open.editor->switchToPage (elsewhere);
            open.paint (nullptr);

            if (returnVisit)
            {
                open.editor->switchToPage (further);
                open.paint (nullptr);
            }

            open.sound.render (3);
            static_cast<juce::Timer&> (*open.editor).timerCallback();
            state.ResumeTiming();
            open.editor->switchToPage (page);
        }

        open.paint (nullptr);
        benchmark::ClobberMemory();
    }

    state.SetLabel (pageLabel (page, direct        ? "whole window, drawn directly"
                                     : cold        ? "whole window, nothing kept"
                                     : ownCold     ? "whole window, only shared pictures kept"
                                     : switchBack  ? "whole window, a page switch back"
                                     : firstVisit  ? "whole window, a page's first visit"
                                     : returnVisit ? "whole window, a return to a page seen before"
                                                   : "whole window"));
}

void pageLeave (benchmark::State& state)
{
    const auto page = pages[state.range (0)];
    const auto next = pages[(state.range (0) + 1) % (int) std::size (pages)];
    OpenPage open (page, (int) state.range (1));

    for (auto _ : state)
    {
        state.PauseTiming();
        open.editor->switchToPage (page);
        open.paint (nullptr);
        state.ResumeTiming();

        open.editor->switchToPage (next);
        benchmark::ClobberMemory();
    }

    state.SetLabel (pageLabel (page, "the switch to the next tab, unpainted"));
}

void pageTick (benchmark::State& state)
{
    const auto page = pages[state.range (0)];
    const auto withChord = state.range (2) != 0;
    OpenPage open (page, (int) state.range (1), withChord);
    open.paint (nullptr);

    auto* recorder = new RepaintRecorder (*open.editor);
    open.editor->setCachedComponentImage (recorder);
    double repainted = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        open.sound.render (3);
        recorder->area.clear();
        state.ResumeTiming();

        open.tick();
        open.paint (&recorder->area);
        repainted += recorder->area.getBounds().getWidth() > 0 ? 1.0 : 0.0;
        benchmark::ClobberMemory();
    }

    state.counters["ticks_repainting_percent"] =
        100.0 * repainted / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    state.SetLabel (pageLabel (page, withChord ? "one tick, chord" : "one tick, silence"));
}

// Counts the contexts JUCE's window makes to paint into: one per repaint it carries out.
struct CountingLookAndFeel final : juce::LookAndFeel_V4
{
    std::unique_ptr<juce::LowLevelGraphicsContext> createGraphicsContext (const juce::Image& image, juce::Point<int> origin,
                                                                          const juce::RectangleList<int>& clip) override
    {
        ++contexts;
        return LookAndFeel_V4::createGraphicsContext (image, origin, clip);
    }

    int contexts = 0;
};

void pageRepaint (benchmark::State& state)
{
    if (! halvane::test::displayOrSkip (state))
        return;

    const auto page = pages[state.range (0)];
    const auto withChord = state.range (1) != 0;
    CountingLookAndFeel counting;
    juce::LookAndFeel::setDefaultLookAndFeel (&counting);

    {
        OpenPage open (page, 1, withChord);
        auto* peer = open.editor->getPeer();

        // The benchmark fires the timers itself: stopped, they ask for nothing while the loop below runs.
        for (auto* timer : open.timers)
            timer->stopTimer();

        // Lets the X server answer the last blits: the window paints nothing while one is in flight, and
        // on a loaded machine the answer took over 3 ms for a third of the ticks.
        const auto settle = [] { halvane::test::runMessageLoop (0.02); };

        open.editor->repaint();
        peer->performAnyPendingRepaintsNow();
        double ticks = 0.0, painted = 0.0;

        for (auto _ : state)
        {
            state.PauseTiming();
            open.sound.render (3);
            settle();
            const auto before = counting.contexts;
            state.ResumeTiming();

            open.tick();
            peer->performAnyPendingRepaintsNow();

            ticks += 1.0;
            painted += counting.contexts > before ? 1.0 : 0.0;
        }

        state.counters["ticks_painting_percent"] = 100.0 * painted / juce::jmax (1.0, ticks);
        state.SetLabel (pageLabel (page, withChord ? "one tick through the window, chord" : "one tick through the window, silence"));
    }

    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void pageOpen (benchmark::State& state)
{
    if (! halvane::test::displayOrSkip (state))
        return;

    const auto page = pages[state.range (0)];
    const auto withChord = state.range (1) == 1, afterRelease = state.range (1) == 2;
    Sound sound;
    std::atomic<bool> stop { false };
    std::atomic<double> audioSeconds { 0.0 };

    if (afterRelease)
        sound.playPastAReleasedChord();

    // The host's audio thread, in real time; its own work is not counted.
    std::thread audio (
        [&]
        {
            if (withChord)
                sound.startChord();

            while (! stop)
            {
                sound.render (1);
                audioSeconds = halvane::test::threadCpuSeconds();
                std::this_thread::sleep_for (std::chrono::microseconds (10667)); // 512 samples at 48 kHz
            }
        });

    std::unique_ptr<Editor> editor (dynamic_cast<Editor*> (sound.processor.createEditorIfNeeded()));
    editor->switchToPage (page);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    const auto shares = halvane::test::measureCoreShares (state, [&] { return audioSeconds.load(); });

    stop = true;
    audio.join();

    state.counters["core_share_percent"] = shares.messageThread;
    state.counters["all_editor_threads_percent"] = shares.editorThreads;
    state.SetLabel (
        pageLabel (page, withChord ? "open, chord playing" : (afterRelease ? "open, silence after a released chord" : "open, silence")));
    sound.processor.editorBeingDeleted (editor.get());
    editor.reset();
}

// The floor under pageOpen: what a window costs the message thread before the editor does anything. A
// bare component of the editor's size on the desktop, whose peer runs JUCE's own timers (on Linux its
// vertical-blank timer, at the display's rate or 100 Hz where the display gives none, as Xvfb's), with
// no timer of its own (0) or one that ticks at 30 Hz and does nothing (1).
void windowFloor (benchmark::State& state)
{
    if (! halvane::test::displayOrSkip (state))
        return;

    struct Idle final : juce::Component, juce::Timer
    {
        void timerCallback() override {}
    };

    Idle window;
    window.setSize (halvane::editor::layout::designWidth, halvane::editor::layout::designHeight);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    if (state.range (0) != 0)
        window.startTimerHz (30);

    const auto shares = halvane::test::measureCoreShares (state);
    state.counters["core_share_percent"] = shares.messageThread;
    state.counters["all_threads_percent"] = shares.editorThreads;
    state.SetLabel (state.range (0) != 0 ? "a bare window, an idle 30 Hz timer" : "a bare window, no timer");
}

constexpr int numPages = (int) std::size (pages);

// With --benchmark_repetitions, the fastest repetition beside the mean and median: on a shared machine
// the others carry its neighbours' load, and pairs compare best.
double fastest (const std::vector<double>& times) { return times.empty() ? 0.0 : *std::min_element (times.begin(), times.end()); }
} // namespace

BENCHMARK (pagePaint)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, numPages - 1, 1), { 1, 2 }, { 0, 1, 2, 3, 4, 5, 6 } })
    ->ComputeStatistics ("min", fastest)
    ->Unit (benchmark::kMillisecond);
// A fixed count: every switch follows a whole-window paint, untimed, that costs far more.
BENCHMARK (pageLeave)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, numPages - 1, 1), { 1, 2 } })
    ->Iterations (100)
    ->ComputeStatistics ("min", fastest)
    ->Unit (benchmark::kMillisecond);
// A fixed count: every tick first renders the sound's next blocks untimed, which on a page whose tick
// costs microseconds would otherwise be repeated until minutes had passed.
BENCHMARK (pageTick)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, numPages - 1, 1), { 1, 2 }, { 1, 0 } })
    ->Iterations (300)
    ->ComputeStatistics ("min", fastest)
    ->Unit (benchmark::kMillisecond);
// A fixed count: each tick waits 20 ms untimed for the X server.
BENCHMARK (pageRepaint)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, numPages - 1, 1), { 1, 0 } })
    ->Iterations (300)
    ->Unit (benchmark::kMillisecond);
BENCHMARK (pageOpen)
    ->ArgsProduct ({ benchmark::CreateDenseRange (0, numPages - 1, 1), { 0, 1, 2 } })
    ->Iterations (1)
    ->Unit (benchmark::kSecond);
BENCHMARK (windowFloor)->Arg (0)->Arg (1)->Iterations (1)->Unit (benchmark::kSecond);
