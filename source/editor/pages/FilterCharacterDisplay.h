#pragma once

// The Filter page's spectral character picture: six layered curves over an axis from "LOW BODY" to
// "SPECTRAL AIR", a violet glow, 46 particles, the formant marker and an air shade, shaped by the five
// character controls. It moves with the page's motion phase and brightens with the output; with every
// filter gated off (or at silence) it stands still. It keeps no state: particles come from a hash of
// their index.

#include "editor/render/StillLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace halvane::editor::filtercharacter
{
struct Inputs
{
    float formant = 0.0f; // -1..1
    float air = 0.5f;
    float low = 0.5f;
    float harmonic = 0.5f;
    float stereo = 0.5f;
    float motion = 0.0f;   // 0 unless animated
    float activity = 0.0f; // 0 unless animated
};

// How strongly the motion control acts given the switches and the performance mode, or nothing when
// the display is not animated (every filter switched or gated off).
std::optional<float> motionScale (const juce::AudioProcessorValueTreeState& tree);

Inputs readInputs (const juce::AudioProcessorValueTreeState& tree, float outputActivity);

// Whether two sets of inputs draw the same picture.
bool drawsTheSame (const Inputs& a, const Inputs& b) noexcept;

juce::Rectangle<float> plotBounds (juce::Rectangle<int> area) noexcept;

// One layer curve's y at t (0..1 across the plot), j = 0 (top) .. 5 (bottom).
float layerY (int layer, float t, const Inputs& in, float phase, juce::Rectangle<float> plot) noexcept;
juce::Colour layerColour (int layer);

// Particle i's position as fractions of the plot and its diameter.
juce::Point<float> particlePosition (int index, const Inputs& in, float phase) noexcept;
float particleDiameter (int index, const Inputs& in) noexcept;

float formantMarkerX (const Inputs& in, juce::Rectangle<float> plot) noexcept;

// The display in two layers. The background (the frame's shadow and body) follows only the area, so an
// owner can keep it in a picture of its own; the foreground draws everything else over it, with the two
// axis labels (over everything, following only the area) from a kept picture when given one. Given
// pictures (on a page), the layers and particles are written straight into a software target's pixels:
// JUCE's to a few levels along their edges, at a fraction of the cost.
struct Pictures
{
    StillLayer labels;

    void release() noexcept { labels.release(); }
};

void drawBackground (juce::Graphics& g, juce::Rectangle<int> area);
void drawForeground (juce::Graphics& g, juce::Rectangle<int> area, const Inputs& in, float phase, Pictures* pictures);

// Both, drawn directly.
void draw (juce::Graphics& g, juce::Rectangle<int> area, const Inputs& in, float phase);
} // namespace halvane::editor::filtercharacter
