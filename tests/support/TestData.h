#pragma once

// The reference tables under tests/data.

#include <juce_core/juce_core.h>

namespace halvane::test
{
juce::File testDataFile (const juce::String& name);
} // namespace halvane::test
