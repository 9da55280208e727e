/*
 * Connects the plug-in's parameters to the orb painter. The constructor looks up the raw values, a
 * tick loads them into plain structs and lets the vision functions turn them into colours and a
 * phase, and the paint uses just those stored results. Becoming visible or hidden starts or stops
 * the ticks. The parameter tree must outlive the component, since both the reference and the
 * looked-up pointers lead into it.
 */
#include "editor/visuals/VisionCore.h"

#include "editor/ParameterHelpers.h"

#include <limits>

namespace halvane::editor
{
namespace
{
// A missing parameter becomes NaN rather than 0, because 0 is a valid setting; the painter
// recognises NaN and puts its own default in place. Relaxed order is enough, as each value stands
// alone and guards no other data.
float load (const std::atomic<float>* source) noexcept
{
    return source != nullptr ? source->load (std::memory_order_relaxed) : std::numeric_limits<float>::quiet_NaN();
}
} // namespace

VisionCore::VisionCore (const juce::AudioProcessorValueTreeState& parametersToRead, std::function<float()> outputActivity)
    : parameters (parametersToRead), readOutputActivity (std::move (outputActivity))
{
    const auto& tree = parameters;
    const auto find = [&tree] (const char* id) -> const std::atomic<float>* { return tree.getRawParameterValue (id); };

    sources.halvane = find ("halvane");
    sources.drift = find ("drift");
    sources.tone = find ("tone");
    sources.motion = find ("motion");
    sources.depth = find ("depth");
    sources.width = find ("width");
    sources.space = find ("space");
    sources.air = find ("air");
    sources.warmth = find ("warmth");
    sources.performanceMode = find ("performanceMode");
    sources.glowAmount = find ("glowAmount");
    sources.sparkleAmount = find ("sparkleAmount");
    sources.chorus = find ("chorus");
    sources.chorusAmount = find ("chorusAmount");
    sources.ensemble = find ("ensemble");
    sources.ensembleAmount = find ("ensembleAmount");
    sources.dimension = find ("dimension");
    sources.dimensionAmount = find ("dimensionAmount");
    sources.reverb = find ("reverb");
    sources.reverbAmount = find ("reverbAmount");
    sources.filter1Enabled = find ("filter1Enabled");
    sources.filter2Enabled = find ("filter2Enabled");
    sources.filterEnvEnabled = find ("filterEnvEnabled");
    sources.slowDriftAmount = find ("slowDriftAmount");
    sources.filterMotion = find ("filterMotion");

    // The blends are computed here so that getBlends and a paint before the first tick have real
    // colours. A new component is not visible by default, so the timer normally waits for
    // visibilityChanged.
    blends = vision::computeBlends (readColourInputs());
    followVisibility();
}

VisionCore::~VisionCore() = default;

vision::ColourInputs VisionCore::readColourInputs() const noexcept
{
    vision::ColourInputs in;
    in.halvane = load (sources.halvane);
    in.drift = load (sources.drift);
    in.tone = load (sources.tone);
    in.motion = load (sources.motion);
    in.depth = load (sources.depth);
    in.width = load (sources.width);
    in.space = load (sources.space);
    in.air = load (sources.air);
    in.warmth = load (sources.warmth);
    in.performanceMode = load (sources.performanceMode);
    in.glowAmount = load (sources.glowAmount);
    in.sparkleAmount = load (sources.sparkleAmount);
    in.chorus = load (sources.chorus);
    in.chorusAmount = load (sources.chorusAmount);
    in.ensemble = load (sources.ensemble);
    in.ensembleAmount = load (sources.ensembleAmount);
    in.dimension = load (sources.dimension);
    in.dimensionAmount = load (sources.dimensionAmount);
    in.reverb = load (sources.reverb);
    in.reverbAmount = load (sources.reverbAmount);
    return in;
}

vision::PhaseInputs VisionCore::readPhaseInputs() const noexcept
{
    vision::PhaseInputs in;
    // The mode comes from the shared helper as an integer, whereas the colour inputs carry the raw
    // performanceMode value and the painter rounds it.
    in.mode = readPerformanceMode (parameters);
    in.filter1Enabled = load (sources.filter1Enabled);
    in.filter2Enabled = load (sources.filter2Enabled);
    in.filterEnvEnabled = load (sources.filterEnvEnabled);
    in.motion = load (sources.motion);
    in.drift = load (sources.drift);
    in.halvane = load (sources.halvane);
    in.slowDriftAmount = load (sources.slowDriftAmount);
    in.filterMotion = load (sources.filterMotion);
    return in;
}

void VisionCore::timerCallback()
{
    // Zero activity leaves the phase exactly as it was, and equal inputs give equal blends, so the
    // exact comparisons below are reliable. The comparison has to come before the members are
    // overwritten.
    const auto activity = readOutputActivity();
    const auto phase = vision::advancePhase (animationPhase, vision::phaseSpeed (readPhaseInputs()), activity);
    const auto newBlends = vision::computeBlends (readColourInputs());

    // In silence with unchanged settings the picture stands still: no repaint, so an idle window costs
    // next to nothing.
    const auto unchanged =
        phase == animationPhase && newBlends.warm == blends.warm && newBlends.cool == blends.cool && newBlends.core == blends.core;
    animationPhase = phase;
    blends = newBlends;

    if (! unchanged)
        repaint();
}

// Only the main page shows the visual: hidden, its timer would still wake the message thread 30 times a
// second for nothing. Shown again, it takes the colours of the settings as they are now, before its
// first paint.
void VisionCore::followVisibility()
{
    if (! isVisible())
    {
        stopTimer();
    }
    else if (! isTimerRunning())
    {
        // Starting only when stopped keeps a repeated call from restarting the timer's interval.
        // The phase is not reset, so the motion continues from where it was when the orb was
        // hidden.
        blends = vision::computeBlends (readColourInputs());
        startTimerHz (30);
    }
}

void VisionCore::visibilityChanged() { followVisibility(); }

void VisionCore::paint (juce::Graphics& g) { vision::paintOrb (g, (float) getWidth(), (float) getHeight(), blends, animationPhase); }

// Nothing to lay out: the paint derives its geometry from the current size.
void VisionCore::resized() {}
} // namespace halvane::editor
