#include "editor/pages/LfoPage.h"

namespace halvane::editor
{
LfoPage::LfoPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor)
{
    setOpaque (false);
}

LfoPage::~LfoPage() = default;
} // namespace halvane::editor
