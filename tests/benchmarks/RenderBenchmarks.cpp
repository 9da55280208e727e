#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

// Sustained chords rendered through the processor, one benchmark per performance mode. The counter
// "realtime_factor" is seconds of audio rendered per second of processing: above 1 is faster than real time.

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

std::unique_ptr<HalvaneStrellAudioProcessor> makeChordProcessor (int mode, int numNotes)
{
    auto processor = std::make_unique<HalvaneStrellAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    if (auto* parameter = processor->getParameterTree().getParameter ("performanceMode"))
        parameter->setValueNotifyingHost ((float) mode / 3.0f);
    if (auto* parameter = processor->getParameterTree().getParameter ("cpuSaver"))
        parameter->setValueNotifyingHost (mode >= 2 ? 1.0f : 0.0f);

    HalvaneStrellAudioProcessor::PresetData pad;
    pad.performanceMode = mode;
    pad.attack = 0.05f;
    processor->applyPresetData (pad);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int n = 0; n < numNotes; ++n)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (n * 7) % 48, (juce::uint8) 100), n);

    const juce::ScopedLock lock (processor->getCallbackLock());
    processor->processBlock (buffer, midi);
    return processor;
}

void renderSustainedChord (benchmark::State& state)
{
    const auto mode = (int) state.range (0);
    const auto numNotes = (int) state.range (1);
    auto processor = makeChordProcessor (mode, numNotes);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::int64_t samples = 0;

    for (auto _ : state)
    {
        const juce::ScopedLock lock (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        samples += blockSize;
    }

    state.counters["realtime_factor"] = benchmark::Counter ((double) samples / sampleRate, benchmark::Counter::kIsRate);
    state.SetLabel (juce::String ("mode " + juce::String (mode) + ", " + juce::String (numNotes) + " notes").toStdString());
}
} // namespace

BENCHMARK (renderSustainedChord)
    ->ArgsProduct ({ { 0, 1, 2, 3 }, { 8, 32 } })
    ->ArgNames ({ "mode", "notes" })
    ->Unit (benchmark::kMillisecond)
    ->MinTime (1.0);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
