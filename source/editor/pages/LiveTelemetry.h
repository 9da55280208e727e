#pragma once

// The pages' own small copies of the voice and motion-envelope telemetry. A page takes one frame per
// timer tick (the processor's getter holds its callback lock only while it copies) and every display of
// the page draws from that frame, so a paint never touches the processor's lock.

#include <array>

class HalvaneStrellAudioProcessor;

namespace halvane::editor
{
// Envelope index of `stage`, `progress` and `level`: 0 amplitude, 1 gesture, 2 body, 3 spectral, 4 filter.
// Stages: 0 not running, 1 attack, 2 decay, 3 sustain, 4 release.
struct VoiceTelemetry
{
    bool active = false;
    int note = -1;
    float velocity = 0.0f;
    std::array<float, 5> level {};
    std::array<int, 5> stage {};
    std::array<float, 5> progress {};
    std::array<float, 2> filterCutoff {};    // Hz, filter 1 and 2
    std::array<float, 2> filterResonance {}; // 0.01..2.35
};

// The sounding voices first, in voice order; the entries after them are inactive.
struct VoiceTelemetryFrame
{
    static constexpr int numEntries = 32;
    std::array<VoiceTelemetry, numEntries> voices {};
};

// Index = motion envelope - 1; stage 0 means no voice carries the envelope.
struct MotionTelemetryFrame
{
    std::array<float, 4> level {};
    std::array<int, 4> stage {};
    std::array<float, 4> progress {};
};

VoiceTelemetryFrame readVoiceTelemetry (const HalvaneStrellAudioProcessor& processor);
MotionTelemetryFrame readMotionTelemetry (const HalvaneStrellAudioProcessor& processor);
} // namespace halvane::editor
