#pragma once

#include <cmath>

namespace halvane
{
enum class StateVariableFilterType
{
    lowpass,
    bandpass,
    highpass
};

// One channel of a topology-preserving state-variable filter (12 dB per octave). Its coefficients are
// computed in double and stored as float, in exactly the order of the JUCE 7 filter the voices used
// before, so every voice renders the same samples; the state sits in the object, so a sample is a few
// inlined multiplies.
class StateVariableFilter
{
public:
    using Type = StateVariableFilterType;

    StateVariableFilter() noexcept { update(); }

    void setType (Type newType) noexcept { filterType = newType; }

    // The cutoff must lie between 0 and half the sample rate.
    void setCutoffFrequency (float newFrequencyHz) noexcept
    {
        cutoffFrequency = newFrequencyHz;
        update();
    }

    // Above zero; 1 / sqrt (2) is the plain 12 dB response, smaller values ring.
    void setResonance (float newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    Type getType() const noexcept { return filterType; }
    float getCutoffFrequency() const noexcept { return cutoffFrequency; }
    float getResonance() const noexcept { return resonance; }

    // Takes the sample rate, clears the state and re-tunes.
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        update();
    }

    void reset() noexcept { s1 = s2 = 0.0f; }

    // The coefficients and state as the sample uses them, for code that runs many filters side by side.
    float coefficientG() const noexcept { return g; }
    float coefficientH() const noexcept { return h; }
    float coefficientR2() const noexcept { return R2; }
    float state1() const noexcept { return s1; }
    float state2() const noexcept { return s2; }

    void setState (float newState1, float newState2) noexcept
    {
        s1 = newState1;
        s2 = newState2;
    }

    float processSample (float input) noexcept
    {
        const auto yHP = h * (input - s1 * (g + R2) - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;

        switch (filterType)
        {
            case Type::bandpass: return yBP;
            case Type::highpass: return yHP;
            case Type::lowpass:
            default: return yLP;
        }
    }

private:
    void update() noexcept
    {
        constexpr double pi = 3.141592653589793238;
        g = static_cast<float> (std::tan (pi * cutoffFrequency / sampleRate));
        R2 = static_cast<float> (1.0 / resonance);
        h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    }

    float g = 0.0f, h = 0.0f, R2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;
    double sampleRate = 44100.0;
    Type filterType = Type::lowpass;
    float cutoffFrequency = 1000.0f, resonance = static_cast<float> (1.0 / std::sqrt (2.0));
};
} // namespace halvane
