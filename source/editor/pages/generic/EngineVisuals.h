#pragma once

// The Engine page's live displays: a one-cycle preview of each oscillator as the engine colours it (wave,
// shape, level and the macros and filter settings that brighten, warm or widen it), and a chip per
// oscillator showing its pulse width and, while pulse-width modulation runs, the swept range and the
// edge following its LFO.

#include "editor/pages/generic/XPageInputs.h"

#include <juce_graphics/juce_graphics.h>

namespace halvane::editor::xpage
{
enum class PreviewWave
{
    sine = 0,
    square,
    triangle,
    saw,
    pulse
};

juce::String previewWaveName (PreviewWave wave);

// Everything the preview computes from the parameters before it draws.
struct OscillatorPreview
{
    PreviewWave wave = PreviewWave::sine;
    float level = 1.0f; // 0..1.25
    float drift = 0.35f;
    float amplitude = 1.0f;  // min (1.08 level, 1.18)
    float shape = 0.0f;      // bipolar -1..1
    float pulseWidth = 0.5f; // 0.05..0.95
    float brightness = 0.0f, warmth = 0.0f, edge = 0.0f;
    bool filterActive = false;
};

OscillatorPreview computeOscillatorPreview (const PaintInputs& in, const char* waveId, const char* levelId, const char* shapeId,
                                            const char* driftId);

// "LVL 100% / DRIFT 35%": the read-out under the preview.
juce::String oscillatorReadout (const OscillatorPreview& preview);

// One sample of the previewed wave at phase t (taken modulo 1).
float previewWaveAt (const OscillatorPreview& preview, float t) noexcept;

// Phases of the wave's vertical edges, drawn as separate crisp strokes: saw at its wrap, square and pulse
// at their switching point; none for sine and triangle.
juce::Array<float> previewEdgePhases (const OscillatorPreview& preview);

// The preview's frame inside its module; empty when the module is too small.
juce::Rectangle<float> oscillatorPreviewPanel (juce::Rectangle<int> module) noexcept;

struct VisualStills;

// With stills, the preview is one kept picture.
void drawXOscillatorPreview (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, const char* waveId, const char* levelId,
                             const char* shapeId, const char* driftId, juce::Colour colour, VisualStills* stills = nullptr);

// The chip's state: armed when its switch is on; live when the LFO also moves it.
struct PwmChip
{
    float pulseWidth = 0.5f; // 0.05..0.95
    float depth = 0.0f;
    bool on = false;
    bool live = false;
    int lfo = 0; // 0 LFO 1, 1 LFO 2
    float low = 0.5f, high = 0.5f;
    float current = 0.5f; // where the edge is now
};

PwmChip computePwmChip (const PaintInputs& in, const char* pulseWidthId, const char* depthId, const char* switchId);

juce::String pwmChipStatus (const PwmChip& chip);

// With stills, the chip's body and its captions are kept pictures.
void drawXPwmChip (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> chip, const char* pulseWidthId, const char* depthId,
                   const char* switchId, const juce::String& label, juce::Colour colour, VisualStills* stills = nullptr);
} // namespace halvane::editor::xpage
