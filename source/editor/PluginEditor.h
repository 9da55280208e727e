#pragma once

#include "editor/controls/MacroOrb.h"
#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/visuals/VisionCore.h"
#include "processor/PluginProcessor.h"

// Temporary editor: a plain window until the real pages land.
class HalvaneStrellAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    // The shared widgets, each defined in its own header so pages and tests include only what they use.
    using PageKnob = halvane::editor::PageKnob;
    using MacroOrb = halvane::editor::MacroOrb;
    using SmallMacroKnob = halvane::editor::SmallMacroKnob;
    using VisionCore = halvane::editor::VisionCore;

    explicit HalvaneStrellAudioProcessorEditor (HalvaneStrellAudioProcessor& owner);
    ~HalvaneStrellAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;

private:
    HalvaneStrellAudioProcessor& processorRef;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalvaneStrellAudioProcessorEditor)
};
