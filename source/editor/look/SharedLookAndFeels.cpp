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
} // namespace halvane::editor
