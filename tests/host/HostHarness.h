#pragma once

// A small VST3 host built on JUCE's own hosting: the project's stand-in for a DAW.

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include "support/SharedChecks.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace halvane::host
{
juce::File bundle();
juce::File moduleBinary();

juce::AudioPluginFormatManager& formatManager();
// Called before JUCE shuts down, so nothing of the host outlives it.
void releaseFormatManager();
juce::PluginDescription describePlugin();

// A fresh instance, prepared like a host does before playback.
std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512);

// One scheduled MIDI event at an absolute sample position of a render.
struct ScheduledEvent
{
    int samplePosition;
    juce::MidiMessage message;
};

// Renders `numSamples` in blocks of `blockSize`, delivering each event in the block that holds it.
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int numSamples, int blockSize,
                                 const std::vector<ScheduledEvent>& events = {});

using halvane::test::allFinite;
using halvane::test::peakLevel;

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance);
void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state);

// The plug-in's own parameter with this id (the VST3 wrapper hashes ids), or null.
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);
juce::String vst3IdFor (const juce::String& parameterId);

// Whether windows can go on screen (an X display).
bool displayAvailable();

// Runs the host's message loop for about this long.
void runMessageLoop (int milliseconds);

// Renders blocks of 256 samples with a chord held on a thread of its own, as a host's audio thread does,
// until destroyed; the chord then ends in one last block, as it would before a save.
class ChordAudioThread
{
public:
    explicit ChordAudioThread (juce::AudioPluginInstance& instance);
    ~ChordAudioThread();

    int blocksRendered() const noexcept { return blocks.load(); }
    bool allFinite() const noexcept { return finite.load(); }

private:
    void run();

    juce::AudioPluginInstance& instance;
    std::atomic<bool> stop { false }, finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// The plug-in carries its own copy of JUCE and reports its assertions on stderr. While this
// object lives, stderr goes to a file that the tests read back.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();

    // What was written since the last call; it is echoed to the real stderr too.
    static juce::String takeNewOutput();
};

// Base of every host test: a test during which the plug-in hit an assertion fails.
class HostTest : public ::testing::Test
{
protected:
    void TearDown() override;
};
} // namespace halvane::host
