/*
 * Supplies the scale factors and voice limits that go with a performance mode, each read from one
 * row of a constant table. The getters share one lookup that accepts any integer, so callers need
 * not check the mode first.
 */
#include "EngineInternals.h"

namespace halvane
{
namespace
{
struct PerformanceRow
{
    float fxScale, subScale, noiseScale, layerScale, motionScale;
    int activeVoiceBudget, unisonCap, voiceCap;
};

// Full, Optimal, CPU Saver, Ultra Saver.
constexpr PerformanceRow performanceTable[4] = {
    { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 32, 16, 16 },
    { 0.84f, 0.88f, 0.76f, 0.82f, 0.82f, 12, 5, 8 },
    { 0.42f, 0.62f, 0.22f, 0.34f, 0.42f, 7, 3, 5 },
    { 0.0f, 0.3f, 0.0f, 0.0f, 0.12f, 4, 1, 3 },
};

// Modes outside 0 to 3 land on the nearest end: -1 reads the Full row and 7 reads Ultra Saver, so
// the index stays inside the table.
const PerformanceRow& row (int mode) noexcept
{
    return performanceTable[mode < 0 ? 0 : (mode > 3 ? 3 : mode)];
}
} // namespace

float getPerformanceFxScale (int mode) noexcept { return row (mode).fxScale; }
float getPerformanceSubScale (int mode) noexcept { return row (mode).subScale; }
float getPerformanceNoiseScale (int mode) noexcept { return row (mode).noiseScale; }
float getPerformanceLayerScale (int mode) noexcept { return row (mode).layerScale; }
float getPerformanceMotionScale (int mode) noexcept { return row (mode).motionScale; }
int getPerformanceActiveVoiceBudget (int mode) noexcept { return row (mode).activeVoiceBudget; }
int getPerformanceUnisonCap (int mode) noexcept { return row (mode).unisonCap; }
int getPerformanceVoiceCap (int mode) noexcept { return row (mode).voiceCap; }

// Temporary: the reduction of the saving modes lands with the performance-policy work.
void applyPerformanceCpuPolicyToPad (PresetData&) noexcept
{
}
} // namespace halvane
