#pragma once

// The one button look and the one popup look of the whole process. They live from module load to
// module unload, outliving every editor; components hold only JUCE's weak reference to them, and
// owners reset their controls' look-and-feel to none before the controls die.

#include "editor/look/ButtonLookAndFeel.h"
#include "editor/look/ComboLookAndFeel.h"

namespace halvane::editor
{
extern HalvaneButtonLookAndFeel halvaneButtonLookAndFeel;
extern HalvaneComboLookAndFeel halvaneComboLookAndFeel;
} // namespace halvane::editor
