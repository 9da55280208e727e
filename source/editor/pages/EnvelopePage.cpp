/*
 * Supplies four modules to the shared page: describe() joins two constant tables into one
 * Description, from which the base constructor builds its graphs, knobs and parameter bindings.
 * From then on the base does layout, ticks and painting, and calls back into drawModule for a
 * panel's body and header. The tables are matched by position alone, so each module row owns six
 * knob rows in the same order.
 */
#include "editor/pages/EnvelopePage.h"

#include "editor/pages/EnvelopeModuleLayout.h"
#include "editor/pages/KnobTable.h"

namespace halvane::editor
{
namespace
{
const std::array<EnvelopeModulesPage::Module, EnvelopeModulesPage::numModules> envelopeModules { {
    { "MASTER AMP", "final voice level, curve and velocity response", { 220, 226, 240 }, envgraph::Source::amp },
    { "GESTURE EXCITATION", "bow energy, transient texture and articulation", { 164, 82, 104 }, envgraph::Source::gesture },
    { "ENSEMBLE BODY", "foundation, resonance, cavity and section body", { 174, 190, 220 }, envgraph::Source::body },
    { "SPECTRAL SHAPE", "brightness, air, materials and upper partials", { 202, 212, 234 }, envgraph::Source::spectral },
} };

// Row m * 6 + k is knob k of module m: row 8 is the gesture module's Sustain. The first four rows
// of each six must stay attack, decay, sustain, release, because the base passes those ids to the
// module's graph by position.
const std::array<KnobSpec, EnvelopeModulesPage::numKnobs> knobTable { {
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

EnvelopeModulesPage::Description describe()
{
    // The knobs start empty and are filled below; false makes the graphs follow the voices'
    // telemetry.
    EnvelopeModulesPage::Description d { envelopeModules, {}, false };

    for (size_t i = 0; i < d.knobs.size(); ++i)
        d.knobs[i] = { knobTable[i].label, knobTable[i].parameterId, knobTable[i].style, knobColour (knobTable[i]) };

    return d;
}
} // namespace

EnvelopePage::EnvelopePage (HalvaneStrellAudioProcessor& processor) : EnvelopeModulesPage (processor, describe()) {}

// Answers straight from the table, so no page has to exist: 6 gives envGestureAttack, while -1 or
// 24 gives an empty string.
juce::String EnvelopePage::getKnobParameterId (int index)
{
    return juce::isPositiveAndBelow (index, numKnobs) ? juce::String (knobTable[(size_t) index].parameterId) : juce::String();
}

void EnvelopePage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                               juce::Colour accent) const
{
    envlayout::drawModuleBody (g, area, accent);

    // Takes off the header's 12 px inset on both sides, stopping at 0. A panel 324 px wide leaves
    // 300, so the title box gets 120 and, with no gap, the subtitle the other 180.
    const auto innerWidth = std::max (area.getWidth() - 24, 0);
    envlayout::drawModuleHeader (g, area, title, subtitle, accent, std::min (2 * innerWidth / 5, innerWidth), 0);
}
} // namespace halvane::editor
