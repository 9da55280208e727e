#include "editor/pages/FxPage.h"

#include "editor/ParameterHelpers.h"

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
    appliedPerformanceMode = readPerformanceMode (processorRef.getParameterTree());
}
} // namespace halvane::editor
