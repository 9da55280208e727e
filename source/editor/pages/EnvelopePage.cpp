#include "editor/pages/EnvelopePage.h"

#include "editor/ParameterHelpers.h"
#include "editor/pages/EnvelopeModuleLayout.h"
#include "editor/pages/KnobTable.h"
#include "editor/pages/LiveTelemetry.h"
#include "editor/pages/ModulePanel.h"
#include "processor/PluginProcessor.h"

#include <utility>

namespace halvane::editor
{
namespace
{
struct ModuleInfo
{
    const char* title;
    const char* subtitle;
    juce::uint8 r, g, b;
    envgraph::Source source;
    const char* ids[4];

    juce::Colour accent() const { return { r, g, b }; }
};

const ModuleInfo modules[EnvelopePage::numModules] = {
    { "MASTER AMP",
      "final voice level, curve and velocity response",
      220,
      226,
      240,
      envgraph::Source::amp,
      { "attack", "decay", "sustain", "release" } },
    { "GESTURE EXCITATION",
      "bow energy, transient texture and articulation",
      164,
      82,
      104,
      envgraph::Source::gesture,
      { "envGestureAttack", "envGestureDecay", "envGestureSustain", "envGestureRelease" } },
    { "ENSEMBLE BODY",
      "foundation, resonance, cavity and section body",
      174,
      190,
      220,
      envgraph::Source::body,
      { "envBodyAttack", "envBodyDecay", "envBodySustain", "envBodyRelease" } },
    { "SPECTRAL SHAPE",
      "brightness, air, materials and upper partials",
      202,
      212,
      234,
      envgraph::Source::spectral,
      { "envSpectralAttack", "envSpectralDecay", "envSpectralSustain", "envSpectralRelease" } },
};

const std::array<KnobSpec, EnvelopePage::numKnobs> knobTable { {
    { "Attack", "attack", ValueStyle::attackTime, 0xe0e4f0 },
    { "Decay", "decay", ValueStyle::decayTime, 0xbcc6de },
    { "Sustain", "sustain", ValueStyle::sustainPercent, 0xacbcdc },
    { "Release", "release", ValueStyle::releaseTime, 0xd8deec },
    { "Curve", "envAmpCurve", ValueStyle::bipolarPercent, 0x90445c },
    { "Velocity", "envAmpVelocity", ValueStyle::percent, 0xa45268 },
    { "Attack", "envGestureAttack", ValueStyle::attackTime, 0xe0e4f0 },
    { "Decay", "envGestureDecay", ValueStyle::decayTime, 0xbcc6de },
    { "Sustain", "envGestureSustain", ValueStyle::sustainPercent, 0xacbcdc },
    { "Release", "envGestureRelease", ValueStyle::releaseTime, 0xd8deec },
    { "Amount", "envGestureAmount", ValueStyle::signedAmountPercent, 0x90445c },
    { "Velocity", "envGestureVelocity", ValueStyle::percent, 0xa45268 },
    { "Attack", "envBodyAttack", ValueStyle::attackTime, 0xe0e4f0 },
    { "Decay", "envBodyDecay", ValueStyle::decayTime, 0xbcc6de },
    { "Sustain", "envBodySustain", ValueStyle::sustainPercent, 0xacbcdc },
    { "Release", "envBodyRelease", ValueStyle::releaseTime, 0xd8deec },
    { "Amount", "envBodyAmount", ValueStyle::signedAmountPercent, 0x52688c },
    { "Velocity", "envBodyVelocity", ValueStyle::percent, 0x9cb0d2 },
    { "Attack", "envSpectralAttack", ValueStyle::attackTime, 0xe0e4f0 },
    { "Decay", "envSpectralDecay", ValueStyle::decayTime, 0xbcc6de },
    { "Sustain", "envSpectralSustain", ValueStyle::sustainPercent, 0xacbcdc },
    { "Release", "envSpectralRelease", ValueStyle::releaseTime, 0xd8deec },
    { "Amount", "envSpectralAmount", ValueStyle::signedAmountPercent, 0x90445c },
    { "Velocity", "envSpectralVelocity", ValueStyle::percent, 0xcad4ea },
} };

EnvelopeGraph makeGraph (HalvaneStrellAudioProcessor& processor, int module)
{
    const auto& m = modules[module];
    return EnvelopeGraph (processor, m.title, m.accent(), m.source, m.ids[0], m.ids[1], m.ids[2], m.ids[3]);
}
} // namespace

EnvelopePage::EnvelopePage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor), masterAmpGraph (makeGraph (processor, 0)), gestureGraph (makeGraph (processor, 1)),
      bodyGraph (makeGraph (processor, 2)),
      spectralGraph (makeGraph (processor, 3)), graphs { &masterAmpGraph, &gestureGraph, &bodyGraph, &spectralGraph },
      knobs (makeKnobs (knobTable))
{
    setOpaque (false);

    for (auto* graph : graphs)
        addAndMakeVisible (*graph);

    for (auto& knob : knobs)
    {
        knob.setCompactLayout (true);
        addAndMakeVisible (knob);
    }

    auto& tree = processorRef.getParameterTree();

    for (int i = 0; i < numKnobs; ++i)
    {
        auto& slider = knobs[(size_t) i].getSlider();
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (sliderAttachments, tree,
                                                                                              knobTable[(size_t) i].parameterId, slider);
        gestureGuard.watch (slider, tree.getParameter (knobTable[(size_t) i].parameterId));
    }

    startTimerHz (24);
}

