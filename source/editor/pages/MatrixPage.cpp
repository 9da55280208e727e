#include "editor/pages/MatrixPage.h"

namespace halvane::editor
{
MatrixPage::MatrixPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor)
{
    setOpaque (false);
}

MatrixPage::~MatrixPage() = default;
} // namespace halvane::editor
