/*
 * Builds processors ready to play and drives them block by block as a host would. renderBlocks
 * splits MIDI at absolute positions into per-block buffers and passes them through processLocked,
 * so long renders and single blocks take the same lock. The preset folder and the clean-up depend
 * on HOME, which the test runner must have pointed at the temporary folder first.
 */
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>

namespace halvane::test
{
juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Pellory Modular")
        .getChildFile ("Halvane Strell X")
        .getChildFile ("Presets");
}

void clearUserData()
{
    const juce::File home (juce::String (std::getenv ("HOME")));

    // Deletes nothing unless HOME is a test folder, so a run with the real HOME leaves the user's
    // files alone.
    if (home.getFullPathName().startsWith ("/tmp/halvane-test-home-"))
        for (const auto& child : home.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            child.deleteRecursively();
}

juce::File testDataFile (const juce::String& name) { return juce::File (HALVANE_TEST_DATA_DIR).getChildFile (name); }

std::unique_ptr<HalvaneStrellAudioProcessor> makePreparedProcessor (double sampleRate, int blockSize)
{
    auto processor = std::make_unique<HalvaneStrellAudioProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void processLocked (HalvaneStrellAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (buffer, midi);
}

juce::AudioBuffer<float> renderBlocks (HalvaneStrellAudioProcessor& processor, int numBlocks, int blockSize, const juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> output (2, numBlocks * blockSize);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer blockMidi;

    for (int b = 0; b < numBlocks; ++b)
    {
        const auto start = b * blockSize;
        blockMidi.clear();

        // The range includes start and excludes the next block's start, so an event lands in one
        // block. With 512-sample blocks, an event at 700 goes to block 1 at 700 - 512 = 188.
        for (const auto event : midi)
            if (event.samplePosition >= start && event.samplePosition < start + blockSize)
                blockMidi.addEvent (event.data, event.numBytes, event.samplePosition - start);

        processLocked (processor, block, blockMidi);

        for (int ch = 0; ch < 2; ++ch)
            output.copyFrom (ch, start, block, ch, 0, blockSize);
    }

    return output;
}

void setParameter (HalvaneStrellAudioProcessor& processor, const juce::String& id, float normalisedValue)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    // A failed ASSERT returns from this helper, which avoids the null pointer below, but the
    // calling test carries on.
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (normalisedValue);
}
} // namespace halvane::test
