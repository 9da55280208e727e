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
