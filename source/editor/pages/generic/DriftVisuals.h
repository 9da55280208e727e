#pragma once

// The Drift page's displays share a frame: a well inside the module, an inner drawing area, a field of
// drifting sparks and a footer with an activity meter and the display's title. This file holds that
// frame and the upper two displays, the aurora field ("DRIFT CORE") and the dual oscillator phase field
// ("OSC DRIFT"); DriftCloudVisuals holds the lower two. Every display moves only with the editor's
// animation clock and brightens with the output: in silence it stands still.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage
{
// The drawing area inside a well: 13 in from the sides, 12 from the top, above the footer.
juce::Rectangle<float> driftInnerArea (juce::Rectangle<float> well) noexcept;

struct SparkField
{
    int count = 0;
    float variant = 0.0f; // p
    float motion = 0.0f;  // m
    float speed = 0.0f;   // s
    juce::Colour colour;
    float top = 0.0f;  // a: rows start here, as a fraction of the area's height
    float span = 0.0f; // b: ... and spread over this much
};

// Centre of spark k of the field at the clock `phase`, as fractions (0..1) of the area.
juce::Point<float> sparkPosition (const SparkField& field, int k, float phase) noexcept;

void drawSparkField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> area, const SparkField& field, float live);

struct VisualStills;

// The meter along the bottom of the well (filled by `live`) and the title right-aligned above it (kept in
// the last text picture of stills, when given).
void drawDriftFooter (juce::Graphics& g, juce::Rectangle<float> well, juce::Colour colour, float live, const juce::String& title,
                      float titleAlpha = 0.44f, VisualStills* stills = nullptr);

// The mode's scale of the aurora's inputs: Full and Optimal 1, CPU Saver 0.42, Ultra Saver 0.12.
float auroraModeScale (int mode) noexcept;

struct AuroraState
{
    float slow = 0.0f, m1 = 0.0f, m2 = 0.0f, m3 = 0.0f;
    float motion = 0.0f;
    float live = 0.0f;
};

AuroraState computeAurora (const PaintInputs& in);

struct DualPhaseState
{
    float d1 = 0.0f, d2 = 0.0f; // the oscillators' Drift
    float s1 = 0.0f, s2 = 0.0f; // their Shape's distance from the centre, 0..1
    float motion = 0.0f, live = 0.0f;
    float level1 = 0.0f, level2 = 0.0f;
};

DualPhaseState computeDualPhase (const PaintInputs& in);

// With stills, the well and the captions are drawn through kept pictures.
void drawXAuroraDriftField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                            VisualStills* stills = nullptr);
void drawXDualOscillatorPhaseField (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                                    VisualStills* stills = nullptr);

// The named colours of the drift displays.
namespace driftcolours
{
inline juce::Colour violet() { return juce::Colour (178, 116, 255); }
inline juce::Colour cyan() { return juce::Colour (64, 226, 255); }
inline juce::Colour magenta() { return juce::Colour (232, 54, 236); }
} // namespace driftcolours
} // namespace halvane::editor::xpage
