/*
 * Copies the processor's telemetry snapshots field by field into the plain frame structs that the
 * pages draw from. Both readers take a snapshot, start from a default frame and return it by
 * value, so a caller holds no reference into the processor.
 */
#include "editor/pages/LiveTelemetry.h"

#include "processor/PluginProcessor.h"

#include <algorithm>

namespace halvane::editor
{
VoiceTelemetryFrame readVoiceTelemetry (const HalvaneStrellAudioProcessor& processor)
{
    // The getter copies under the callback lock; everything below works on the copy.
    const auto snapshot = processor.getEnvelopeTelemetrySnapshot();

    VoiceTelemetryFrame frame;
    // The smaller size bounds both arrays: surplus snapshot voices are dropped, and frame entries
    // past count keep their defaults, inactive with note -1.
    const auto count = std::min ((int) std::size (snapshot.voices), VoiceTelemetryFrame::numEntries);

    for (int k = 0; k < count; ++k)
    {
        const auto& in = snapshot.voices[k];
        auto& out = frame.voices[(size_t) k];

        out.active = in.active;
        out.note = in.note;
        out.velocity = in.velocity;
        // These separate fields must be listed in the envelope order that indexes stage and
        // progress below.
        out.level = { in.ampLevel, in.gestureLevel, in.bodyLevel, in.spectralLevel, in.filterEnvLevel };

        for (size_t e = 0; e < 5; ++e)
        {
            out.stage[e] = in.stage[e];
            out.progress[e] = in.progress[e];
        }

        out.filterCutoff = { in.filter1Cutoff, in.filter2Cutoff };
        out.filterResonance = { in.filter1Resonance, in.filter2Resonance };
    }

    return frame;
}

MotionTelemetryFrame readMotionTelemetry (const HalvaneStrellAudioProcessor& processor)
{
    const auto snapshot = processor.getMotionEnvelopeSnapshot();

    MotionTelemetryFrame frame;

    for (size_t j = 0; j < 4; ++j)
    {
        frame.level[j] = snapshot.level[j];
        frame.stage[j] = snapshot.stage[j];
        frame.progress[j] = snapshot.progress[j];
    }

    return frame;
}
} // namespace halvane::editor
