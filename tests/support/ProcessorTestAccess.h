#pragma once

// Reaches into the processor for tests, through the one type it befriends. The helpers it owns have their
// own faces; this only hands out what a test cannot reach through the processor's public calls: the edited
// preset, the helpers themselves, the resolved parameter sources, the per-block sync and the sample rate
// in use.

#include "processor/PluginProcessor.h"

struct HalvaneProcessorTestAccess
{
    using P = HalvaneStrellAudioProcessor;

    // The edited preset: the parameters and the preset calls change it; a test that wants a record in place
    // without the parameters' round trip sets it here.
    static P::PresetData& currentPad (P& p) { return p.currentPad; }

    static halvane::SynthEngine& engine (P& p) { return p.engine; }
    static halvane::PresetLibrary& library (P& p) { return p.library; }
    static halvane::OutputStage& outputStage (P& p) { return p.outputStage; }

    static const P::LiveParameterSources& liveParameterSources (const P& p) { return p.liveParameterSources; }
    static void syncCurrentPadFromLiveParameters (P& p) { p.syncCurrentPadFromLiveParameters(); }
    static double sampleRate (const P& p) { return p.sampleRate; }
};
