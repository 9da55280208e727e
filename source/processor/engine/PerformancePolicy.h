#pragma once

// The performance modes ("Full", "Optimal", "CPU Saver", "Ultra Saver"): per-mode tables and the reduction
// of a working copy of the record that bounds the engine's load.

#include "processor/preset/PresetData.h"

namespace halvane
{
constexpr int numPerformanceModes = 4;

// Per-mode tables; a mode outside 0..3 takes the nearer end.
float getPerformanceFxScale (int mode) noexcept;
float getPerformanceSubScale (int mode) noexcept;
float getPerformanceNoiseScale (int mode) noexcept;
float getPerformanceLayerScale (int mode) noexcept;
float getPerformanceMotionScale (int mode) noexcept;
int getPerformanceActiveVoiceBudget (int mode) noexcept;
int getPerformanceUnisonCap (int mode) noexcept;
int getPerformanceVoiceCap (int mode) noexcept;

// Thins a working copy in the two saving modes; the first two modes leave it as it is.
void applyPerformanceCpuPolicyToPad (PresetData& pad) noexcept;
} // namespace halvane
