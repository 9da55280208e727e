// Rows of the still-picture table for the window's shell and the Main page: macro orbs, small knobs,
// central visual, preset bar panel, output dial and meter.

#include "editor/support/StillPictures.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
// A knob, both orbs, the output and the mode turned: every kept picture of the page depends on one.
void turnEverything (OpenEditor& open)
{
    auto& e = open.editor();
    e.outputSlider.setValue (0.3, juce::sendNotificationSync);
    e.halvaneOrb.getSlider().setValue (0.8, juce::sendNotificationSync);
    e.driftOrb.getSlider().setValue (0.05, juce::sendNotificationSync);
    e.toneKnob.getSlider().setValue (0.1, juce::sendNotificationSync);
    e.reverbKnob.getSlider().setValue (0.0, juce::sendNotificationSync);
    open.live.setParameter ("performanceMode", 1.0f);
    fireRunningTimers (e);
}

const int added = addStillPageRows ({
    { "Main",
      Editor::pageMain,
      {},
      // Preset bar captions, the meter's texts and the orbs' titles.
      { { 268, 653, 108, 11 },
        { 386, 653, 200, 11 },
        { 846, 635, 70, 14 },
        { 876, 635, 58, 14 },
        { 173, 228, 140, 44 },
        { 867, 228, 140, 44 } },
      turnEverything },
});
} // namespace
