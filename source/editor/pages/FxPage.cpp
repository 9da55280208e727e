#include "editor/pages/FxPage.h"

namespace halvane::editor
{
FxPage::FxPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor)
{
    setOpaque (false);
}

FxPage::~FxPage() = default;

void FxPage::updatePerformanceModeRestrictions()
{
}
} // namespace halvane::editor
