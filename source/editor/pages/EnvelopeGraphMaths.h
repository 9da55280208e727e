#pragma once

// The envelope graph's drawing and editing maths, free of any component: the time laws of the attack,
// decay and release values, the stage layout (each stage's width grows with the logarithm of its time,
// the sustain stage has a fixed weight), the curve shaping, the hit test of handles and curve segments,
// the drag mapping and the live markers.

#include "editor/pages/LiveTelemetry.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace halvane::editor::envgraph
{
// Which envelope a graph follows. 5 is unused.
enum class Source : int
{
    amp = 0,
    gesture = 1,
    body = 2,
    spectral = 3,
    filterEnvelope = 4,
    motionEnvelope1 = 6,
    motionEnvelope2 = 7,
    motionEnvelope3 = 8,
    motionEnvelope4 = 9
};

enum class DragTarget : int
{
    noTarget = 0,
    attackHandle = 1,
    decayHandle = 2,
    sustainHandle = 3,
    releaseHandle = 4
};

bool isMotionSource (Source source) noexcept;

// Index into the voice telemetry's envelope arrays (0..4), or into the motion frame (0..3).
int telemetryIndex (Source source) noexcept;

// The curve parameter that shapes the drawing: the gesture, body and spectral envelopes have none of
// their own and follow the amplitude curve.
const char* curveParameterId (Source source) noexcept;

//==============================================================================
// Time laws of the normalised values (clamped to 0..1), shared with the knobs' time formats.
float attackSeconds (float value) noexcept;  // 0.005 .. 5.5 s
float decaySeconds (float value) noexcept;   // 0.035 .. 5.0 s
float releaseSeconds (float value) noexcept; // 0.08 .. 9.0 s
float attackValue (float seconds) noexcept;
float decayValue (float seconds) noexcept;
float releaseValue (float seconds) noexcept;
float sustainLevel (float value) noexcept; // 0.02 .. 1

float timeWeight (float seconds) noexcept;
float secondsFromTimeWeight (float weight) noexcept;

constexpr float sustainWeight = 1.15f;

juce::Point<float> cubicPoint (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3,
                               float t) noexcept;

// A level 0..1 bent by the curve value (0.5 straight; 1 gives exponent 0.25, 0 exponent 4).
float shapeLevel (float level, float curve) noexcept;

//==============================================================================
// The normalised parameter values a geometry is built from; the defaults are the fallbacks for a
// missing id or a value that is not finite.
struct EnvelopeValues
{
    float attack = 0.25f;
    float decay = 0.6f;
    float sustain = 0.7f;
    float release = 0.42f;
    float curve = 0.5f;
};

struct GraphGeometry
{
    juce::Rectangle<float> bounds, plot, labelArea;
    float attackSeconds = 0.25f, decaySeconds = 0.6f;
    float sustainLevel = 0.7f;
    float releaseSeconds = 1.8f;
    float curve = 0.5f;
    float startX = 0.0f, attackX = 0.0f, decayX = 0.0f, sustainEndX = 0.0f, endX = 0.0f;
    float bottomY = 0.0f, topY = 0.0f;
    float sustainY = 0.0f;
    juce::Point<float> attackStart, attackControl1, attackControl2, peak;
    juce::Point<float> decayControl1, decayControl2, sustainStart;
    juce::Point<float> sustainEnd, releaseControl1, releaseControl2, releaseEnd;

    bool isEmpty() const noexcept { return bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f; }
    float yForShapedLevel (float level) const noexcept { return bottomY + (topY - bottomY) * shapeLevel (level, curve); }
};

// The geometry of a component of the given local bounds. A component of 1 px or less in either size
// gives an empty geometry with nothing else filled.
GraphGeometry createGeometry (juce::Rectangle<int> localBounds, EnvelopeValues values) noexcept;

// The drawn envelope: 48 segments per timed stage and the sustain plateau, every level curve-shaped.
juce::Path createEnvelopePath (const GraphGeometry& geometry);

// The points that path joins, in order.
std::vector<juce::Point<float>> envelopePoints (const GraphGeometry& geometry);

// Handles within 15 px win (nearest; ties to the earlier of attack, decay, sustain, release), then
// curve segments within 12 px (a later one only when strictly nearer).
DragTarget findDragTarget (juce::Point<float> position, const GraphGeometry& geometry) noexcept;

float distanceToSegment (juce::Point<float> q, juce::Point<float> a, juce::Point<float> b) noexcept;

// The value (in the parameter's real range lo..hi) a drag from `pressPosition` to `position` asks for,
// computed only from the geometry at the press. Nothing for no target or a plot without area.
std::optional<float> dragValue (DragTarget target, const GraphGeometry& atPress, juce::Point<float> pressPosition,
                                juce::Point<float> position, float lo, float hi) noexcept;

// Least distance in pixels between two stage boundaries during a time drag.
float minimumStageSpacing (const GraphGeometry& geometry) noexcept;

//==============================================================================
// Live markers: one per sounding voice (voice envelopes) or at most one (a motion envelope).
struct LiveMarker
{
    int stage = 0;
    float progress = 0.0f;
    float level = 0.0f;
    juce::Colour colour; // voice markers only; a motion marker takes the graph's accent
};

struct LiveMarkers
{
    std::array<LiveMarker, VoiceTelemetryFrame::numEntries> markers {};
    int count = 0;
    bool motion = false;
};

// Whether two sets of values or markers draw the same picture.
bool sameValues (const EnvelopeValues& a, const EnvelopeValues& b) noexcept;
bool sameMarkers (const LiveMarkers& a, const LiveMarkers& b) noexcept;

// The hue of the voice in telemetry entry k stays fixed while the voice keeps its place.
juce::Colour voiceMarkerColour (int note, int entryIndex);

LiveMarkers collectMarkers (Source source, const VoiceTelemetryFrame& frame);
LiveMarkers collectMarkers (Source source, const MotionTelemetryFrame& frame);

// Where a marker sits: along its stage by its progress (a motion envelope's sustain marker at 0.52 of
// the plateau), at its level unshaped. Nothing for a stage outside 1..4.
std::optional<juce::Point<float>> markerPosition (const LiveMarker& marker, bool motion, const GraphGeometry& geometry) noexcept;
} // namespace halvane::editor::envgraph
