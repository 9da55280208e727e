#include "editor/look/SharedLookAndFeels.h"

namespace halvane::editor
{
// Defined together so the button look is built first and destroyed last.
HalvaneButtonLookAndFeel halvaneButtonLookAndFeel;
HalvaneComboLookAndFeel halvaneComboLookAndFeel;
} // namespace halvane::editor
