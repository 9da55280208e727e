#pragma once

// The 282 host parameters, one table row each, and the matrix's source and target name lists.

#include <juce_audio_processors/juce_audio_processors.h>

namespace halvane
{
constexpr int numParameters = 282;

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

// Sets a parameter on the user's behalf and tells the host exactly the value it then holds. A parameter
// snaps what it is given to its step; told the unsnapped value, a host would show and store a value the
// parameter never had.
void setParameterNotifyingHost (juce::RangedAudioParameter& parameter, float normalised);

// Stored in presets and host states by index: never reorder.
juce::StringArray getMatrixSourceNames();
juce::StringArray getMatrixTargetNames();
// The name of an index, the nearer end's for an index out of range.
juce::String getMatrixSourceName (int index);
juce::String getMatrixTargetName (int index);
} // namespace halvane
