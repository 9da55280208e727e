#include "editor/pages/EnvelopePage.h"

namespace halvane::editor
{
EnvelopePage::EnvelopePage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor)
{
    setOpaque (false);
}

EnvelopePage::~EnvelopePage() = default;
} // namespace halvane::editor
