#include "PluginEditor.h"

namespace
{
juce::Font makeFont (float height)
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height));
   #else
    return juce::Font (height);
   #endif
}
} // namespace

HalvaneStrellAudioProcessorEditor::HalvaneStrellAudioProcessorEditor (HalvaneStrellAudioProcessor& owner)
    : AudioProcessorEditor (owner), processorRef (owner)
{
    setSize (1180, 772);
}

HalvaneStrellAudioProcessorEditor::~HalvaneStrellAudioProcessorEditor() = default;

void HalvaneStrellAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff10131a));
    g.setColour (juce::Colours::white);
    g.setFont (makeFont (28.0f));
    g.drawFittedText ("Halvane Strell X", getLocalBounds().removeFromTop (getHeight() / 2), juce::Justification::centredBottom, 1);
    g.setFont (makeFont (16.0f));
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.drawFittedText (processorRef.getCurrentPresetName(), getLocalBounds().removeFromBottom (getHeight() / 2), juce::Justification::centredTop, 1);
}
