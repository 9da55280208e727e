#include "editor/pages/MotionEnvelopePage.h"

namespace halvane::editor
{
MotionEnvelopePage::MotionEnvelopePage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor)
{
    setOpaque (false);
}

MotionEnvelopePage::~MotionEnvelopePage() = default;
} // namespace halvane::editor
