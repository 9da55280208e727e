#pragma once

// The Motion Env page: the four motion envelopes, each in a module with an on/off switch after its
// title, a live graph of the voice that carries it most and six knobs. Each tick also dims the
// envelopes that are off or that the performance mode switches off.

#include "editor/pages/EnvelopeModulesPage.h"

namespace halvane::editor
{
class MotionEnvelopePage : public EnvelopeModulesPage
{
public:
    static constexpr float dimmedAlpha = 0.48f;

    explicit MotionEnvelopePage (HalvaneStrellAudioProcessor& processor);
    ~MotionEnvelopePage() override;

    void resized() override;
    void drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                     juce::Colour accent) const override;

    // Index 0..3 is motion envelope 1..4.
    juce::TextButton& getEnableToggle (int envelope) noexcept { return enableToggles[(size_t) envelope]; }
    int getNumButtonAttachments() const noexcept { return (int) buttonAttachments.size(); }

    // Title width in the header font, as the layout and the panel measure it.
    static float measureTitle (const juce::String& title);

private:
    void updateModuleStates() override;

    std::array<juce::TextButton, numModules> enableToggles;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MotionEnvelopePage)
};
} // namespace halvane::editor
