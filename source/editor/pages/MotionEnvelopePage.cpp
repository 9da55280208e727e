#include "editor/pages/MotionEnvelopePage.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/pages/EnvelopeModuleLayout.h"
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
    juce::Colour accent, curveColour, velocityColour;
};

const ModuleInfo modules[MotionEnvelopePage::numModules] = {
    { "MOTION ENV 1", "fast articulation and rhythmic contour", { 172, 76, 104 }, { 144, 68, 92 }, { 164, 82, 104 } },
    { "MOTION ENV 2", "medium halvane bloom and body movement", { 154, 176, 218 }, { 82, 104, 140 }, { 156, 176, 210 } },
    { "MOTION ENV 3", "slow spectral and material evolution", { 188, 160, 220 }, { 128, 92, 164 }, { 188, 160, 220 } },
    { "MOTION ENV 4", "long-form movement and extended release", { 216, 222, 236 }, { 132, 146, 180 }, { 216, 222, 236 } },
};

struct KnobInfo
{
    const char* title;
    const char* suffix;
    ValueStyle style;
};

const KnobInfo knobRow[6] = {
    { "Attack", "Attack", ValueStyle::attackTime },       { "Decay", "Decay", ValueStyle::decayTime },
    { "Sustain", "Sustain", ValueStyle::sustainPercent }, { "Release", "Release", ValueStyle::releaseTime },
    { "Curve", "Curve", ValueStyle::bipolarPercent },     { "Velocity", "Velocity", ValueStyle::percent },
};

juce::String motionEnvelopeId (int envelope, const char* suffix) { return "modEnv" + juce::String (envelope + 1) + suffix; }

juce::Colour knobColour (int index)
{
    const auto& m = modules[index / 6];

    switch (index % 6)
    {
        case 0: return { 224, 228, 240 };
        case 1: return { 188, 198, 222 };
        case 2: return { 172, 188, 220 };
        case 3: return { 216, 222, 236 };
        case 4: return m.curveColour;
        default: return m.velocityColour;
    }
}

template <size_t... I>
std::array<PageKnob, sizeof...(I)> makeKnobs (std::index_sequence<I...>)
{
    return { PageKnob (knobRow[I % 6].title, knobColour ((int) I), knobRow[I % 6].style)... };
}
} // namespace

MotionEnvelopePage::MotionEnvelopePage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor), knobs (makeKnobs (std::make_index_sequence<numKnobs>()))
{
    for (int n = 0; n < numModules; ++n)
    {
        const auto& m = modules[n];
        motionEnvelopeGraphs[(size_t) n] = std::make_unique<EnvelopeGraph> (
            processor, m.title, m.accent, (envgraph::Source) ((int) envgraph::Source::motionEnvelope1 + n), motionEnvelopeId (n, "Attack"),
            motionEnvelopeId (n, "Decay"), motionEnvelopeId (n, "Sustain"), motionEnvelopeId (n, "Release"));
    }

    for (int i = 0; i < numKnobs; ++i)
        knobIds[(size_t) i] = motionEnvelopeId (i / 6, knobRow[i % 6].suffix);

    setOpaque (false);

    for (auto& toggle : enableToggles)
    {
        configureHeaderToggle (toggle, "ON / OFF", 0.72f);
        addAndMakeVisible (toggle);
    }

    for (auto& graph : motionEnvelopeGraphs)
        addAndMakeVisible (*graph);

    for (auto& knob : knobs)
    {
        knob.setCompactLayout (true);
        addAndMakeVisible (knob);
    }

    auto& tree = processorRef.getParameterTree();
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

    for (int n = 0; n < numModules; ++n)
        addAttachmentIfParameterExists<ButtonAttachment> (buttonAttachments, tree, motionEnvelopeId (n, "Enabled"),
                                                          enableToggles[(size_t) n]);

    for (int i = 0; i < numKnobs; ++i)
    {
        auto& slider = knobs[(size_t) i].getSlider();
        addAttachmentIfParameterExists<SliderAttachment> (sliderAttachments, tree, knobIds[(size_t) i], slider);
        gestureGuard.watch (slider, tree.getParameter (knobIds[(size_t) i]));
    }

    startTimerHz (24);
}

MotionEnvelopePage::~MotionEnvelopePage()
{
    stopTimer();
    gestureGuard.endOpenGesturesAndDetach();
    buttonAttachments.clear();
    sliderAttachments.clear();

    for (auto& toggle : enableToggles)
        toggle.setLookAndFeel (nullptr);
}

