#include "editor/pages/EnvelopeModulesPage.h"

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
using Description = EnvelopeModulesPage::Description;

// PageKnob is neither copied nor moved: the knobs are built in place.
template <size_t... I>
std::array<PageKnob, sizeof...(I)> makeKnobs (const Description& d, std::index_sequence<I...>)
{
    return { { PageKnob (d.knobs[I].label, d.knobs[I].colour, d.knobs[I].style)... } };
}

template <size_t... I>
std::array<juce::String, sizeof...(I)> knobIdsOf (const Description& d, std::index_sequence<I...>)
{
    return { { d.knobs[I].parameterId... } };
}

std::unique_ptr<EnvelopeGraph> makeGraph (HalvaneStrellAudioProcessor& processor, const Description& d, size_t module)
{
    const auto& m = d.modules[module];
    const auto* ids = &d.knobs[module * 6];
    return std::make_unique<EnvelopeGraph> (processor, m.title, m.accent, m.source, ids[0].parameterId, ids[1].parameterId,
                                            ids[2].parameterId, ids[3].parameterId);
}
} // namespace

EnvelopeModulesPage::EnvelopeModulesPage (HalvaneStrellAudioProcessor& processor, const Description& description)
    : processorRef (processor), modules (description.modules), motionEnvelopes (description.motionEnvelopes),
      knobs (makeKnobs (description, std::make_index_sequence<numKnobs>())),
      knobIds (knobIdsOf (description, std::make_index_sequence<numKnobs>()))
{
    for (size_t m = 0; m < graphs.size(); ++m)
        graphs[m] = makeGraph (processor, description, m);

    setOpaque (false);

    for (auto& graph : graphs)
        addAndMakeVisible (*graph);

    for (auto& knob : knobs)
    {
        knob.setCompactLayout (true);
        addAndMakeVisible (knob);
    }

    bindKnobs (knobs, knobIds, processorRef.getParameterTree(), sliderAttachments, gestureGuard);
    runTimerWhileVisible (*this, *this, tickHz);
}

EnvelopeModulesPage::~EnvelopeModulesPage()
{
    stopTimer();

    // A knob dragged while the window closes still ends its host gesture.
    gestureGuard.endOpenGesturesAndDetach();
    sliderAttachments.clear();
}

//==============================================================================
void EnvelopeModulesPage::resized()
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

void EnvelopeModulesPage::refreshFromProcessor()
{
    updateModulationRings (knobs, knobIds, processorRef);
    updateModuleStates();

    const auto showFrame = [this] (const auto& frame)
    {
        for (auto& graph : graphs)
        {
            graph->setLiveTelemetry (frame);
            graph->repaintIfChanged();
        }
    };

    if (motionEnvelopes)
        showFrame (readMotionTelemetry (processorRef));
    else
        showFrame (readVoiceTelemetry (processorRef));

    // Only the graphs change from tick to tick, and only while their envelopes or markers move: the
    // panels behind them are static, and the knobs repaint themselves when their values, rings or alpha
    // change.
}

void EnvelopeModulesPage::visibilityChanged() { runTimerWhileVisible (*this, *this, tickHz); }

void EnvelopeModulesPage::releasePictures() noexcept
{
    for (auto& picture : modulePictures)
        picture.release();

    for (auto& graph : graphs)
        graph->releasePictures();
}

std::uint64_t EnvelopeModulesPage::getWindowStillKey() const
{
    StillKey key;

    for (const auto& area : moduleAreas)
        key.add (area);

    return key.get();
}

void EnvelopeModulesPage::paintWindowStill (juce::Graphics& g) const
{
    for (size_t m = 0; m < moduleAreas.size(); ++m)
        drawModule (g, moduleAreas[m], modules[m].title, modules[m].subtitle, modules[m].accent);
}

void EnvelopeModulesPage::paint (juce::Graphics& g)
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
                                [&] (juce::Graphics& still) { drawModule (still, area, info.title, info.subtitle, info.accent); });
    }
}
} // namespace halvane::editor
