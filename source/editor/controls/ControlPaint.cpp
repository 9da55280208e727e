/*
 * Works out positions and sizes for round controls, strokes their lines and filters their
 * modulation amounts. The geometry functions only compute, and the two stroke functions end in the
 * same clipped, rounded stroke. A control passes each incoming amount through
 * updateModulationAmount, then asks modulationSpan while painting whether there is a ring to draw.
 */
#include "editor/controls/ControlPaint.h"

#include "editor/render/EdgeTableFill.h"

#include <cmath>

namespace halvane::editor
{
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float degrees) noexcept
{
    const auto radians = juce::degreesToRadians (degrees);
    return { centre.x + radius * std::cos (radians), centre.y + radius * std::sin (radians) };
}

juce::Path makeArcPath (juce::Point<float> centre, float radius, float fromDegrees, float toDegrees, int steps)
{
    juce::Path path;
    // Each point takes three floats in a JUCE path, a marker and two coordinates, so all steps + 1
    // points fit without the storage growing.
    path.preallocateSpace (3 * (steps + 1) + 1);
    path.startNewSubPath (pointOnCircle (centre, radius, fromDegrees));

    for (int i = 1; i <= steps; ++i)
        path.lineTo (pointOnCircle (centre, radius, fromDegrees + (toDegrees - fromDegrees) * (float) i / (float) steps));

    return path;
}

void strokeRounded (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    g.setColour (colour);

    // JUCE 7 rasterises a path into a table as tall as the whole clip, whatever the path's size: clipped
    // to the stroke first, the table covers only the stroke's own rows. The pixels are the same.
    const juce::Graphics::ScopedSaveState state (g);
    // Half the thickness lies on each side of the path, and 2 px more leave room for soft edges: a
    // 3 px stroke widens the bounds by 3.5 px.
    g.reduceClipRegion (path.getBounds().expanded (0.5f * thickness + 2.0f).getSmallestIntegerContainer());
    edgefill::strokePath (g, path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), colour);
}

juce::Rectangle<float> circleBounds (juce::Point<float> centre, float diameter) noexcept
{
    return { centre.x - diameter * 0.5f, centre.y - diameter * 0.5f, diameter, diameter };
}

void strokeSegment (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, juce::Colour colour, float thickness)
{
    juce::Path path;
    path.startNewSubPath (from);
    path.lineTo (to);
    strokeRounded (g, path, colour, thickness);
}

DialFrame dialFrame (juce::Rectangle<float> area, float margin) noexcept
{
    DialFrame f;
    f.diameter = juce::jmax (area.getWidth() - 2.0f * margin, 0.0f);
    const auto e = juce::jmax (area.getHeight() - 2.0f * margin, 0.0f);
    // Only the width sets the diameter; the height just places the centre. An area of 100 by 60 at
    // the origin with a margin of 4 gives a 92 px dial centred at (50, 30).
    f.centre = { area.getX() + margin + f.diameter * 0.5f, area.getY() + margin + e * 0.5f };
    return f;
}

KnobGeometry knobGeometry (juce::Rectangle<float> area, float radiusScale, float bodyScale, float capScale) noexcept
{
    const auto frame = dialFrame (area, 4.0f);
    KnobGeometry k;
    k.d = frame.diameter;
    k.centre = frame.centre;
    k.radius = radiusScale * k.d;
    k.body = circleBounds (k.centre, bodyScale * k.d);
    k.cap = circleBounds (k.centre, capScale * k.d);
    return k;
}

bool updateModulationAmount (float& stored, float amount) noexcept
{
    // A NaN from a broken feed would compare unequal forever: treat it as no modulation.
    const auto clamped = std::isnan (amount) ? 0.0f : juce::jlimit (-1.0f, 1.0f, amount);

    // The comparison is with the stored amount, not the last one received, so slow drift still
    // gets through: from 0.2, 0.2003 is dropped but 0.2006 is stored.
    if (std::abs (clamped - stored) < 0.0005f)
        return false;

    stored = clamped;
    return true;
}

std::optional<ModulationSpan> modulationSpan (float value, float amount) noexcept
{
    if (std::abs (amount) <= 0.0035f)
        return std::nullopt;

    // A value of 0.9 with amount 0.3 gives a span from 0.9 to 1.0; at value 1.0 the same amount
    // gives none.
    const auto target = juce::jlimit (0.0f, 1.0f, value + amount);

    if (std::abs (target - value) <= 0.002f)
        return std::nullopt;

    return ModulationSpan { value, target };
}
} // namespace halvane::editor
