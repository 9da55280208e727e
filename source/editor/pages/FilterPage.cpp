#include "editor/pages/FilterPage.h"

namespace halvane::editor
{
FilterPage::FilterPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor)
{
    setOpaque (false);
}

FilterPage::~FilterPage() = default;
} // namespace halvane::editor
