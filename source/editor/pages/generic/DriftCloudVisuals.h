#pragma once

// The lower two Drift displays: the unison phase cloud ("VOICE DRIFT"), a nebula of two lobes, seven
// phase strands and an orbiting cloud of voice particles that follows the unison voice count within the
// performance mode's cap, with a glide bar; and the spectral drift terrain ("SPECTRAL DRIFT"), eight
// terrain lines with a low-focus hump, an air-damping zone, harmonic bars and sparks, which goes still
// when the mode and the filter switches leave no filter stage running.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace halvane::editor::xpage
{
// The largest unison voice count the cloud shows in performance modes 0-3.
constexpr std::array<int, 4> performanceUnisonCaps { 16, 5, 3, 1 };

struct UnisonCloudState
{
    int modeIndex = 1;
    float variation = 0.0f; // v
    float spread = 0.0f;    // cs
    float phase = 0.0f;     // ph
    float glide = 0.0f;     // g, 0 while glide is off
    int voices = 1;         // n, capped by the mode
    float voiceFraction = 0.0f;
    float energy = 0.0f, cloudPhase = 0.0f, live = 0.0f, brightness = 0.0f;
    int particles = 46; // 46..72
};

UnisonCloudState computeUnisonCloud (const PaintInputs& in);

struct TerrainState
{
    int mode = 1;
    bool filterRunning = false;
    float motion = 0.0f, tracking = 0.0f, airDamping = 0.0f, lowFocus = 0.0f; // fm, ht, ad, lf
    float energy = 0.0f, live = 0.0f, terrainPhase = 0.0f;
};

TerrainState computeTerrain (const PaintInputs& in);

// Height of terrain line u at position t, as a fraction of the inner area's height (0.08..0.92).
float terrainHeight (const TerrainState& s, float u, float t) noexcept;

struct VisualStills;

// With stills, the well and the captions are drawn through kept pictures.
void drawXUnisonPhaseCloud (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                            VisualStills* stills = nullptr);
void drawXSpectralDriftTerrain (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                                VisualStills* stills = nullptr);
} // namespace halvane::editor::xpage
