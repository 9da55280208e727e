#pragma once

#include "processor/PluginProcessor.h"
#include "support/SharedChecks.h"
#include "support/TestData.h"
#include "support/TestProgram.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace halvane::test
{
// The per-user preset folder under the temporary home.
juce::File userPresetFolder();

// Empties the temporary home, so a test starts without user presets or favourites.
void clearUserData();

std::unique_ptr<HalvaneStrellAudioProcessor> makePreparedProcessor (double sampleRate = 48000.0, int blockSize = 512);

// Runs one block the way the VST3 wrapper does: under the callback lock.
void processLocked (HalvaneStrellAudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);

// Renders `numBlocks` blocks of `blockSize` samples into one stereo buffer, with `midi` events
// placed at absolute sample positions.
juce::AudioBuffer<float> renderBlocks (HalvaneStrellAudioProcessor& processor, int numBlocks, int blockSize,
                                       const juce::MidiBuffer& midi = {});

// Sets a parameter by id to a normalised value, as a host would.
void setParameter (HalvaneStrellAudioProcessor& processor, const juce::String& id, float normalisedValue);
} // namespace halvane::test
