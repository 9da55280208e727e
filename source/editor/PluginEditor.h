#pragma once

#include "processor/PluginProcessor.h"

// Temporary editor: a plain window until the real pages land.
class HalvaneStrellAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    explicit HalvaneStrellAudioProcessorEditor (HalvaneStrellAudioProcessor& owner);
    ~HalvaneStrellAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStrellAudioProcessorEditor)
};
