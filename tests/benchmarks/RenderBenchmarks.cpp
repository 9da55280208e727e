#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <memory>

// Sustained chords rendered through the processor, per performance mode and chord size. The counter
// "realtime_factor" is seconds of audio rendered per second of processing: above 1 is faster than real time.
//
// Two kinds of sound: the record's own defaults (a plain pad with a short attack), and factory presets
// by index, starting with preset 0, the sound a new instance opens with.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// One preset from several category families: Pads (0, the start-up sound), Atmospheres, Bells & Mallets,
// Basses, Textures and Drones.
constexpr int factoryPresetIndices[] = { 0, 20, 60, 160, 180, 200 };

void setPerformanceMode (HalvaneStrellAudioProcessor& processor, int mode)
{
    if (auto* parameter = processor.getParameterTree().getParameter ("performanceMode"))
        parameter->setValueNotifyingHost ((float) mode / 3.0f);
    if (auto* parameter = processor.getParameterTree().getParameter ("cpuSaver"))
        parameter->setValueNotifyingHost (mode >= 2 ? 1.0f : 0.0f);
}

std::unique_ptr<HalvaneStrellAudioProcessor> makePreparedProcessor()
{
    auto processor = std::make_unique<HalvaneStrellAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// Starts the chord in one block: notes spread over four octaves from C2, one sample apart.
void startChord (HalvaneStrellAudioProcessor& processor, int numNotes)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int n = 0; n < numNotes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 48, (juce::uint8) 100), n);

    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (buffer, midi);
}

void renderBlocks (benchmark::State& state, HalvaneStrellAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        samples += blockSize;
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) samples / sampleRate, benchmark::Counter::kIsRate);
}

void renderSustainedChord (benchmark::State& state)
{
    const auto mode = (int) state.range (0);
    const auto numNotes = (int) state.range (1);
    auto processor = makePreparedProcessor();
    setPerformanceMode (*processor, mode);

    HalvaneStrellAudioProcessor::PresetData pad;
    pad.performanceMode = mode;
    pad.attack = 0.05f;
    processor->applyPresetData (pad);

    startChord (*processor, numNotes);
    renderBlocks (state, *processor);
    state.SetLabel (juce::String ("default pad, mode " + juce::String (mode) + ", " + juce::String (numNotes) + " notes").toStdString());
}

void renderFactoryPresetChord (benchmark::State& state)
{
    const auto index = (int) state.range (0);
    const auto mode = (int) state.range (1);
    const auto numNotes = (int) state.range (2);
    auto processor = makePreparedProcessor();
    processor->loadFactoryPreset (index);
    setPerformanceMode (*processor, mode);

    // One block lets the per-block sync take the mode before the chord starts.
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
    }

    startChord (*processor, numNotes);
    renderBlocks (state, *processor);
    state.SetLabel (juce::String ("preset " + juce::String (index) + " " + processor->getCurrentPresetName() + ", mode "
                                  + juce::String (mode) + ", " + juce::String (numNotes) + " notes")
                        .toStdString());
}

void factoryPresetArguments (benchmark::internal::Benchmark* benchmark)
{
    for (const auto index : factoryPresetIndices)
        for (int mode = 0; mode < 4; ++mode)
            for (const auto notes : { 8, 32 })
                benchmark->Args ({ index, mode, notes });
}

