/*
 * Refreshes the editor on a timer by pulling state from the processor and pushing it into the
 * widgets. A tick first advances the animation phase, then brings the preset controls into line if
 * the name or category differs from the cached pair, then updates the performance controls. Last
 * come the modulation rings, for the shown page only. The two free functions hold the arithmetic,
 * and the callback supplies them with processor and orb values.
 */
#include "editor/PluginEditor.h"

#include "editor/pages/KnobTable.h"
#include "editor/shell/EditorTimerMaths.h"

#include <cmath>

namespace halvane::editor::editortimer
{
float advanceActivityPhase (float phase, float activity) noexcept
{
    float step = 0.0f;

    // Both comparisons are false for NaN, so step stays 0 and a bad reading cannot lodge in the
    // accumulated phase.
    if (activity > 1.0f)
        step = 1.0f / 30.0f;
    else if (activity >= 0.0f)
        step = activity / 30.0f;

    phase += step;

    // 4096 is 16 x 256, so a phase of 4096.02 drops to about 0.02 without a visible jump for
    // anything periodic in 256. Keeping the value small also keeps float precision, as steps of at
    // most 1/30 would round more coarsely in a growing phase.
    if (phase > 4096.0f)
        phase = std::fmod (phase, 256.0f);

    return phase;
}

float macroPart (MacroShare share, float halvaneValue, float driftValue) noexcept
{
    const auto a = juce::jlimit (0.0f, 1.0f, halvaneValue) * 0.12f;
    const auto d = juce::jlimit (0.0f, 1.0f, driftValue) * 0.14f;
    // With both orbs at 1, depth's shares of 0.36 and 0.34 give 0.0432 + 0.0476 = 0.0908.
    return share.halvane * a + share.drift * d;
}
} // namespace halvane::editor::editortimer

// The editor follows the processor by polling: the animation phase, preset changes made elsewhere (the
// Presets page, a host restoring its state), the performance mode and the knobs' modulation rings.
void HalvaneStrellAudioProcessorEditor::timerCallback()
{
    namespace timer = halvane::editor::editortimer;

    activityPhase = timer::advanceActivityPhase (activityPhase, audioProcessor.getGuiOutputActivity());

    const auto name = audioProcessor.getCurrentPresetName();
    const auto category = audioProcessor.getCurrentPresetCategory();

    if (name != cachedPresetName || category != cachedPresetCategory)
    {
        // A category outside the factory list is shown as "All Presets". The text is set without
        // notification, so following the processor does not look like a choice made by the user.
        const auto listed = audioProcessor.getFactoryCategories().contains (category);
        categoryBox.setText (listed ? category : juce::String ("All Presets"), juce::dontSendNotification);
        refreshPresetControls();
        syncPresetsPage();
        syncPresetTrackingFromProcessor();
    }

    updatePerformanceSegmentButtons();
    updatePerformanceRestrictedGui();

    if (currentPage >= pageEngine && currentPage <= pageDrift)
    {
        bool anySlot = false;

        for (const auto& slot : xParameterKnobSlots)
        {
            if (slot.page != currentPage || slot.knob == nullptr)
                continue;

            halvane::editor::updateModulationRing (*slot.knob, slot.parameterId, audioProcessor);
            anySlot = true;
        }

        // The pictures behind these pages animate from activityPhase: redraw them on every tick.
        if (anySlot)
            repaintXPageLiveAreas();
    }
    else if (currentPage == pageMain)
    {
        const auto halvaneValue = (float) halvaneOrb.getSlider().getValue();
        const auto driftValue = (float) driftOrb.getSlider().getValue();

        // Shares its index with macroShares. Entries 0 and 1 are the orbs and i - 2 selects the
        // small knob, so entry 4, "depth", drives knobs[2]. The static_assert below catches a
        // differing count but not a differing order.
        static const char* const ids[] = { "halvane", "drift",  "tone",  "motion",  "depth",   "width",         "space",       "air",
                                           "warmth",  "attack", "decay", "sustain", "release", "sparkleAmount", "reverbAmount" };
        // Their matrix targets, found by name once.
        static const auto targets = []
        {
            std::array<int, std::size (ids)> found {};

            for (size_t i = 0; i < found.size(); ++i)
                found[i] = HalvaneStrellAudioProcessor::getModulationTargetForParameter (ids[i]);

            return found;
        }();
        static_assert (std::size (ids) == timer::macroShares.size());
        const auto knobs = smallKnobs();

        for (size_t i = 0; i < timer::macroShares.size(); ++i)
        {
            // The orbs' own shares are zero, so their rings show just the amount reported for
            // their matrix target.
            const auto amount = timer::macroPart (timer::macroShares[i], halvaneValue, driftValue)
                                + audioProcessor.getModulationLedAmountForTarget (targets[i]);

            if (i == 0)
                halvaneOrb.setModulationAmount (amount);
            else if (i == 1)
                driftOrb.setModulationAmount (amount);
            else
                knobs[i - 2]->setModulationAmount (amount);
        }

        // The meter is painted with the backdrop; nothing else would redraw it as the level moves.
        repaintMeterIfMoved();
    }
}