float MotionEnvelopePage::measureTitle (const juce::String& title) { return textWidth (makeFont (envlayout::titleFontHeight), title); }

//==============================================================================
void MotionEnvelopePage::resized()
{
    const auto layout = envlayout::layoutModules (getLocalBounds());

    for (size_t n = 0; n < layout.size(); ++n)
    {
        const auto& area = layout[n].area;
        moduleAreas[n] = area;
        motionEnvelopeGraphs[n]->setBounds (layout[n].graph);

        for (size_t k = 0; k < 6; ++k)
            knobs[n * 6 + k].setBounds (layout[n].knobs[k]);

        // The switch sits 10 px after the title text.
        const auto titleWidth = juce::roundToInt (measureTitle (modules[n].title));
        enableToggles[n].setBounds (area.getX() + 22 + titleWidth, area.getY() + 3, 72, 19);
    }
}

void MotionEnvelopePage::timerCallback()
{
    // A hidden page costs nothing.
    if (isShowing())
        refreshFromProcessor();
}

void MotionEnvelopePage::refreshFromProcessor()
{
    for (int i = 0; i < numKnobs; ++i)
        knobs[(size_t) i].setModulationAmount (processorRef.getModulationLedAmountForParameter (knobIds[(size_t) i]));

    // CPU Saver keeps only motion envelope 1; Ultra Saver none.
    const auto mode = readPerformanceMode (processorRef.getParameterTree());
    std::array<bool, numModules> on {};

    for (size_t n = 0; n < on.size(); ++n)
        on[n] = enableToggles[n].getToggleState() && ! (mode > 1 && n > 0) && mode != 3;

    const auto frame = readMotionTelemetry (processorRef);

    for (size_t n = 0; n < on.size(); ++n)
    {
        const auto alpha = on[n] ? 1.0f : dimmedAlpha;
        motionEnvelopeGraphs[n]->setAlpha (alpha);

        for (size_t k = 0; k < 6; ++k)
            knobs[n * 6 + k].setAlpha (alpha);
    }

    for (auto& graph : motionEnvelopeGraphs)
    {
        graph->setLiveTelemetry (frame);
        graph->repaintIfChanged();
    }

    // Only the graphs change from tick to tick, and only while their envelopes or markers move: the
    // panels behind them are static, and the knobs repaint themselves when their values, rings or alpha
    // change.
}

void MotionEnvelopePage::visibilityChanged()
{
    // A hidden page keeps no pictures (a page's panels at 2x take megabytes).
    if (isVisible())
        return;

    for (auto& picture : modulePictures)
        picture.release();

    for (auto& graph : motionEnvelopeGraphs)
        graph->releasePictures();
}

std::uint64_t MotionEnvelopePage::getWindowStillKey() const
{
    StillKey key;

    for (const auto& area : moduleAreas)
        key.add (area);

    return key.get();
}

void MotionEnvelopePage::paintWindowStill (juce::Graphics& g) const
{
    for (size_t n = 0; n < moduleAreas.size(); ++n)
        drawModule (g, moduleAreas[n], modules[n].title, modules[n].subtitle, modules[n].accent);
}

void MotionEnvelopePage::paint (juce::Graphics& g)
{
    // In the editor the window keeps the panels in its own picture.
    if (isKeptByWindow())
        return;

    // Elsewhere the panels, which change only with their size, are each kept as a picture.
    for (size_t n = 0; n < moduleAreas.size(); ++n)
    {
        const auto area = moduleAreas[n];
        const auto reach = modulepanel::paintedArea (area);

        if (! g.clipRegionIntersects (reach.getSmallestIntegerContainer()))
            continue;

        const auto& info = modules[n];
        modulePictures[n].draw (g, reach, StillKey().add (area).get(),
                                [&] (juce::Graphics& still) { drawModule (still, area, info.title, info.subtitle, info.accent); });
    }
}

void MotionEnvelopePage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                                     juce::Colour accent) const
{
    envlayout::drawModuleBody (g, area, accent);

    // The 90 px after the title box hold the switch.
    envlayout::drawModuleHeader (g, area, title, subtitle, accent, std::max (juce::roundToInt (measureTitle (title)) + 2, 0), 90);
}
} // namespace halvane::editor
