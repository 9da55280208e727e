#include "editor/pages/PresetsPage.h"

namespace halvane::editor
{
PresetsPage::PresetsPage (HalvaneStrellAudioProcessorEditor& editor, HalvaneStrellAudioProcessor& processor)
    : editorRef (editor), processorRef (processor)
{
    setOpaque (false);
    syncFromProcessor();
}

PresetsPage::~PresetsPage() = default;

void PresetsPage::syncFromProcessor()
{
}
} // namespace halvane::editor
