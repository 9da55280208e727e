#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

// The plug-in's two factories: the processor the wrapper creates, and the processor's editor. Every program
// that links the editor's library compiles this file itself (see CMakeLists.txt): as an object of its own it
// is always linked, whichever order the linker reads the processor's and the editor's archives in.

juce::AudioProcessorEditor* HalvaneStrellAudioProcessor::createEditor() { return new HalvaneStrellAudioProcessorEditor (*this); }

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new HalvaneStrellAudioProcessor(); }
