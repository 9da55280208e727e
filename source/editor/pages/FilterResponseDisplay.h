#pragma once

// The Filter page's response display of one filter: a display model of its magnitude response over a
// logarithmic axis from 80 Hz to 18 kHz (four fixed shapes and a resonance bump per model, not the voice
// filters' transfer function), a handle at cutoff and resonance, a live curve of what the sounding
// voices' filters do, and a band that shows the filter envelope. The display follows the parameters, so
// a new model or slope shows at once while held notes keep the one they started with.

#include "editor/render/StillLayer.h"
#include "editor/pages/LiveTelemetry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace halvane::editor::filterresponse
{
constexpr float lowestHz = 80.0f;
constexpr float axisRatio = 225.0f;   // 80 Hz * 225 = 18 kHz
constexpr float topMagnitude = 1.35f; // magnitude at the plot's top edge

// Cutoff in Hz of a normalised position on the axis (the cutoff knob's own law).
float frequencyAt (float position) noexcept;

// Mode: 0 or less low pass, 1 band pass, 2 high pass, 3 or more notch. Order 2 or 4. Model 0..2.
struct CurveSettings
{
    float cutoff = 0.58f;    // normalised 0..1
    float resonance = 0.06f; // normalised 0..1
    int mode = 0;
    int order = 2;
    int model = 0;
};

float magnitude (const CurveSettings& settings, float frequencyHz) noexcept;

// Height above the plot's bottom of a magnitude: 0 below 0, the full height from 1.35 up.
float heightOf (float magnitude, float plotHeight) noexcept;

// 120 points across the plot, joined by straight lines.
juce::Path createCurve (const CurveSettings& settings, juce::Rectangle<float> plot);

// The parameters of one filter as the display reads them, missing or non-finite values replaced.
struct ParameterInputs
{
    float cutoff = 0.58f;
    float resonance = 0.06f;
    int mode = 0;
    int slope = 0;
    int model = 0;
    int performanceMode = 1;
    bool enabled = false;
    bool envelopeSwitch = true;
    float envelopeDepth = 0.0f; // -0.85 .. 1.65
};

ParameterInputs readParameters (const juce::AudioProcessorValueTreeState& tree, int filterIndex);

// Amplitude-and-velocity weighted means of one filter's cutoff and resonance over the sounding voices,
// and the largest filter-envelope level among them.
struct LiveValues
{
    float weightSum = 0.0f;
    float meanCutoffHz = 0.0f;
    float meanResonance = 0.0f;
    float envelopeLevel = 0.0f;
};

LiveValues computeLiveValues (const VoiceTelemetryFrame& frame, int filterIndex) noexcept;

// Everything one paint draws, after the performance-mode rules.
struct DisplayModel
{
    int filterIndex = 0;
    CurveSettings curve;
    int slope = 0;
    bool active = false;
    bool live = false;
    float liveCutoff = 0.0f;    // normalised
    float liveResonance = 0.0f; // normalised
    bool envelopeBandShown = false;
    float envelopeLevel = 0.0f;
    float envelopeDepth = 0.0f;

    juce::String getCaption() const;
    CurveSettings liveCurve() const noexcept;
};

DisplayModel resolve (const ParameterInputs& inputs, const LiveValues& live, int filterIndex) noexcept;

// Whether two models draw the same picture.
bool drawsTheSame (const DisplayModel& a, const DisplayModel& b) noexcept;

juce::Colour displayColour (int filterIndex) noexcept;

// The plot inside a display's area; drawing and hit tests share it.
juce::Rectangle<float> plotBounds (juce::Rectangle<int> area) noexcept;

// x of the envelope marker: the live cutoff when live, else the parameter cutoff moved by the envelope.
float envelopeMarkerX (const DisplayModel& model, juce::Rectangle<float> plot) noexcept;

// "ENV", "ENV +" or "ENV -" by the depth's sign and size.
juce::String envelopeLabel (float envelopeDepth);

// The display in two layers. The background (frame and grid) follows only the area and whether the
// filter is active, so an owner can keep it in a picture of its own. The foreground draws the rest over
// it; with pictures, the curve with its handle (they follow the parameters only) and the caption (drawn
// over everything) come from kept pictures.
struct Pictures
{
    StillLayer curve, caption;

    void release() noexcept
    {
        curve.release();
        caption.release();
    }
};

void drawBackground (juce::Graphics& g, juce::Rectangle<int> area, int filterIndex, bool active);
void drawForeground (juce::Graphics& g, juce::Rectangle<int> area, const DisplayModel& model, Pictures* pictures);

// Both, drawn directly.
void draw (juce::Graphics& g, juce::Rectangle<int> area, const DisplayModel& model);

// Whether two models draw the same background, and the same background, curve, handle and caption.
bool sameBackground (const DisplayModel& a, const DisplayModel& b) noexcept;
bool sameStillParts (const DisplayModel& a, const DisplayModel& b) noexcept;

// What the foreground's moving parts (live overlay and envelope band) can touch: the plot grown by 4 px.
juce::Rectangle<int> movingReach (juce::Rectangle<int> area);
} // namespace halvane::editor::filterresponse
