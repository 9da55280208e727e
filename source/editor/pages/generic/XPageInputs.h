#pragma once

// What the generic pages' painter reads, gathered once per paint: parameter values (normalised, with a
// fallback for a missing id or a non-finite value), the output activity, the editor's animation clock and
// the LFO read-outs that the PWM chips show. The drawing code sees only this, never the processor, so it
// takes no lock; the one telemetry copy is made by whoever fills `lfo`.
//
// A picture is a function of what it read here and nothing else. With a trace attached, every read is
// written down, so a tick can tell whether drawing the picture again would give other pixels.

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace halvane::editor::xpage
{
// LFO 1 and LFO 2 as the processor's LFO snapshot gives them.
struct LfoReading
{
    float output[2] {};         // -1..1
    float effectiveDepth[2] {}; // 0..1
    bool active[2] {};

    bool operator== (const LfoReading& other) const noexcept
    {
        for (int i = 0; i < 2; ++i)
            if (output[i] != other.output[i] || effectiveDepth[i] != other.effectiveDepth[i] || active[i] != other.active[i])
                return false;

        return true;
    }
};

struct PaintInputs;

// Everything one picture read while it was drawn.
class InputTrace
{
public:
    void clear() noexcept;

    void noteParameter (const char* parameterId, float fallback, float value);
    void noteActivity (float value) noexcept;
    void noteClock (float value) noexcept;
    void noteLfo (const LfoReading& value) noexcept;

    // Whether every read gives the same value from these inputs, so the picture would not change.
    bool sameFor (const PaintInputs& now) const;

    // Every value the same reads give from these inputs, folded into one number: a picture drawn from
    // them is the same while it is.
    std::uint64_t keyFor (const PaintInputs& now) const;

    bool operator== (const InputTrace& other) const;
    bool operator!= (const InputTrace& other) const { return ! operator== (other); }

private:
    struct Read
    {
        const char* id;
        float fallback;
        float value;
    };

    std::vector<Read> parameters;
    bool readActivity = false, readClock = false, readLfo = false;
    float activity = 0.0f, clock = 0.0f;
    LfoReading lfo;
};

struct PaintInputs
{
    std::function<float (const char* parameterId, float fallback)> parameter;
    float activity = 0.0f; // output activity 0..1
    float phase = 0.0f;    // the editor's activityPhase
    LfoReading lfo;

    // Where the reads are written down, if anywhere.
    InputTrace* trace = nullptr;

    // The parameter's normalised value, or the fallback.
    float value (const char* parameterId, float fallback) const
    {
        const auto v = parameter != nullptr ? parameter (parameterId, fallback) : fallback;

        if (trace != nullptr)
            trace->noteParameter (parameterId, fallback, v);

        return v;
    }

    // As value, clamped to 0..1.
    float unit (const char* parameterId, float fallback) const { return juce::jlimit (0.0f, 1.0f, value (parameterId, fallback)); }

    bool isOn (const char* parameterId, float fallback = 0.0f) const { return value (parameterId, fallback) >= 0.5f; }

    float clampedActivity() const noexcept
    {
        if (trace != nullptr)
            trace->noteActivity (activity);

        return juce::jlimit (0.0f, 1.0f, activity);
    }

    // The animation clock.
    float clock() const noexcept
    {
        if (trace != nullptr)
            trace->noteClock (phase);

        return phase;
    }

    const LfoReading& lfoReading() const noexcept
    {
        if (trace != nullptr)
            trace->noteLfo (lfo);

        return lfo;
    }

    // The performance mode as the pages read it: round (3 x normalised value), fallback Optimal; not
    // clamped, so callers decide how they treat values outside 0..3.
    int performanceMode() const { return (int) std::lround (value ("performanceMode", 1.0f / 3.0f) * 3.0f); }
};
} // namespace halvane::editor::xpage
