/*
 * Turns normalised envelope values into pixel geometry, and pointer positions back into values.
 * createGeometry does the forward step once: values become seconds, seconds become logarithmic
 * weights, and weights become stage boundaries, curve points and the shaped sustain height.
 * Drawing, hit testing, dragging and marker placement then read that one GraphGeometry, so they
 * agree on where each stage lies. A drag runs the same laws backwards from the geometry at the
 * press, which means each forward law and its inverse have to change together. Telemetry takes a
 * separate path, from frame to LiveMarkers to a point on the geometry. The functions keep no state
 * between calls.
 */
#include "editor/pages/EnvelopeGraphMaths.h"

#include <cmath>
#include <limits>

namespace halvane::editor::envgraph
{
namespace
{
float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// Subtracting the floor keeps the result at or above zero for negative input too: -0.25 gives
// 0.75.
float fraction (float v) noexcept { return v - std::floor (v); }
} // namespace

// Relies on the motion envelopes being the highest enum values; a new voice source numbered above
// them would be taken for a motion one.
bool isMotionSource (Source source) noexcept { return (int) source >= (int) Source::motionEnvelope1; }

int telemetryIndex (Source source) noexcept
{
    // Motion sources count from the first of them, so 9 gives 3, with no upper limit here. Voice
    // sources are clamped to 0..4, so the unused 5 reads entry 4.
    return isMotionSource (source) ? (int) source - (int) Source::motionEnvelope1 : juce::jlimit (0, 4, (int) source);
}

const char* curveParameterId (Source source) noexcept
{
    // The results are string literals, so the pointer stays valid for the whole run and callers
    // need not copy it.
    switch (source)
    {
        case Source::filterEnvelope: return "filterEnvCurve";
        case Source::motionEnvelope1: return "modEnv1Curve";
        case Source::motionEnvelope2: return "modEnv2Curve";
        case Source::motionEnvelope3: return "modEnv3Curve";
        case Source::motionEnvelope4: return "modEnv4Curve";
        case Source::amp:
        case Source::gesture:
        case Source::body:
        case Source::spectral:
        default: return "envAmpCurve";
    }
}

//==============================================================================
float attackSeconds (float value) noexcept
{
    const auto v = clamp01 (value);
    // Squaring gives the short times most of the knob's travel: 0.5 gives 5.495 * 0.25 + 0.005,
    // about 1.38 s, a quarter of the full time rather than half.
    return 5.495f * v * v + 0.005f;
}
float decaySeconds (float value) noexcept { return 4.965f * std::pow (clamp01 (value), 1.85f) + 0.035f; }
float releaseSeconds (float value) noexcept
{
    const auto v = clamp01 (value);
    return 8.92f * v * v + 0.08f;
}
// This and the next two lines invert the time laws above. The clamp before the root matters: a
// time below the stage's minimum would otherwise take the root of a negative number and give NaN,
// whereas here it gives 0.
float attackValue (float seconds) noexcept { return std::sqrt (clamp01 ((seconds - 0.005f) / 5.495f)); }
// The exponent is 1 / 1.85, the inverse of the one in decaySeconds.
float decayValue (float seconds) noexcept { return std::pow (clamp01 ((seconds - 0.035f) / 4.965f), 0.5405405f); }
float releaseValue (float seconds) noexcept { return std::sqrt (clamp01 ((seconds - 0.08f) / 8.92f)); }
float sustainLevel (float value) noexcept { return 0.02f + 0.98f * clamp01 (value); }

float timeWeight (float seconds) noexcept { return std::log1p (1.8f * std::max (seconds, 0.0f)) + 0.18f; }

float secondsFromTimeWeight (float weight) noexcept
{
    // Written as a negated comparison so that NaN also ends here and gives 0, as does any weight
    // at or below that of zero seconds.
    if (! (weight > 0.18f))
        return 0.0f;

    const auto seconds = (std::exp (weight - 0.18f) - 1.0f) / 1.8f;
    return seconds > 0.0f ? seconds : 0.0f;
}

juce::Point<float> cubicPoint (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3, float t) noexcept
{
    if (t < 0.0f)
        return p0;
    if (t > 1.0f)
        return p3;

    // The weights are the Bernstein polynomials, which add up to 1, so the point stays inside the
    // hull of the four control points.
    const auto u = 1.0f - t;
    return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

float shapeLevel (float level, float curve) noexcept
{
    if (level <= 0.0f)
        return 0.0f;
    if (level >= 1.0f)
        return 1.0f;

    const auto c = (curve - 0.5f) * 2.0f;

    // Both branches below reach exponent 1 at the centre, so returning the level unchanged causes
    // no jump and skips the power.
    if (std::abs (c) <= 0.0001f)
        return level;

    // The two halves mirror each other as reciprocals. Level 0.5 at curve 1 has exponent 0.25 and
    // rises to about 0.84; at curve 0 it has exponent 4 and falls to about 0.06.
    const auto exponent = c >= 0.0f ? 1.0f / (1.0f + 3.0f * c) : 1.0f - 3.0f * c;
    return clamp01 (std::pow (level, exponent));
}

//==============================================================================
GraphGeometry createGeometry (juce::Rectangle<int> localBounds, EnvelopeValues values) noexcept
{
    GraphGeometry g;
    const auto b = localBounds.toFloat();
    // The half-pixel inset puts the edges on pixel centres. It also takes 1 px off each size,
    // which is why a component 1 px wide counts as empty.
    g.bounds = { b.getX() + 0.5f, b.getY() + 0.5f, b.getWidth() - 1.0f, b.getHeight() - 1.0f };

    if (g.bounds.getWidth() <= 0.0f || g.bounds.getHeight() <= 0.0f)
    {
        g.bounds = { g.bounds.getX(), g.bounds.getY(), 0.0f, 0.0f };
        return g;
    }

    const auto plotX = g.bounds.getX() + 18.0f;
    const auto plotY = g.bounds.getY() + 15.0f;
    const auto plotWidth = std::max (g.bounds.getWidth() - 36.0f, 0.0f);
    const auto rest = g.bounds.getHeight() - 30.0f;
    auto plotHeight = 0.0f;

    if (rest > 0.0f)
    {
        // The label takes its height first and the plot gets what is left. A height of 132 gives
        // bounds of 131 and a rest of 101, so 18 go to the label, 3 to the gap and 80 to the plot.
        // When too little is left the plot height becomes 0, never negative, and dragValue refuses
        // such a plot.
        const auto titleHeight = std::min (rest, 18.0f);
        g.labelArea = { plotX, plotY + rest - titleHeight + 5.0f, plotWidth, titleHeight };
        plotHeight = rest - titleHeight < 3.0f ? 0.0f : rest - titleHeight - 3.0f;
    }
    else
    {
        g.labelArea = { plotX, plotY + 5.0f, plotWidth, 0.0f };
    }

    g.plot = { plotX, plotY, plotWidth, plotHeight };

    g.attackSeconds = attackSeconds (values.attack);
    g.decaySeconds = decaySeconds (values.decay);
    g.sustainLevel = sustainLevel (values.sustain);
    g.releaseSeconds = releaseSeconds (values.release);
    g.curve = clamp01 (values.curve);

    const auto wA = timeWeight (g.attackSeconds);
    const auto wD = timeWeight (g.decaySeconds);
    const auto wR = timeWeight (g.releaseSeconds);
    // Cannot be zero, since each timed stage weighs at least 0.18 and the sustain 1.15. The
    // default values weigh about 0.67, 1.69, 1.15 and 1.56, so attack, decay, sustain and release
    // take about 13, 33, 23 and 31 percent of the width.
    const auto total = wA + wD + sustainWeight + wR;

    g.startX = plotX;
    g.attackX = g.startX + plotWidth * wA / total;
    g.decayX = g.attackX + plotWidth * wD / total;
    g.sustainEndX = g.decayX + plotWidth * sustainWeight / total;
    // Taken from the plot's edge instead of a running sum, so rounding in the other boundaries
    // cannot move it.
    g.endX = plotX + plotWidth;
    g.topY = plotY;
    g.bottomY = plotY + plotHeight;
    // Has to come after curve, topY and bottomY are set, because yForShapedLevel reads all three.
    g.sustainY = g.yForShapedLevel (g.sustainLevel);

    const auto dA = g.attackX - g.startX;
    const auto dD = g.decayX - g.attackX;
    const auto dR = g.endX - g.sustainEndX;

    // findDragTarget measures against the cubics set up here, while the visible line comes from
    // envelopePoints. A change to the shape of one does not carry over to the other.
    g.attackStart = { g.startX, g.bottomY };
    g.attackControl1 = { g.startX + 0.34f * dA, g.bottomY };
    g.attackControl2 = { g.startX + 0.72f * dA, g.topY };
    g.peak = { g.attackX, g.topY };
    g.decayControl1 = { g.attackX + 0.28f * dD, g.topY };
    g.decayControl2 = { g.attackX + 0.72f * dD, g.sustainY };
    g.sustainStart = { g.decayX, g.sustainY };
    g.sustainEnd = { g.sustainEndX, g.sustainY };
    g.releaseControl1 = { g.sustainEndX + 0.28f * dR, g.sustainY };
    g.releaseControl2 = { g.sustainEndX + 0.76f * dR, g.bottomY };
    g.releaseEnd = { g.endX, g.bottomY };
    return g;
}

std::vector<juce::Point<float>> envelopePoints (const GraphGeometry& g)
{
    constexpr int steps = 48;
    const auto dA = g.attackX - g.startX;
    const auto dD = g.decayX - g.attackX;
    const auto dR = g.endX - g.sustainEndX;

    std::vector<juce::Point<float>> points;
    // One start point, 48 for each of the three timed stages and one for the end of the plateau:
    // 146.
    points.reserve (3 * steps + 2);
    points.push_back (g.attackStart);

    for (int k = 1; k <= steps; ++k)
    {
        const auto t = (float) k / (float) steps;
        points.push_back ({ g.startX + t * dA, g.yForShapedLevel (t) });
    }

    for (int k = 1; k <= steps; ++k)
    {
        const auto t = (float) k / (float) steps;
        // The level runs linearly from 1 to the sustain level and is bent only afterwards, so the
        // last point lands on the plateau's height whatever the curve.
        points.push_back ({ g.attackX + t * dD, g.yForShapedLevel (1.0f + (g.sustainLevel - 1.0f) * t) });
    }

    points.push_back (g.sustainEnd);

    for (int k = 1; k <= steps; ++k)
    {
        const auto t = (float) k / (float) steps;
        points.push_back ({ g.sustainEndX + t * dR, g.yForShapedLevel (g.sustainLevel * (1.0f - t)) });
    }

    return points;
}

juce::Path createEnvelopePath (const GraphGeometry& g)
{
    const auto points = envelopePoints (g);
    juce::Path path;
    // A juce::Path stores a marker and two coordinates for each point, hence three per point.
    path.preallocateSpace (3 * (int) points.size());
    path.startNewSubPath (points.front());

    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo (points[i]);

    return path;
}

//==============================================================================
float distanceToSegment (juce::Point<float> q, juce::Point<float> a, juce::Point<float> b) noexcept
{
    const auto d = b - a;
    const auto lengthSquared = d.x * d.x + d.y * d.y;

    // The ends nearly coincide, so the division below would blow up; either end serves as the
    // nearest point.
    if (lengthSquared <= 0.0001f)
        return q.getDistanceFrom (a);

    // The clamp keeps the nearest point on the segment rather than on its infinite line. From (0,
    // 0) to (10, 0), the point (13, 4) projects to 1.3, is held at 1 and lies 5 away.
    const auto t = juce::jlimit (0.0f, 1.0f, ((q.x - a.x) * d.x + (q.y - a.y) * d.y) / lengthSquared);
    return q.getDistanceFrom (a + d * t);
}

namespace
{
float distanceToCubic (juce::Point<float> q, juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                       juce::Point<float> p3) noexcept
{
    // The cubic is approximated by 36 chords, and the distance is to the chords, not just to the
    // sampled points.
    constexpr int samples = 36;
    auto previous = p0;
    auto best = std::numeric_limits<float>::max();

    for (int j = 1; j <= samples; ++j)
    {
        const auto next = cubicPoint (p0, p1, p2, p3, (float) j / (float) samples);
        best = std::min (best, distanceToSegment (q, previous, next));
        previous = next;
    }

    return best;
}

// Both distance arrays in findDragTarget are indexed in this order, so the three must be changed
// together.
constexpr DragTarget targetsInOrder[] = { DragTarget::attackHandle, DragTarget::decayHandle, DragTarget::sustainHandle,
                                          DragTarget::releaseHandle };
} // namespace

DragTarget findDragTarget (juce::Point<float> q, const GraphGeometry& g) noexcept
{
    if (g.isEmpty())
        return DragTarget::noTarget;

    const float handleDistances[] = { q.getDistanceFrom (g.peak), q.getDistanceFrom (g.sustainStart), q.getDistanceFrom (g.sustainEnd),
                                      q.getDistanceFrom (g.releaseEnd) };
    int nearest = 0;

    for (int i = 1; i < 4; ++i)
        if (handleDistances[i] < handleDistances[nearest])
            nearest = i;

    // Handles are settled before any curve is measured: a pointer lying exactly on the decay curve
    // but 14 px from the peak still takes the attack handle.
    if (handleDistances[nearest] <= 15.0f)
        return targetsInOrder[nearest];

    const float curveDistances[] = { distanceToCubic (q, g.attackStart, g.attackControl1, g.attackControl2, g.peak),
                                     distanceToCubic (q, g.peak, g.decayControl1, g.decayControl2, g.sustainStart),
                                     distanceToSegment (q, g.sustainStart, g.sustainEnd),
                                     distanceToCubic (q, g.sustainEnd, g.releaseControl1, g.releaseControl2, g.releaseEnd) };
    nearest = 0;

    for (int i = 1; i < 4; ++i)
        if (curveDistances[i] < curveDistances[nearest])
            nearest = i;

    return curveDistances[nearest] <= 12.0f ? targetsInOrder[nearest] : DragTarget::noTarget;
}

//==============================================================================
float minimumStageSpacing (const GraphGeometry& g) noexcept { return std::max (0.018f * g.plot.getWidth(), 7.0f); }

namespace
{
// The lower limit wins over the upper one when they cross.
float keepBetween (float value, float lower, float upper) noexcept { return value < lower ? lower : std::min (value, upper); }

float timeDragValue (DragTarget target, const GraphGeometry& g, float dx, float lo, float hi) noexcept
{
    // The 7 px floor applies to plots narrower than about 389 px; above that the spacing grows
    // with the width.
    const auto m = minimumStageSpacing (g);
    float boundary = 0.0f;

    if (target == DragTarget::attackHandle)
        boundary = keepBetween (g.attackX + dx, g.startX + m, g.decayX - m);
    else if (target == DragTarget::decayHandle)
        boundary = keepBetween (g.decayX + dx, g.attackX + m, g.sustainEndX - m);
    else
        boundary = keepBetween (g.sustainEndX + dx, g.decayX + m, g.endX - m);

    // Staying clear of 0 and 1 keeps the divisions by f and 1 - f below finite. The plot width is
    // above zero because dragValue checks it first.
    const auto f = juce::jlimit (0.001f, 0.999f, (boundary - g.startX) / g.plot.getWidth());
    const auto wA = timeWeight (g.attackSeconds);
    const auto wD = timeWeight (g.decaySeconds);
    const auto wR = timeWeight (g.releaseSeconds);

    float weight = 0.0f;
    float (*secondsOf) (float) noexcept = nullptr;
    float (*valueOf) (float) noexcept = nullptr;

    if (target == DragTarget::attackHandle)
    {
        // Solves f = wA / total for wA with the other weights held as they were at the press. If
        // the others add up to 3 and the boundary is at a quarter, the weight is 3 * 0.25 / 0.75 =
        // 1.
        weight = (wD + sustainWeight + wR) * f / (1.0f - f);
        secondsOf = attackSeconds;
        valueOf = attackValue;
    }
    else if (target == DragTarget::decayHandle)
    {
        // The decay boundary has both attack and decay to its left, so the formula gives their sum
        // and the attack's share is taken off.
        weight = (wR + sustainWeight) * f / (1.0f - f) - wA;
        secondsOf = decaySeconds;
        valueOf = decayValue;
    }
    else
    {
        // The handle moves the release start: further right is a shorter release.
        weight = (wA + wD + sustainWeight) * (1.0f - f) / f;
        secondsOf = releaseSeconds;
        valueOf = releaseValue;
    }

    // The limits are turned into weights through the same law, so the weight is held to what the
    // parameter can reach before it is inverted. Taking the smaller and larger of the two also
    // copes with a reversed range.
    const auto weightAtLo = timeWeight (secondsOf (clamp01 (lo)));
    const auto weightAtHi = timeWeight (secondsOf (clamp01 (hi)));
    weight = juce::jlimit (std::min (weightAtLo, weightAtHi), std::max (weightAtLo, weightAtHi), weight);

    const auto seconds = secondsFromTimeWeight (weight);
    return seconds > 0.0f ? valueOf (seconds) : 0.0f;
}
} // namespace

std::optional<float> dragValue (DragTarget target, const GraphGeometry& g, juce::Point<float> pressPosition, juce::Point<float> position,
                                float lo, float hi) noexcept
{
    if (target == DragTarget::noTarget || ! (g.plot.getWidth() > 0.0f) || ! (g.plot.getHeight() > 0.0f))
        return std::nullopt;

    float value = 0.0f;

    if (target == DragTarget::sustainHandle)
    {
        const auto level = 1.0f - (position.y - g.plot.getY()) / g.plot.getHeight();
        // The height is read from the pointer itself, not from its movement since the press. The
        // division inverts sustainLevel, so a level of 0.51 gives 0.5. Below the plot the constant
        // is what level 0 would give, -0.02 / 0.98, and the final clamp brings it up to the lower
        // limit.
        value = level < 0.0f ? -0.020408163f : (level > 1.0f ? 1.0f : (level - 0.02f) / 0.98f);
    }
    else
    {
        // Only the horizontal movement since the press counts, so grabbing a handle off its centre
        // does not make it jump.
        value = timeDragValue (target, g, position.x - pressPosition.x, lo, hi);
    }

    return juce::jlimit (std::min (lo, hi), std::max (lo, hi), value);
}

//==============================================================================
juce::Colour voiceMarkerColour (int note, int entryIndex)
{
    // Steps of 0.618034, the golden ratio's fraction, keep the hues of neighbouring entries well
    // apart. Note 60 has hue 0.5 in entry 0 and about 0.12 in entry 1.
    const auto hue = fraction ((float) std::max (note, 0) * 0.007f + (float) entryIndex * 0.618034f + 0.08f);
    return juce::Colour::fromHSV (hue, 0.48f, 1.0f, 1.0f);
}

bool sameValues (const EnvelopeValues& a, const EnvelopeValues& b) noexcept
{
    // The comparison is exact, so even the smallest parameter change counts as a different
    // picture.
    return a.attack == b.attack && a.decay == b.decay && a.sustain == b.sustain && a.release == b.release && a.curve == b.curve;
}

bool sameMarkers (const LiveMarkers& a, const LiveMarkers& b) noexcept
{
    if (a.count != b.count || a.motion != b.motion)
        return false;

    // Slots past the count are not drawn state and are ignored. The clamp keeps the index inside
    // the array even if the count is out of range.
    for (size_t i = 0; i < (size_t) juce::jlimit (0, (int) a.markers.size(), a.count); ++i)
    {
        const auto& x = a.markers[i];
        const auto& y = b.markers[i];

        if (x.stage != y.stage || x.progress != y.progress || x.level != y.level || x.colour != y.colour)
            return false;
    }

    return true;
}

LiveMarkers collectMarkers (Source source, const VoiceTelemetryFrame& frame)
{
    LiveMarkers result;

    if (isMotionSource (source))
        return result;

    const auto e = (size_t) telemetryIndex (source);

    for (size_t k = 0; k < frame.voices.size(); ++k)
    {
        const auto& voice = frame.voices[k];

        if (! voice.active || voice.stage[e] == 0)
            continue;

        // Markers are packed to the front, but the colour below uses the telemetry entry k. With
        // entries 0 and 2 sounding, the second marker keeps the hue of entry 2 when entry 0 falls
        // silent and it moves to slot 0.
        auto& marker = result.markers[(size_t) result.count++];
        marker.stage = voice.stage[e];
        marker.progress = clamp01 (voice.progress[e]);
        marker.level = clamp01 (voice.level[e]);
        marker.colour = voiceMarkerColour (voice.note, (int) k);
    }

    return result;
}

LiveMarkers collectMarkers (Source source, const MotionTelemetryFrame& frame)
{
    LiveMarkers result;
    // Set before the early return, so a result without markers still says which kind of frame it
    // came from, and sameMarkers tells the two apart.
    result.motion = true;

    if (! isMotionSource (source))
        return result;

    const auto j = (size_t) telemetryIndex (source);

    // The size check is needed because telemetryIndex does not limit motion indices.
    if (j < frame.stage.size() && frame.stage[j] != 0)
    {
        auto& marker = result.markers[0];
        marker.stage = frame.stage[j];
        marker.progress = clamp01 (frame.progress[j]);
        marker.level = clamp01 (frame.level[j]);
        result.count = 1;
    }

    return result;
}

std::optional<juce::Point<float>> markerPosition (const LiveMarker& marker, bool motion, const GraphGeometry& g) noexcept
{
    const auto p = clamp01 (marker.progress);
    float x = 0.0f;

    switch (marker.stage)
    {
        case 1: x = g.startX + p * (g.attackX - g.startX); break;
        case 2: x = g.attackX + p * (g.decayX - g.attackX); break;
        case 3: x = g.decayX + (motion ? 0.52f : p) * (g.sustainEndX - g.decayX); break;
        case 4: x = g.sustainEndX + p * (g.endX - g.sustainEndX); break;
        default: return std::nullopt;
    }

    // Screen y grows downwards, so level 0 sits at bottomY and level 1 at topY: between 95.5 and
    // 15.5, level 0.5 lands at 55.5.
    return juce::Point<float> { x, g.bottomY + (g.topY - g.bottomY) * clamp01 (marker.level) };
}
} // namespace halvane::editor::envgraph
