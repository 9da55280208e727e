#pragma once

// The Motion page's read-outs: one cycle of an LFO as its knobs shape it, with a marker at the live phase
// and value, and a scrolling trace of a random source's recent values with a dot at its live value. The
// maths (shaped values, curve points, the saw's edge, captions) are plain functions; the painters draw
// what they return.

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>

namespace halvane::editor::lfodisplay
{
constexpr int historyLength = 96;
constexpr int curvePointCount = 160;

using History = std::array<float, historyLength>;

// What the page reads of the engine once per tick: LFO 1-3, then Random 1-2 where there are five.
struct SourceReadout
{
    std::array<float, 3> lfoPhase {};     // fraction of a cycle, 0 <= p < 1
    std::array<float, 3> lfoOutput {};    // -1..1
    std::array<float, 2> randomOutput {}; // -1..1
    std::array<float, 5> depth {};        // effective depth 0..1
    std::array<bool, 5> active {};
};

// Shape index of the selector clamped to 0..3 (none selected, -1, shows a sine).
int shapeIndex (int shape) noexcept;

// "SINE", "TRIANGLE", "SAW", "STEPPED" for the clamped index.
juce::String shapeName (int shape);

// The waveform at phase x (any real; one cycle per unit), bent by the exponent of `bend` (0..1, centre
// 0.5 leaves it) and lifted by `bias` (0..1, -0.4..+0.4), limited to -1..1.
float shapedValue (int shape, double x, float bend, float bias) noexcept;

// The drawing area of a display: caption strip at the bottom, plot above it.
struct Plot
{
    juce::Rectangle<int> caption;
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;

    float mid() const noexcept { return top + height * 0.5f; }
    float right() const noexcept { return left + width; }

    // The y of a value -1..1 scaled by depth: 0.42 of the plot height either side of the middle.
    float yFor (float value) const noexcept { return mid() - height * 0.42f * value; }
};

Plot waveformPlot (juce::Rectangle<int> area) noexcept;
Plot randomPlot (juce::Rectangle<int> area) noexcept;

struct WaveformInputs
{
    int shape = 0;
    float phaseOffset = 0.0f, smooth = 0.0f, bend = 0.5f, bias = 0.5f; // knob positions 0..1
    float depth = 0.0f;
    float livePhase = 0.0f, liveOutput = 0.0f;
    bool active = false;
};

// One cycle from the phase offset, through a one-pole smoother over the 160 points.
std::array<juce::Point<float>, curvePointCount> waveformPoints (const Plot& plot, const WaveformInputs& in) noexcept;

// The saw's vertical wrap inside the shown cycle, drawn only while the curve is unsmoothed.
std::optional<juce::Line<float>> sawEdge (const Plot& plot, const WaveformInputs& in) noexcept;

juce::Point<float> liveMarker (const Plot& plot, const WaveformInputs& in) noexcept;

// "LFO 1 / SAW / AMP 75%"
juce::String waveformCaption (const juce::String& name, int shape, float depth);

// "RANDOM 1 / LIVE +37%", "RANDOM 2 / LIVE -12%", "RANDOM 1 / LIVE 0%" or "RANDOM 1 / OFF".
juce::String randomCaption (const juce::String& name, float value, bool active);

// The whole percent a live random caption shows for a value.
int captionPercent (float value) noexcept;

// The history point j (0 oldest at the left edge, 95 newest at the right).
juce::Point<float> historyPoint (const Plot& plot, const History& history, int j) noexcept;

// Whether a marker moving between these centres lands on another device pixel (centres rounded at this
// many device pixels per unit). A slow LFO shifts its marker by a small part of a pixel per tick: it is
// redrawn only once the shift reaches another pixel, not repainted on every tick for a shift no one sees.
bool reachesAnotherPixel (juce::Point<float> from, juce::Point<float> to, float pixelsPerUnit) noexcept;

// The painted bounds of the live marker and dot (their glow and its antialiased edge) around a centre.
juce::Rectangle<int> markerBounds (juce::Point<float> centre) noexcept;

// A marker (with a ring: an LFO's) or a dot (without: a random source's) around a centre: a glow 17 wide,
// a core 7 wide and a ring of 5.6, as g.fillEllipse and g.drawEllipse draw them, within markerBounds.
struct MarkerLook
{
    juce::Colour glow, core;
    std::optional<juce::Colour> ring;
};

void paintMarker (juce::Graphics& g, juce::Point<float> centre, const MarkerLook& look);

// The live dot of the random display for a value.
juce::Point<float> randomDot (const Plot& plot, float value) noexcept;

// What a display paints beyond its area: the frame's shadow below, antialiased edges.
juce::Rectangle<int> paintedBounds (juce::Rectangle<int> area) noexcept;

// A display in two parts: what stands still while the knobs do (frame, grid, the curve), and what moves
// with the engine (the marker, the caption; the random trace and dot), painted over it.
void paintWaveformStill (juce::Graphics& g, juce::Rectangle<int> area, const WaveformInputs& in, juce::Colour colour);
void paintWaveformLive (juce::Graphics& g, juce::Rectangle<int> area, const WaveformInputs& in, const juce::String& name,
                        juce::Colour colour);

void paintRandomStill (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);
void paintRandomLive (juce::Graphics& g, juce::Rectangle<int> area, const History& history, float value, bool active,
                      const juce::String& name, juce::Colour colour);

// Shifts the history one place towards the oldest end and appends the value.
void pushHistory (History& history, float value) noexcept;
} // namespace halvane::editor::lfodisplay
