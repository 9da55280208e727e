#include "PluginProcessor.h"

// Temporary: the modulation sources and matrix are not built yet.
void HalvaneStrellAudioProcessor::updateModulationTelemetry (int) {}
