#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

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
} // namespace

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
