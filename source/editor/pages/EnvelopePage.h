#pragma once

// The Env page: the amplitude, gesture, body and spectral envelopes, each in a module with its live
// graph and six knobs.

#include "editor/pages/EnvelopeModulesPage.h"

namespace halvane::editor
{
class EnvelopePage : public EnvelopeModulesPage
{
public:
    explicit EnvelopePage (HalvaneStrellAudioProcessor& processor);

    void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                     juce::Colour accent) const override;

    // Module order: MASTER AMP, GESTURE EXCITATION, ENSEMBLE BODY, SPECTRAL SHAPE.
    static juce::String getKnobParameterId (int index);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopePage)
};
} // namespace halvane::editor
