#include "EngineInternals.h"

// Temporary: the modulation sources and matrix are not built yet.
void HalvaneStrellAudioProcessor::updateModulationTelemetry (int) {}

namespace halvane
{
// Temporary: no expanded target moves yet.
void applyExpandedMatrixTargetModulation (PresetData&, const ModulationSums&) noexcept
{
}

// Temporary: the audio-side record takes the target outright.
void smoothPresetDataForAudio (PresetData& current, const PresetData& target, float, float, float, float) noexcept
{
    current = target;
}
} // namespace halvane
