#pragma once

// The central visual's maths and drawing, apart from the component: how fast its phase runs, the three
// colour blends taken from the macro and effect settings, and the picture for a phase. Parameter
// inputs are raw values; NaN stands for a missing parameter and takes the fallback.

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::vision
{
// The phase drops back to 0 once it would pass 32 pi.
constexpr float phaseWrap = 100.53097f;

struct PhaseInputs
{
    int mode = 1;                // performance mode 0..3
    float filter1Enabled = 1.0f; // switches: on from 0.5
    float filter2Enabled = 0.0f;
    float filterEnvEnabled = 1.0f;
    float motion = 0.5f;
    float drift = 0.25f;
    float halvane = 0.35f;
    float slowDriftAmount = 0.1f;
    float filterMotion = 0.2f;
};

// Phase step per tick at full output: 0.01 to 0.082.
float phaseSpeed (const PhaseInputs& inputs) noexcept;

// One tick: the phase moves by speed x activity (activity clamped to 0..1), and wraps to 0.
float advancePhase (float phase, float speed, float activity) noexcept;

struct ColourInputs
{
    float halvane = 0.35f, drift = 0.25f;
    float tone = 0.5f, motion = 0.5f, depth = 0.5f, width = 0.5f, space = 0.5f, air = 0.5f, warmth = 0.5f;
    float performanceMode = 1.0f;
    float glowAmount = 0.28f, sparkleAmount = 0.22f;
    float chorus = 1.0f, chorusAmount = 0.36f;
    float ensemble = 1.0f, ensembleAmount = 0.3f;
    float dimension = 1.0f, dimensionAmount = 0.26f;
    float reverb = 1.0f, reverbAmount = 0.46f;
};

struct Blends
{
    juce::Colour warm, cool, core;
};

Blends computeBlends (const ColourInputs& inputs) noexcept;

// warm toward cool by 0.5 + 0.5 sin (f1 phase + o1), then toward core by k + 0.25 sin (f2 phase + o2).
juce::Colour paletteMix (const Blends& blends, float phase, float f1, float o1, float f2, float o2, float k) noexcept;

// The orb for a phase, filling a width x height area from its top-left corner.
void paintOrb (juce::Graphics& g, float width, float height, const Blends& blends, float phase);
} // namespace halvane::editor::vision
