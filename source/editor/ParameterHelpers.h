#pragma once

// Binding editor controls to parameters, and reading the performance mode. A control whose parameter
// id the tree lacks simply stays unbound: no attachment, no assertion, no message.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <type_traits>

namespace halvane::editor
{
// Ids whose double-click returns to the middle: every "matrix...Amount" and the listed bipolar ids.
bool isZeroCentredDoubleClickParameter (const juce::String& parameterId);

// The value a double-click returns a bound slider to: 0.34 for the filter envelope amounts, 0.5 for
// zero-centred ids, the parameter's default for `output` (a reset must never mute the plug-in), else 0.
// Nothing when the tree has no such id.
std::optional<double> doubleClickResetValue (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId);

// With the reset off, neither a double-click nor a modifier-click changes the slider. With it on, only
// a double-click resets, to doubleClickResetValue. A missing id leaves the slider as it was.
void configureDoubleClickResetIfSlider (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, juce::Slider& slider,
                                        bool enableDoubleClickReset);

// The performance mode 0..3 read afresh from the tree: performanceMode rounded (ties to even) and
// clamped; without a finite mode, 2 when the legacy cpuSaver switch is on, else 1.
int readPerformanceMode (const juce::AudioProcessorValueTreeState& tree);

// readPerformanceMode with the two parameters found once, for a timer that reads the mode on every tick:
// the tree's search by id costs far more than the read. The tree must outlive it.
class PerformanceModeReader
{
public:
    explicit PerformanceModeReader (const juce::AudioProcessorValueTreeState& tree);

    int read() const noexcept;

private:
    const std::atomic<float>* mode;
    const std::atomic<float>* cpuSaver;
};

// The parameter's current raw value, or nothing when the tree lacks the id or the value is not finite.
std::optional<float> readRawValue (const juce::AudioProcessorValueTreeState& tree, juce::StringRef parameterId);

// The attachment for the id, or an empty pointer when the id is missing. Sliders then get the double-click
// rule. The control takes the parameter's range at once and its value at once on the message thread, or
// with the next message when built on another thread (as JUCE's Linux VST3 wrapper may build the editor):
// so no control may notify a value of its own before that, or the attachment writes it into the parameter.
template <typename AttachmentType, typename ComponentType>
std::unique_ptr<AttachmentType> makeAttachmentIfParameterExists (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                                                 ComponentType& component, bool enableDoubleClickReset)
{
    if (tree.getParameter (parameterId) == nullptr)
        return {};

    auto attachment = std::make_unique<AttachmentType> (tree, parameterId, component);

    if constexpr (std::is_base_of_v<juce::Slider, ComponentType>)
        configureDoubleClickResetIfSlider (tree, parameterId, component, enableDoubleClickReset);

    return attachment;
}

// As makeAttachmentIfParameterExists, appending the attachment to the owner's vector. For buttons and
// combo boxes the flag has no effect.
template <typename AttachmentType, typename VectorType, typename ComponentType>
void addAttachmentIfParameterExists (VectorType& attachments, juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                     ComponentType& component, bool enableDoubleClickReset = true)
{
    if (tree.getParameter (parameterId) == nullptr)
        return;

    attachments.push_back (std::make_unique<AttachmentType> (tree, parameterId, component));

    if constexpr (std::is_base_of_v<juce::Slider, ComponentType>)
        configureDoubleClickResetIfSlider (tree, parameterId, component, enableDoubleClickReset);
}
} // namespace halvane::editor
