#pragma once

// The modulation sources and the 12-slot matrix: three LFOs and two random sources advanced once per
// rendered segment, the slots' raw sums per target, their smoothed forms for the voices, the renderer's
// samples and the effects chain, and the amounts the editor's modulation rings show.

#include "processor/engine/MatrixTargets.h"
#include "processor/preset/PresetData.h"

#include <atomic>
#include <cmath>
#include <cstdint>

namespace halvane
{
// Held output of one matrix random source.
struct RandomSourceState
{
    float value = 0.0f;
    float step = 0.0f;
};

// The matrix's source indexes (0 "Off").
namespace source
{
enum Index : int
{
    off = 0,
    lfo1,
    lfo2,
    lfo3,
    random1,
    random2,
    modWheel,
    aftertouch,
    halvane,
    drift,
    motion,
    depth
};
} // namespace source

// A copy of the record with the expanded targets moved by `sums` and the performance policy applied:
// every modulated copy of the edited preset is made this way.
PresetData makeModulatedCopy (const PresetData& pad, const ModulationSums& sums) noexcept;

class ModulationMatrix
{
public:
    static constexpr int numLfos = 3;
    static constexpr int numRandomSources = 2;

    // The sources' phases, outputs and generator.
    struct Sources
    {
        double lfoPhase[numLfos] {};
        float lfoValue[numLfos] {};
        double randomPhase[numRandomSources] {};
        RandomSourceState randomSources[numRandomSources] {};
        std::uint32_t modulationRandomState = 0x51F15EEDu;
    };

    // The sums per target and the list of targets with a non-zero sum.
    struct Sums
    {
        ModulationSums raw {};     // this segment's slot sums, -1..1
        ModulationSums voices {};  // smoothed per segment; the voices' copies and the renderer read them
        ModulationSums samples {}; // smoothed per sample by the renderer toward `voices`
        ModulationSums effects {}; // smoothed further for the effects chain's copy
        int activeTargets[numModulationTargets] {};
        int numActiveTargets = 0;
        // Read by the editor without the callback lock.
        std::atomic<float> ledAmounts[numModulationTargets] {};
    };

    // Sums, target list, LED amounts and LFO outputs back to 0; phases and random sources keep their values.
    void reset() noexcept;
    // Panic: the LFO phases and outputs and the random clocks and outputs back to their start.
    void resetSources() noexcept;

    // One rendered segment of numSamples: advances the sources (they read the copy made from the previous
    // segment's sums), sums the edited preset's slots and moves the voice and effect sums toward them.
    // Without a contributing slot and with no voice busy every sum drops to 0.
    void updateModulationTelemetry (const PresetData& currentPad, float modWheel, float aftertouch, bool voicesBusy, int numSamples,
                                    double sampleRate) noexcept;

    // One sample of the renderer's glide of the listed targets toward the voices' sums.
    void smoothSampleSums (float coefficient) noexcept
    {
        for (int t = 0; t < sums.numActiveTargets; ++t)
        {
            const auto target = sums.activeTargets[t];

            if (target <= 0 || target >= numModulationTargets)
                continue;

            auto& sum = sums.samples[(size_t) target];
            const auto goal = sums.voices[(size_t) target];
            sum += (goal - sum) * coefficient;

            if (std::abs (sum) < 0.000001f && std::abs (goal) < 0.000001f)
                sum = 0.0f;
        }
    }

    const ModulationSums& getVoiceSums() const noexcept { return sums.voices; }
    const ModulationSums& getSampleSums() const noexcept { return sums.samples; }
    const ModulationSums& getRawSums() const noexcept { return sums.raw; }
    const ModulationSums& getEffectSums() const noexcept { return sums.effects; }

    // How far the matrix moves the target of this parameter, -1..1; 0 for an id that names no target.
    // Lock-free: the editor polls it from its timers.
    float getModulationLedAmountForParameter (const juce::String& parameterId) const noexcept;

    // The same for a target index; 0 for Off and for an index out of range.
    float getModulationLedAmount (int target) const noexcept;

    // State: the audio thread's, read by the telemetry and arranged by tests.
    Sources& sources() noexcept { return sourceState; }
    const Sources& sources() const noexcept { return sourceState; }
    Sums& state() noexcept { return sums; }
    const Sums& state() const noexcept { return sums; }

private:
    void advanceSources (const PresetData& modulated, int numSamples, double sampleRate) noexcept;
    // Sums the active slots into the raw sums; false when no slot contributes.
    bool sumSlots (const PresetData& currentPad, const PresetData& modulated, float modWheel, float aftertouch) noexcept;
    void followRawSums (float voiceStep, float effectStep) noexcept;
    void decaySums (float voiceStep, float effectStep) noexcept;
    void listActiveTargets() noexcept;

    Sources sourceState;
    Sums sums;
};
} // namespace halvane