//==============================================================================
// Five load scenarios, through the processor at 48 kHz with the sound a new
// instance opens with (factory preset 0): idle; an 8-note chord in Optimal (the default mode) and in Full;
// 32 notes in Full with 16 unison voices; and note churn, a note-on every 10 ms each held 200 ms, in Full
// with 128-sample blocks. Each run renders 10 s of audio; run them with
//   taskset -c 6 build-bench/tests/halvane_benchmarks --benchmark_filter=renderScenario --benchmark_repetitions=3
// Counters: "core_pct", the mean share of one core (thread CPU time over audio time, in %);
// "worst_block_pct", the slowest block's thread CPU time as a share of its period (in %); and
// "realtime_factor" as above. Thread CPU time leaves out the time other programs take the core.
namespace scenario
{
enum Kind
{
    idle,
    chordOptimal,
    chordFull,
    fullUnison16,
    noteChurn
};

constexpr int fullMode = 0, optimalMode = 1;
constexpr double secondsPerRun = 10.0;
constexpr int churnInterval = 480; // 10 ms
constexpr int churnHold = 9600;    // 200 ms

int blockSizeOf (int kind) { return kind == noteChurn ? 128 : 512; }

std::int64_t blocksPerRun (int kind) { return (std::int64_t) (secondsPerRun * sampleRate) / blockSizeOf (kind); }

double threadSeconds() noexcept
{
#if defined(__linux__)
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
#else
    return std::chrono::duration<double> (std::chrono::steady_clock::now().time_since_epoch()).count();
#endif
}

void setParameter (HalvaneStrellAudioProcessor& processor, const char* id, float normalised)
{
    if (auto* parameter = processor.getParameterTree().getParameter (id))
        parameter->setValueNotifyingHost (normalised);
}

// Note n of the churn and of the chords: spread over four octaves from C2.
int noteNumber (std::int64_t n) { return 36 + (int) ((n * 7) % 48); }

// The MIDI of one churn block starting at sample `start`.
void addChurnEvents (juce::MidiBuffer& midi, std::int64_t start, int length)
{
    for (auto n = start / churnInterval; n * churnInterval < start + length; ++n)
    {
        const auto on = n * churnInterval;

        if (on >= start)
            midi.addEvent (juce::MidiMessage::noteOn (1, noteNumber (n), (juce::uint8) 100), (int) (on - start));
    }

    for (auto n = (start - churnHold) / churnInterval; n * churnInterval + churnHold < start + length; ++n)
    {
        const auto off = n * churnInterval + churnHold;

        if (n >= 0 && off >= start)
            midi.addEvent (juce::MidiMessage::noteOff (1, noteNumber (n)), (int) (off - start));
    }
}

void run (benchmark::State& state, int kind)
{
    const auto blockSize = blockSizeOf (kind);
    const auto mode = kind == idle || kind == chordOptimal ? optimalMode : fullMode;

    auto processor = std::make_unique<HalvaneStrellAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    setParameter (*processor, "performanceMode", (float) mode / 3.0f);
    setParameter (*processor, "cpuSaver", 0.0f);

    if (kind == fullUnison16)
        setParameter (*processor, "unisonVoices", 1.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    std::int64_t position = 0;

    const auto renderBlock = [&]
    {
        midi.clear();

        if (kind == noteChurn)
            addChurnEvents (midi, position, blockSize);
        else if (position == blockSize && kind != idle)
            for (int n = 0; n < (kind == fullUnison16 ? 32 : 8); ++n)
                midi.addEvent (juce::MidiMessage::noteOn (1, noteNumber (n), (juce::uint8) 100), n);

        const juce::ScopedLock lock (processor->getCallbackLock());
        const auto begin = threadSeconds();
        processor->processBlock (buffer, midi);
        position += blockSize;
        return threadSeconds() - begin;
    };

    // One block lets the per-block sync take the mode and unison before the first note; one second more
    // lets the chords' attacks and the churn's voice pool settle.
    for (int b = 0; b < (int) sampleRate / blockSize + 1; ++b)
        renderBlock();

    double total = 0.0, worst = 0.0;
    std::int64_t blocks = 0;

    for (auto _ : state)
    {
        const auto seconds = renderBlock();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        total += seconds;
        worst = std::max (worst, seconds);
        ++blocks;
    }

    const auto audioSeconds = (double) (blocks * blockSize) / sampleRate;
    const auto period = (double) blockSize / sampleRate;
    state.counters["core_pct"] = 100.0 * total / audioSeconds;
    state.counters["worst_block_pct"] = 100.0 * worst / period;
    state.counters["realtime_factor"] = audioSeconds / total;

    const char* const names[] = { "idle, start-up sound, Optimal", "8 notes, start-up sound, Optimal", "8 notes, start-up sound, Full",
                                  "32 notes, Full, 16 unison voices", "note churn, Full, 128-sample blocks" };
    state.SetLabel (names[kind]);
}

} // namespace scenario

void renderScenario (benchmark::State& state, int kind) { scenario::run (state, kind); }
} // namespace

// Fixed lengths: every run renders the same 10 s of audio.
BENCHMARK_CAPTURE (renderScenario, 1_idle, scenario::idle)
    ->Iterations (scenario::blocksPerRun (scenario::idle))
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScenario, 2_chord_optimal, scenario::chordOptimal)
    ->Iterations (scenario::blocksPerRun (scenario::chordOptimal))
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScenario, 3_chord_full, scenario::chordFull)
    ->Iterations (scenario::blocksPerRun (scenario::chordFull))
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScenario, 4_32_notes_unison_16, scenario::fullUnison16)
    ->Iterations (scenario::blocksPerRun (scenario::fullUnison16))
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (renderScenario, 5_note_churn, scenario::noteChurn)
    ->Iterations (scenario::blocksPerRun (scenario::noteChurn))
    ->Unit (benchmark::kMillisecond);

BENCHMARK (renderSustainedChord)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 8, 32 } })
    ->ArgNames ({ "mode", "notes" })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);

BENCHMARK (renderFactoryPresetChord)
    ->Apply (factoryPresetArguments)
    ->ArgNames ({ "preset", "mode", "notes" })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);
