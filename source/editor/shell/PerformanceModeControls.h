#pragma once

// What the performance mode (0 Full, 1 Optimal, 2 CPU Saver, 3 Ultra Saver) does to the header segments
// and to the main page's effect controls.

namespace halvane::editor::performancemode
{
inline constexpr float selectedSegmentAlpha = 1.0f;
inline constexpr float otherSegmentAlpha = 0.72f;
inline constexpr float disabledAlpha = 0.3f;

// The highest mode in which each restricted main-page control stays enabled.
inline constexpr int chorusUpTo = 2;
inline constexpr int ensembleUpTo = 1;
inline constexpr int dimensionUpTo = 1;
inline constexpr int reverbUpTo = 2;
inline constexpr int sparkleUpTo = 1;
inline constexpr int reverbKnobUpTo = 2;
} // namespace halvane::editor::performancemode
