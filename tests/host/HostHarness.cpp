/*
 * Finds the VST3 bundle through an environment variable, loads it with JUCE's hosting classes and
 * drives it in place of a DAW. An instance is created and prepared first, then played either by
 * render on the calling thread or by a chord thread that runs until destroyed. The format manager
 * is shared and built on first use. Redirected stderr is also shared state: it is read
 * incrementally, and the teardown of a test searches the new part for assertion messages.
 */
#include "host/HostHarness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace halvane::host
{
// An unset variable gives an empty File.
juce::File bundle()
{
    const auto* path = std::getenv ("HALVANE_VST3_BUNDLE");
    return path != nullptr ? juce::File (juce::String (path)) : juce::File();
}

juce::File moduleBinary() { return bundle().getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ("Halvane Strell X.so"); }

namespace
{
std::unique_ptr<juce::AudioPluginFormatManager> sharedFormatManager;
}

// Registers the VST3 format once, at index 0, where describePlugin looks for it. The manager takes
// ownership of the format. A call after releaseFormatManager builds a new manager.
juce::AudioPluginFormatManager& formatManager()
{
    if (sharedFormatManager == nullptr)
    {
        sharedFormatManager = std::make_unique<juce::AudioPluginFormatManager>();
        sharedFormatManager->addFormat (new juce::VST3PluginFormat());
    }

    return *sharedFormatManager;
}

void releaseFormatManager() { sharedFormatManager.reset(); }

juce::PluginDescription describePlugin()
{
    juce::OwnedArray<juce::PluginDescription> types;
    auto* format = formatManager().getFormat (0);
    format->findAllTypesForFile (types, bundle().getFullPathName());

    if (types.isEmpty())
        return {};

    // Returned by value because the array deletes its entries when it goes out of scope. A bundle
    // with several types is represented by its first.
    return *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = formatManager().createPluginInstance (describePlugin(), sampleRate, blockSize, error);

    // The recorded failure does not stop the test, so callers must still check for null.
    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not create the plug-in: " << error;
        return {};
    }

    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int numSamples, int blockSize,
                                 const std::vector<ScheduledEvent>& events)
{
    const auto channels = juce::jmax (2, instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (channels, numSamples);
    juce::AudioBuffer<float> block (channels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < numSamples; start += blockSize)
    {
        const auto length = juce::jmin (blockSize, numSamples - start);
        // The last block may be short: 1000 samples in blocks of 512 run as 512 and 488. The final
        // argument lets the buffer shrink without reallocating.
        block.setSize (channels, length, false, false, true);
        block.clear();
        midi.clear();

        // The range is half open, so with blocks of 512 an event at 512 goes to the second block
        // at offset 0 and is delivered once. Events may be listed in any order, and those outside
        // the render are dropped.
        for (const auto& e : events)
            if (e.samplePosition >= start && e.samplePosition < start + length)
                midi.addEvent (e.message, e.samplePosition - start);

        instance.processBlock (block, midi);

        for (int ch = 0; ch < channels; ++ch)
            output.copyFrom (ch, start, block, ch, 0, length);
    }

    return output;
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

void restoreState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& state)
{
    instance.setStateInformation (state.getData(), (int) state.getSize());
}

// The result is decimal text: a hash of -1 becomes 0x7fffffff and is returned as "2147483647".
juce::String vst3IdFor (const juce::String& parameterId)
{
    // The wrapper publishes each parameter under the hash of its id, with the top bit cleared.
    return juce::String ((juce::uint32) parameterId.hashCode() & 0x7fffffffu);
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto wanted = vst3IdFor (id);

    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted)
                return parameter;

    return nullptr;
}
namespace
{
// Held outside the class because takeNewOutput is static and is called from TearDown without a
// capture object.
std::FILE* captureFile = nullptr;
int realStderr = -1;
long captureOffset = 0;
} // namespace

StderrCapture::StderrCapture()
{
    captureFile = std::tmpfile();
    // The original descriptor is duplicated before it is replaced; echoing and the later restore
    // both depend on this copy.
    realStderr = dup (STDERR_FILENO);

    if (captureFile != nullptr && realStderr >= 0)
        dup2 (fileno (captureFile), STDERR_FILENO);
}

StderrCapture::~StderrCapture()
{
    // Must come first, while the file and the saved descriptor are still open, so the last output
    // is echoed.
    takeNewOutput();

    if (realStderr >= 0)
    {
        dup2 (realStderr, STDERR_FILENO);
        close (realStderr);
        realStderr = -1;
    }

    if (captureFile != nullptr)
        std::fclose (captureFile);

    captureFile = nullptr;
}

juce::String StderrCapture::takeNewOutput()
{
    if (captureFile == nullptr)
        return {};

    std::fflush (stderr);
    std::fseek (captureFile, 0, SEEK_END);
    const auto end = std::ftell (captureFile);

    if (end <= captureOffset)
        return {};

    // Reads just the new part: with 120 bytes already taken and an end at 200, it is 80 bytes. The
    // redirected stderr shares its file position with captureFile, so these seeks also move where
    // the next message is written, and the read has to run up to the end.
    std::string text ((size_t) (end - captureOffset), '\0');
    std::fseek (captureFile, captureOffset, SEEK_SET);
    const auto got = std::fread (text.data(), 1, text.size(), captureFile);
    captureOffset = end;

    // Writes to the saved descriptor, since stderr itself would feed the text back into the
    // capture file.
    if (realStderr >= 0)
        (void) ! write (realStderr, text.data(), got);

    return juce::String::fromUTF8 (text.data(), (int) got);
}

// Tests the variable alone, without connecting to the display; an empty value counts as no
// display.
bool displayAvailable()
{
    const auto* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

void runMessageLoop (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

namespace
{
constexpr int chordNotes[] = { 48, 55, 60, 64 };
} // namespace

// The thread starts inside the initialiser list, so it must stay the last member declared: run
// uses the flags and the counter at once.
ChordAudioThread::ChordAudioThread (juce::AudioPluginInstance& instanceToPlay) : instance (instanceToPlay), thread ([this] { run(); }) {}

// Waits for the closing note-off block, so the instance must outlive this object.
ChordAudioThread::~ChordAudioThread()
{
    stop = true;
    thread.join();
}

void ChordAudioThread::run()
{
    juce::AudioBuffer<float> buffer (juce::jmax (2, instance.getTotalNumOutputChannels()), 256);
    juce::MidiBuffer midi;

    for (const auto note : chordNotes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);

    // The note-ons go out with the first block, and clearing the MIDI afterwards keeps the chord
    // from being struck again. Once a block is not finite, the flag stays false.
    while (! stop)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
        midi.clear();
        finite = finite && halvane::host::allFinite (buffer);
        ++blocks;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    for (const auto note : chordNotes)
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);

    buffer.clear();
    // This block ends the notes and is neither counted nor checked for finite samples.
    instance.processBlock (buffer, midi);
}

// Taking the output also marks it as read, so a message is not reported again by the next test.
// The check needs a live StderrCapture; without one the text is empty.
void HostTest::TearDown()
{
    const auto output = StderrCapture::takeNewOutput();
    EXPECT_FALSE (output.contains ("JUCE Assertion failure")) << "the plug-in hit a JUCE assertion:\n" << output;
}
} // namespace halvane::host
