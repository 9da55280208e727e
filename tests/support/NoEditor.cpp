#include "processor/PluginProcessor.h"

// Programs that drive the processor alone link its library without the editor's, where the processor's
// factory for its editor is defined: they get this one, which makes none.
juce::AudioProcessorEditor* HalvaneStrellAudioProcessor::createEditor() { return nullptr; }
