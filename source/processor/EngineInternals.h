#pragma once

// Helpers that several of the processor's source files share. Internal to the plug-in.

#include "PluginProcessor.h"

#include <array>

namespace halvane
{
using PresetData = HalvaneStrellAudioProcessor::PresetData;
using ModulationSums = std::array<float, HalvaneStrellAudioProcessor::numModulationTargets>;

//==============================================================================
// Performance policy: per-mode tables (mode clamped to 0..3) and the reduction of a working copy.
float getPerformanceFxScale (int mode) noexcept;
float getPerformanceSubScale (int mode) noexcept;
float getPerformanceNoiseScale (int mode) noexcept;
float getPerformanceLayerScale (int mode) noexcept;
float getPerformanceMotionScale (int mode) noexcept;
int getPerformanceActiveVoiceBudget (int mode) noexcept;
int getPerformanceUnisonCap (int mode) noexcept;
int getPerformanceVoiceCap (int mode) noexcept;

void applyPerformanceCpuPolicyToPad (PresetData& pad) noexcept;

//==============================================================================
// Modulation matrix: moves the fields of the expanded targets (14..187) of a working copy.
void applyExpandedMatrixTargetModulation (PresetData& pad, const ModulationSums& sums) noexcept;

// One move of the audio-side record toward its target.
void smoothPresetDataForAudio (PresetData& current, const PresetData& target, float generalCoefficient,
                               float tuningCoefficient, float levelCoefficient, float envelopeCoefficient) noexcept;

//==============================================================================
// The amplitude envelope in seconds and level, from the live parameters (the record's values as fallbacks).
juce::ADSR::Parameters getMappedAdsrParameters (const PresetData& pad, const HalvaneStrellAudioProcessor& processor);
} // namespace halvane
