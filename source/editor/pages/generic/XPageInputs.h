#pragma once

// What the generic pages' painter reads, gathered once per paint: parameter values (normalised, with a
// fallback for a missing id or a non-finite value), the output activity, the editor's animation clock and
// the LFO read-outs that the PWM chips show. The drawing code sees only this, never the processor, so it
// takes no lock; the one telemetry copy is made by whoever fills `lfo`.

#include <juce_core/juce_core.h>

#include <cmath>
#include <functional>

namespace halvane::editor::xpage
{
// LFO 1 and LFO 2 as the processor's LFO snapshot gives them.
struct LfoReading
{
    float output[2] {};         // -1..1
    float effectiveDepth[2] {}; // 0..1
    bool active[2] {};
};

struct PaintInputs
{
    std::function<float (const char* parameterId, float fallback)> parameter;
    float activity = 0.0f; // output activity 0..1
    float phase = 0.0f;    // the editor's activityPhase
    LfoReading lfo;

    // The parameter's normalised value, or the fallback.
    float value (const char* parameterId, float fallback) const
    {
        return parameter != nullptr ? parameter (parameterId, fallback) : fallback;
    }

    // As value, clamped to 0..1.
    float unit (const char* parameterId, float fallback) const { return juce::jlimit (0.0f, 1.0f, value (parameterId, fallback)); }

    bool isOn (const char* parameterId, float fallback = 0.0f) const { return value (parameterId, fallback) >= 0.5f; }

    float clampedActivity() const noexcept { return juce::jlimit (0.0f, 1.0f, activity); }

    // The performance mode as the pages read it: round (3 x normalised value), fallback Optimal; not
    // clamped, so callers decide how they treat values outside 0..3.
    int performanceMode() const { return (int) std::lround (value ("performanceMode", 1.0f / 3.0f) * 3.0f); }
};
} // namespace halvane::editor::xpage