EnvelopePage::~EnvelopePage()
{
    stopTimer();

    // A knob dragged while the window closes still ends its host gesture.
    gestureGuard.endOpenGesturesAndDetach();
    sliderAttachments.clear();
}

juce::String EnvelopePage::getKnobParameterId (int index)
{
    return juce::isPositiveAndBelow (index, numKnobs) ? juce::String (knobTable[(size_t) index].parameterId) : juce::String();
}

//==============================================================================
void EnvelopePage::resized()
{
    const auto layout = envlayout::layoutModules (getLocalBounds());

    for (size_t m = 0; m < layout.size(); ++m)
    {
        moduleAreas[m] = layout[m].area;
        graphs[m]->setBounds (layout[m].graph);

        for (size_t k = 0; k < 6; ++k)
            knobs[m * 6 + k].setBounds (layout[m].knobs[k]);
    }
}

void EnvelopePage::timerCallback()
{
    // A hidden page costs nothing.
    if (isShowing())
        refreshFromProcessor();
}

void EnvelopePage::refreshFromProcessor()
{
    updateModulationRings (knobs, knobTable, processorRef);

    const auto frame = readVoiceTelemetry (processorRef);

    for (auto* graph : graphs)
    {
        graph->setLiveTelemetry (frame);
        graph->repaintIfChanged();
    }

    // Only the graphs change from tick to tick, and only while their envelopes or markers move: the
    // panels behind them are static, and the knobs repaint themselves when their values, rings or alpha
    // change.
}

void EnvelopePage::visibilityChanged()
{
    // A hidden page keeps no pictures (a page's panels at 2x take megabytes).
    if (isVisible())
        return;

    for (auto& picture : modulePictures)
        picture.release();

    for (auto* graph : graphs)
        graph->releasePictures();
}

std::uint64_t EnvelopePage::getWindowStillKey() const
{
    StillKey key;

    for (const auto& area : moduleAreas)
        key.add (area);

    return key.get();
}

void EnvelopePage::paintWindowStill (juce::Graphics& g) const
{
    for (size_t m = 0; m < moduleAreas.size(); ++m)
        drawModule (g, moduleAreas[m], modules[m].title, modules[m].subtitle, modules[m].accent());
}

void EnvelopePage::paint (juce::Graphics& g)
{
    // In the editor the window keeps the panels in its own picture.
    if (isKeptByWindow())
        return;

    // Elsewhere the panels, which change only with their size, are each kept as a picture.
    for (size_t m = 0; m < moduleAreas.size(); ++m)
    {
        const auto area = moduleAreas[m];
        const auto reach = modulepanel::paintedArea (area);

        if (! g.clipRegionIntersects (reach.getSmallestIntegerContainer()))
            continue;

        const auto& info = modules[m];
        modulePictures[m].draw (g, reach, StillKey().add (area).get(),
                                [&] (juce::Graphics& still) { drawModule (still, area, info.title, info.subtitle, info.accent()); });
    }
}

void EnvelopePage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                               juce::Colour accent) const
{
    envlayout::drawModuleBody (g, area, accent);

    const auto innerWidth = std::max (area.getWidth() - 24, 0);
    envlayout::drawModuleHeader (g, area, title, subtitle, accent, std::min (2 * innerWidth / 5, innerWidth), 0);
}
} // namespace halvane::editor
