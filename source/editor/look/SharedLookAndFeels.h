#pragma once

// The one button look and the one popup look of the whole process, shared by every editor and page.
// Each is built on first use and lives until the module is unloaded, outliving every editor; components
// hold only JUCE's weak reference to them, and owners reset their controls' look-and-feel to none before
// the controls die. (Built on first use rather than as plain static objects: JUCE 7's own colour
// constants may not be initialised yet while the module's static objects are built.)

#include "editor/look/ButtonLookAndFeel.h"
#include "editor/look/ComboLookAndFeel.h"

namespace halvane::editor
{
HalvaneButtonLookAndFeel& halvaneButtonLookAndFeel();
HalvaneComboLookAndFeel& halvaneComboLookAndFeel();

// An on/off switch in a module header: toggles on click, drawn by the shared button look.
void configureHeaderToggle (juce::TextButton& button, const juce::String& text, float textAlpha);
} // namespace halvane::editor
