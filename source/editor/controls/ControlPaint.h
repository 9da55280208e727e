#pragma once

// Drawing pieces shared by the self-drawn controls. Angles are degrees, clockwise on screen from the
// positive x axis, so 90 points straight down.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace halvane::editor
{
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float degrees) noexcept;

// An open polyline along a circle from one angle to another in `steps` equal steps (steps + 1 points).
// It runs backwards when `toDegrees` is below `fromDegrees`.
juce::Path makeArcPath (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees, int steps);

// Strokes with curved joints and rounded end caps, the joint style of every control.
void strokeRounded (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness);

juce::Rectangle<float> circleBounds (juce::Point<float> centre, float diameter) noexcept;

// A straight stroke from one point to another, joints and caps as strokeRounded.
void strokeSegment (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float thickness);

// The dial inside a slider's area less a margin on every side: as wide as that inner area, centred in it.
struct DialFrame
{
    float diameter = 0.0f;
    juce::Point<float> centre;
};

DialFrame dialFrame (juce::Rectangle<float> area, float margin) noexcept;

// A knob's circles in a 4 px margin: the value radius, body and cap, each a fraction of the diameter.
struct KnobGeometry
{
    float d = 0.0f;
    juce::Point<float> centre;
    float radius = 0.0f;
    juce::Rectangle<float> body, cap;
};

KnobGeometry knobGeometry (juce::Rectangle<float> area, float radiusScale, float bodyScale, float capScale) noexcept;

// Modulation amounts on controls: clamped to -1..1, stored only when they move by 0.0005 or more, so
// a steady 30 Hz feed repaints nothing. True when the stored amount changed.
bool updateModulationAmount (float& stored, float amount) noexcept;

// Where a modulation ring runs on a 0..1 scale, or nothing: no ring for tiny amounts, nor when the
// clamped target sits on the value.
struct ModulationSpan
{
    float from = 0.0f;
    float to = 0.0f;
};

std::optional<ModulationSpan> modulationSpan (float value, float amount) noexcept;
} // namespace halvane::editor
