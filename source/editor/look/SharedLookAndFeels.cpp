/*
 * Hands out the shared look objects, each a function-local static built by the first call that
 * reaches it, and dresses header toggles with the button look. Statics of this kind are destroyed
 * in the reverse order of their construction, which the combo accessor relies on.
 */
#include "editor/look/SharedLookAndFeels.h"

namespace halvane::editor
{
HalvaneButtonLookAndFeel& halvaneButtonLookAndFeel()
{
    static HalvaneButtonLookAndFeel instance;
    return instance;
}

HalvaneComboLookAndFeel& halvaneComboLookAndFeel()
{
    // The button look is always built first, so it is destroyed last.
    halvaneButtonLookAndFeel();

    static HalvaneComboLookAndFeel instance;
    return instance;
}

void configureHeaderToggle (juce::TextButton& button, const juce::String& text, float textAlpha)
{
    button.setButtonText (text);
    button.setComponentID ("filter-header-toggle");
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.20f));
    button.setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (textAlpha));
    button.setLookAndFeel (&halvaneButtonLookAndFeel());
}
} // namespace halvane::editor
