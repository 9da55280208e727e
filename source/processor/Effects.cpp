#include "PluginProcessor.h"

// Temporary: the effects chain is not built yet; the dry voices pass through.
void HalvaneStrellAudioProcessor::processPadEffects (juce::AudioBuffer<float>&) {}
