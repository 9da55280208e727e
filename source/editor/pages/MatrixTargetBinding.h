#pragma once

// The matrix target selector lists the 188 targets grouped by family rather than in index order, so it
// cannot use the framework's combo-box attachment (which maps item position to choice index). Each item
// carries its target index + 1 as id, and this binding maps between ids and the parameter.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace halvane::editor::matrixtargets
{
constexpr int numTargets = 188;

// Entry p is the target index listed at position p: off and the macro-like targets, oscillator 1,
// oscillator 2 and the voice layers, the amplitude envelope, gesture, body and spectral envelopes each
// led by its amount, both filters and the filter envelope, aura, glow, sparkle, air and internal
// motion, the LFO and random sources, the effect amounts and settings, the motion envelopes.
const std::array<int, numTargets>& displayOrder() noexcept;

// The list position of a target index, or -1 for none.
int listPositionOf (int targetIndex) noexcept;

// Clears the box and fills it with the names in display order, ids target index + 1.
void fillTargetBox (juce::ComboBox& box, const juce::StringArray& targetNames);

// Binds a target selector to a matrix Target parameter by item id: a parameter change selects the item
// whose id is index + 1 without writing back; a user's pick writes id - 1 as one complete gesture.
class TargetBoxAttachment final : private juce::ComboBox::Listener
{
public:
    TargetBoxAttachment (juce::RangedAudioParameter& parameter, juce::ComboBox& box);
    ~TargetBoxAttachment() override;

private:
    void showParameterValue (float targetIndex);
    void comboBoxChanged (juce::ComboBox*) override;

    juce::ComboBox& comboBox;
    juce::ParameterAttachment attachment;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE (TargetBoxAttachment)
};
} // namespace halvane::editor::matrixtargets
