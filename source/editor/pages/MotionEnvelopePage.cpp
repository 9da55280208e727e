/*
 * Constant tables describe four envelope modules; describe() turns them into the Description that
 * the base class is built from, and the constructor then adds one on/off switch per module and
 * attaches it to a parameter. Knobs are numbered straight through the modules, six to each, so
 * index / 6 is the module and index % 6 the column wherever a knob index is used. resized() runs
 * the base layout first and then places each switch from its module's area and title width.
 * updateModuleStates() combines the switches with the performance mode and fades graphs and knobs
 * to match, leaving the switches themselves untouched.
 */
#include "editor/pages/MotionEnvelopePage.h"

#include "editor/ParameterHelpers.h"
#include "editor/render/FadedPainting.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/pages/EnvelopeModuleLayout.h"
#include "processor/PluginProcessor.h"

namespace halvane::editor
{
namespace
{
// Only the last two knob columns take their colour from the module; the first four are fixed in
// knobColour().
struct ModuleColours
{
    juce::Colour curve, velocity;
};

const std::array<EnvelopeModulesPage::Module, EnvelopeModulesPage::numModules> envelopeModules { {
    { "MOTION ENV 1", "fast articulation and rhythmic contour", { 172, 76, 104 }, envgraph::Source::motionEnvelope1 },
    { "MOTION ENV 2", "medium halvane bloom and body movement", { 154, 176, 218 }, envgraph::Source::motionEnvelope2 },
    { "MOTION ENV 3", "slow spectral and material evolution", { 188, 160, 220 }, envgraph::Source::motionEnvelope3 },
    { "MOTION ENV 4", "long-form movement and extended release", { 216, 222, 236 }, envgraph::Source::motionEnvelope4 },
} };

// Same order as envelopeModules, since both tables are indexed by module.
const ModuleColours moduleColours[EnvelopeModulesPage::numModules] = {
    { { 144, 68, 92 }, { 164, 82, 104 } },
    { { 82, 104, 140 }, { 156, 176, 210 } },
    { { 128, 92, 164 }, { 188, 160, 220 } },
    { { 132, 146, 180 }, { 216, 222, 236 } },
};

struct KnobInfo
{
    const char* title;
    // The tail of the parameter id; changing it makes the knob ask for another parameter, while
    // title is free text.
    const char* suffix;
    ValueStyle style;
};

const KnobInfo knobRow[6] = {
    { "Attack", "Attack", ValueStyle::attackTime },       { "Decay", "Decay", ValueStyle::decayTime },
    { "Sustain", "Sustain", ValueStyle::sustainPercent }, { "Release", "Release", ValueStyle::releaseTime },
    { "Curve", "Curve", ValueStyle::bipolarPercent },     { "Velocity", "Velocity", ValueStyle::percent },
};

// Envelopes count from 0 in code but from 1 in ids: (2, "Decay") gives "modEnv3Decay".
juce::String motionEnvelopeId (int envelope, const char* suffix) { return "modEnv" + juce::String (envelope + 1) + suffix; }

// Knob 16 is module 2, column 4, so it gets the third module's curve colour.
juce::Colour knobColour (int index)
{
    const auto& m = moduleColours[index / 6];

    switch (index % 6)
    {
        case 0: return { 224, 228, 240 };
        case 1: return { 188, 198, 222 };
        case 2: return { 172, 188, 220 };
        case 3: return { 216, 222, 236 };
        case 4: return m.curve;
        default: return m.velocity;
    }
}

EnvelopeModulesPage::Description describe()
{
    EnvelopeModulesPage::Description d { envelopeModules, {}, true };

    for (int i = 0; i < EnvelopeModulesPage::numKnobs; ++i)
    {
        const auto& row = knobRow[i % 6];
        d.knobs[(size_t) i] = { row.title, motionEnvelopeId (i / 6, row.suffix), row.style, knobColour (i) };
    }

    return d;
}
} // namespace

MotionEnvelopePage::MotionEnvelopePage (HalvaneStrellAudioProcessor& processor) : EnvelopeModulesPage (processor, describe())
{
    // The switches come first among the children, below the graphs and knobs.
    for (size_t n = 0; n < enableToggles.size(); ++n)
    {
        configureHeaderToggle (enableToggles[n], "ON / OFF", 0.72f);
        // The explicit index inserts each switch ahead of the children already present; plain
        // adding would put it on top of them.
        addAndMakeVisible (enableToggles[n], (int) n);
    }

    for (int n = 0; n < numModules; ++n)
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            buttonAttachments, processorRef.getParameterTree(), motionEnvelopeId (n, "Enabled"), enableToggles[(size_t) n]);
}

MotionEnvelopePage::~MotionEnvelopePage()
{
    stopTimer();
    // The attachments refer to the buttons, so they go while the buttons still exist.
    buttonAttachments.clear();

    for (auto& toggle : enableToggles)
        toggle.setLookAndFeel (nullptr);
}

float MotionEnvelopePage::measureTitle (const juce::String& title) { return textWidth (makeFont (envlayout::titleFontHeight), title); }

//==============================================================================
void MotionEnvelopePage::resized()
{
    EnvelopeModulesPage::resized();

    for (size_t n = 0; n < enableToggles.size(); ++n)
    {
        // The switch sits 10 px after the title text.
        const auto area = getModuleArea ((int) n);
        // Measured exactly as drawModule() measures it. With the area at x = 100 and a title 96 px
        // wide, the switch spans 218 to 290.
        const auto titleWidth = juce::roundToInt (measureTitle (modules[n].title));
        enableToggles[n].setBounds (area.getX() + 22 + titleWidth, area.getY() + 3, 72, 19);
    }
}

void MotionEnvelopePage::updateModuleStates()
{
    // CPU Saver keeps only motion envelope 1; Ultra Saver none.
    const auto mode = readPerformanceMode (processorRef.getParameterTree());

    for (size_t n = 0; n < enableToggles.size(); ++n)
    {
        // Modes 0 and 1 leave the decision to the switch, 2 allows only the first envelope, 3
        // allows none.
        const auto on = enableToggles[n].getToggleState() && ! (mode > 1 && n > 0) && mode != 3;
        const auto alpha = on ? 1.0f : dimmedAlpha;
        fading::setAlpha (getGraph ((int) n), alpha);

        for (int k = 0; k < 6; ++k)
            fading::setAlpha (getKnob ((int) n * 6 + k), alpha);
    }
}

// The title passed here must be the text resized() measured, or the gap left in the header no
// longer lines up with the switch.
void MotionEnvelopePage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                                     juce::Colour accent) const
{
    envlayout::drawModuleBody (g, area, accent);

    // The 90 px after the title box hold the switch.
    envlayout::drawModuleHeader (g, area, title, subtitle, accent, std::max (juce::roundToInt (measureTitle (title)) + 2, 0), 90);
}
} // namespace halvane::editor
