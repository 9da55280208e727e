/*
 * Maps parameter ids to slider reset values and reads stored parameter values, giving absent ids
 * and non-finite values a defined result. Setting up a slider's reset runs from
 * configureDoubleClickResetIfSlider through doubleClickResetValue to the zero-centred test. Both
 * ways of reading the performance mode end in performanceModeOf, so a single read and a polled one
 * follow the same rule.
 */
#include "editor/ParameterHelpers.h"

#include "editor/controls/ValueStyles.h"

#include <cmath>

namespace halvane::editor
{
bool isZeroCentredDoubleClickParameter (const juce::String& parameterId)
{
    if (parameterId.startsWith ("matrix") && parameterId.endsWith ("Amount"))
        return true;

    static const juce::StringArray centreZeroIds {
        "osc1Coarse",       "osc1Fine",        "osc1Shape",          "osc2Coarse",   "osc2Fine",          "osc2Shape",
        "shimmerTune",      "harmonicTilt",    "filterFormantShift", "lfo1Bend",     "lfo1Bias",          "lfo2Bend",
        "lfo2Bias",         "lfo3Bend",        "lfo3Bias",           "rnd1Bias",     "rnd2Bias",          "envAmpCurve",
        "envGestureAmount", "envGestureCurve", "envBodyAmount",      "envBodyCurve", "envSpectralAmount", "envSpectralCurve",
        "filterEnvCurve",   "modEnv1Curve",    "modEnv2Curve",       "modEnv3Curve", "modEnv4Curve"
    };

    // The match is case-sensitive, like the matrix test above, so a new id must be entered exactly
    // as the tree spells it.
    return centreZeroIds.contains (parameterId, false);
}

std::optional<double> doubleClickResetValue (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
{
    auto* parameter = tree.getParameter (parameterId);

    if (parameter == nullptr)
        return std::nullopt;

    if (parameterId == "filter1EnvAmount" || parameterId == "filter2EnvAmount")
        return 0.34;

    if (isZeroCentredDoubleClickParameter (parameterId))
        return 0.5;

    // The default is stored normalised while a slider works in the parameter's own units, so it is
    // converted; the constants in the other branches go to the slider as they are.
    if (parameterId == "output")
        return (double) parameter->convertFrom0to1 (parameter->getDefaultValue());

    return 0.0;
}

void configureDoubleClickResetIfSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Slider& slider,
                                        bool enableDoubleClickReset)
{
    if (! enableDoubleClickReset)
    {
        // The empty modifiers replace JUCE's default, under which an Alt-click would reset too.
        slider.setDoubleClickReturnValue (false, 0.0, {});
        return;
    }

    if (const auto value = doubleClickResetValue (tree, parameterId))
        slider.setDoubleClickReturnValue (true, *value, {});
}

std::optional<float> readRawValue (const juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterId)
{
    if (const auto* raw = tree.getRawParameterValue (parameterId))
    {
        // Relaxed order is enough: only this one value is used, and no other data is read on the
        // strength of it.
        const auto value = raw->load (std::memory_order_relaxed);

        if (std::isfinite (value))
            return value;
    }

    return std::nullopt;
}

namespace
{
// The mode from its parameter, else from the legacy switch, looked for only when the mode gives none.
template <typename FindSaver>
int performanceModeOf (const std::atomic<float>* mode, FindSaver&& findSaver)
{
    if (mode != nullptr)
    {
        const auto value = mode->load();

        // Rounded, then clamped, then cast: 1.5 and 2.5 both give 2, and 7 gives 3. NaN or
        // infinity has no integer form, so it falls through to the legacy switch.
        if (std::isfinite (value))
            return (int) juce::jlimit (0.0, 3.0, roundHalfToEven ((double) value));
    }

    const std::atomic<float>* saver = findSaver();

    if (saver == nullptr)
        return 1;

    const auto value = saver->load();
    return std::isfinite (value) && value >= 0.5f ? 2 : 1;
}
} // namespace

int readPerformanceMode (const juce::AudioProcessorValueTreeState& tree)
{
    return performanceModeOf (tree.getRawParameterValue ("performanceMode"), [&tree] { return tree.getRawParameterValue ("cpuSaver"); });
}

PerformanceModeReader::PerformanceModeReader (const juce::AudioProcessorValueTreeState& tree)
    : mode (tree.getRawParameterValue ("performanceMode")), cpuSaver (tree.getRawParameterValue ("cpuSaver"))
{}

int PerformanceModeReader::read() const noexcept
{
    return performanceModeOf (mode, [this] { return cpuSaver; });
}
} // namespace halvane::editor
