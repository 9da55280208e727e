#pragma once

// The computed factory bank: the bank table and the recipe stages that turn a bank and an index
// into a preset. The preset library and tests use it.

#include "processor/engine/kernels/Maths.h"
#include "processor/preset/PresetData.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace halvane::factory
{

constexpr int numBanks = 14;
constexpr int presetsPerBank = 20;
constexpr int numFactoryPresets = numBanks * presetsPerBank;
constexpr juce::int64 factorySeedBase = 0xA3D500; // 10736896

// Bank numbers, in the order of the bank table.
enum class TailoredFactoryBank : int
{
    pads,
    atmospheres,
    fx,
    bellsAndMallets,
    leads,
    motion,
    plucks,
    keys,
    basses,
    textures,
    drones,
    rhythmic,
    organic,
    formants
};

// The per-preset quantities every stage works from (b the bank, j the index inside it).
struct FactoryShades
{
    int bank = 0, index = 0;
    int r = 0, q = 0, t = 0;
    int identityIndex = 0;
    float S = 0.0f, Q = 0.0f, T = 0.0f;
    float U = 0.0f, V = 0.0f, Vplus = 0.0f;
};

FactoryShades computeFactoryShades (int bank, int index) noexcept;

// Texts of the bank table; bank 0..13, index 0..19.
const char* getFactoryPresetNameText (int bank, int index) noexcept;

// The effect family (0..5) of an identity record; the Motion bank's LFO rate follows it.
int getProfessionalIdentityEffectFamily (int identityIndex) noexcept;

//==============================================================================
// The recipe stages, in calling order.
PresetData makeHandTailoredFactoryPreset (const juce::String& name, const juce::String& category, int bank, int index);
void applyProfessionalPresetIdentity (PresetData& preset, int identityIndex) noexcept;
void applyProfessionalBankRole (PresetData& preset, int bank, int index, int identityIndex) noexcept;
// Cutoff floor, level staging and final limits. Returns how many times it estimated the cutoff.
int applyFactoryCutoffFloorAndLevels (PresetData& preset, int bank, int index) noexcept;

// Filter 1's expected cutoff in Hz (20..20000) for middle C, macros and shaping fields included.
float estimateFactoryFilter1CutoffAtMiddleC (const PresetData& preset) noexcept;

//==============================================================================
// Arithmetic shared by the stages.
inline float mod (int j, int n) noexcept { return (float) (j % n); } // j mod n as a float

inline bool isBank (int bank, TailoredFactoryBank which) noexcept { return bank == (int) which; }

using kernels::clamp;
using kernels::clamp01;

// Keeps the field when it is above the minimum, else sets the minimum.
inline void raiseTo (float& field, float minimum) noexcept
{
    if (! (field > minimum))
        field = minimum;
}

//==============================================================================
// One factory preset through every stage.
PresetData makeFactoryPreset (int bank, int index);

// Appends the 280 presets in bank order to an empty list.
void buildFactoryBank (std::vector<PresetData>& presets);
} // namespace halvane::factory
