/*
 * Builds, places and backs the controls of four editor pages from one constant table.
 * createXParameterSlots walks the table and hands each row to addXParameterKnob or
 * addXParameterToggle, which make a hidden control, attach it to its parameter, note it in a slot
 * record and pass ownership to the editor's vectors. layoutXParameterKnobs later reads those slots
 * to position the controls of the current page, so the slots have to be created before it has
 * anything to place. The slots hold bare pointers to the owned controls, so they are valid just as
 * long as the controls live.
 */
#include "editor/PluginEditor.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/SharedLookAndFeels.h"

// The generic pages Engine, Layers, Aura and Drift: their knobs and switches, owned by the editor and
// described by slot records. Placeholder layout and frame until the pages are built: the knobs sit in a
// plain grid by group, over the page background.

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;
using Style = halvane::editor::ValueStyle;

// One control on one page. A parameter may appear in several rows, such as osc1Drift on Engine and
// on Drift; each row then makes a control of its own, and the attachments keep them in step
// through the shared parameter.
struct KnobRow
{
    Editor::HalvanePage page;
    const char* group;
    const char* label;
    const char* parameterId;
    // Zero and above is cast unchanged to ValueStyle, so the number has to be the value of an
    // enumerator there; renumbering that enum means renumbering this table.
    int style;            // -1 for a switch
};

// In creation order: Engine, Drift, Layers, Aura.
const KnobRow slotTable[] = {
    { Editor::pageEngine, "OSCILLATOR 1", "Wave", "osc1Wave", 32 },
    { Editor::pageEngine, "OSCILLATOR 1", "Coarse", "osc1Coarse", 5 },
    { Editor::pageEngine, "OSCILLATOR 1", "Fine", "osc1Fine", 6 },
    { Editor::pageEngine, "OSCILLATOR 1", "Level", "osc1Level", 0 },
    { Editor::pageEngine, "OSCILLATOR 1", "Shape", "osc1Shape", 2 },
    { Editor::pageEngine, "OSCILLATOR 1", "Drift", "osc1Drift", 0 },
    { Editor::pageEngine, "OSCILLATOR 2", "Wave", "osc2Wave", 32 },
    { Editor::pageEngine, "OSCILLATOR 2", "Coarse", "osc2Coarse", 5 },
    { Editor::pageEngine, "OSCILLATOR 2", "Fine", "osc2Fine", 6 },
    { Editor::pageEngine, "OSCILLATOR 2", "Level", "osc2Level", 0 },
    { Editor::pageEngine, "OSCILLATOR 2", "Shape", "osc2Shape", 2 },
    { Editor::pageEngine, "OSCILLATOR 2", "Drift", "osc2Drift", 0 },
    { Editor::pageEngine, "MIX & PWM", "Osc Mix", "oscMix", 0 },
    { Editor::pageEngine, "MIX & PWM", "OSC1 PW", "osc1PulseWidth", 9 },
    { Editor::pageEngine, "MIX & PWM", "OSC1 Mod", "osc1PwmDepth", 0 },
    { Editor::pageEngine, "MIX & PWM", "OSC2 PW", "osc2PulseWidth", 9 },
    { Editor::pageEngine, "MIX & PWM", "OSC2 Mod", "osc2PwmDepth", 0 },
    { Editor::pageEngine, "MIX & PWM", "OSC1 PWM ON/OFF", "osc1PwmEnabled", -1 },
    { Editor::pageEngine, "MIX & PWM", "OSC2 PWM ON/OFF", "osc2PwmEnabled", -1 },
    { Editor::pageEngine, "UNISON", "Voices", "unisonVoices", 7 },
    { Editor::pageEngine, "UNISON", "Spread", "unisonSpread", 10 },
    { Editor::pageEngine, "UNISON", "Phase", "unisonPhase", 0 },
    { Editor::pageEngine, "UNISON", "RANDOM PHASE ON/OFF", "unisonRandomPhaseEnabled", -1 },
    { Editor::pageEngine, "GLIDE", "Glide", "glideTime", 11 },
    { Editor::pageEngine, "GLIDE", "Variation", "voiceVariation", 0 },
    { Editor::pageEngine, "GLIDE", "Vel Amp", "envAmpVelocity", 0 },
    { Editor::pageEngine, "GLIDE", "GLIDE ON/OFF", "glideEnabled", -1 },
    { Editor::pageEngine, "GAIN", "Gain", "engineGain", 8 },
    { Editor::pageEngine, "GAIN", "SOFT CLIP ON/OFF", "softClipEnabled", -1 },

    { Editor::pageDrift, "DRIFT CORE", "Slow Drift", "slowDriftAmount", 0 },
    { Editor::pageDrift, "DRIFT CORE", "Motion 1", "internalMotion1", 0 },
    { Editor::pageDrift, "DRIFT CORE", "Motion 2", "internalMotion2", 0 },
    { Editor::pageDrift, "DRIFT CORE", "Motion 3", "internalMotion3", 0 },
    { Editor::pageDrift, "OSC DRIFT", "OSC1 Drift", "osc1Drift", 0 },
    { Editor::pageDrift, "OSC DRIFT", "OSC2 Drift", "osc2Drift", 0 },
    { Editor::pageDrift, "OSC DRIFT", "OSC1 Shape", "osc1Shape", 2 },
    { Editor::pageDrift, "OSC DRIFT", "OSC2 Shape", "osc2Shape", 2 },
    { Editor::pageDrift, "VOICE DRIFT", "Voice Var", "voiceVariation", 0 },
    { Editor::pageDrift, "VOICE DRIFT", "Spread", "unisonSpread", 10 },
    { Editor::pageDrift, "VOICE DRIFT", "Phase", "unisonPhase", 0 },
    { Editor::pageDrift, "VOICE DRIFT", "Glide", "glideTime", 11 },
    { Editor::pageDrift, "SPECTRAL DRIFT", "F Motion", "filterMotion", 0 },
    { Editor::pageDrift, "SPECTRAL DRIFT", "Harm Track", "filterHarmonicTracking", 0 },
    { Editor::pageDrift, "SPECTRAL DRIFT", "Air Damp", "filterAirDamping", 0 },
    { Editor::pageDrift, "SPECTRAL DRIFT", "Low Focus", "filterLowFocus", 0 },

    { Editor::pageLayers, "NOISE CORE", "White", "whiteNoiseMix", 0 },
    { Editor::pageLayers, "NOISE CORE", "Pink", "pinkNoiseMix", 0 },
    { Editor::pageLayers, "NOISE CORE", "N Color", "noiseColor", 2 },
    { Editor::pageLayers, "NOISE CORE", "N Cutoff", "noiseFilterCutoff", 17 },
    { Editor::pageLayers, "WIND NOISE", "Wind", "windAmount", 0 },
    { Editor::pageLayers, "WIND NOISE", "Color", "windColor", 2 },
    { Editor::pageLayers, "WIND NOISE", "Motion", "windMotion", 0 },
    { Editor::pageLayers, "WIND NOISE", "Width", "windWidth", 0 },
    { Editor::pageLayers, "SUB LAYER", "Sub", "subAmount", 0 },
    { Editor::pageLayers, "SUB LAYER", "Shape", "subShape", 2 },
    { Editor::pageLayers, "SUB LAYER", "Focus", "subFocus", 0 },
    { Editor::pageLayers, "SUB LAYER", "Follow", "subFollow", 0 },
    { Editor::pageLayers, "SHIMMER LAYER", "Shimmer", "shimmerAmount", 0 },
    { Editor::pageLayers, "SHIMMER LAYER", "Tune", "shimmerTune", 2 },
    { Editor::pageLayers, "SHIMMER LAYER", "Color", "shimmerColor", 2 },
    { Editor::pageLayers, "SHIMMER LAYER", "Motion", "shimmerMotion", 0 },
    { Editor::pageLayers, "TEXTURE LAYER", "Texture", "textureAmount", 0 },
    { Editor::pageLayers, "TEXTURE LAYER", "Color", "textureColor", 2 },
    { Editor::pageLayers, "TEXTURE LAYER", "Motion", "textureMotion", 0 },
    { Editor::pageLayers, "TEXTURE LAYER", "Stereo", "textureStereo", 0 },

    { Editor::pageAura, "AURA WAVETABLE", "Aura Type", "auraCharacter", 37 },
    { Editor::pageAura, "AURA WAVETABLE", "Aura", "auraAmount", 0 },
    { Editor::pageAura, "AURA WAVETABLE", "Morph", "auraMorph", 0 },
    { Editor::pageAura, "AURA WAVETABLE", "Aura Rate", "auraRate", 18 },
    { Editor::pageAura, "AURA WAVETABLE", "Aura Env", "auraEnvAmount", 0 },
    { Editor::pageAura, "AURA WAVETABLE", "Aura Rise", "auraEnvRate", 0 },
    { Editor::pageAura, "HARMONIC GLOW", "Harm Glow", "harmonicGlowAmount", 0 },
    { Editor::pageAura, "HARMONIC GLOW", "Harm Tilt", "harmonicTilt", 2 },
    { Editor::pageAura, "HARMONIC GLOW", "Glow", "glowAmount", 0 },
    { Editor::pageAura, "HARMONIC GLOW", "Warm", "glowWarmth", 0 },
    { Editor::pageAura, "HARMONIC GLOW", "Bloom", "glowBloom", 0 },
    { Editor::pageAura, "HARMONIC GLOW", "Mix", "glowMix", 0 },
    { Editor::pageAura, "AIR TEXTURE", "Air Text", "airTextureAmount", 0 },
    { Editor::pageAura, "AIR TEXTURE", "Air Color", "airTextureColor", 2 },
    { Editor::pageAura, "AIR TEXTURE", "Air Env", "airEnvAmount", 0 },
    { Editor::pageAura, "AIR TEXTURE", "Air Rise", "airEnvRate", 0 },
    { Editor::pageAura, "AIR TEXTURE", "Motion", "textureMotion", 0 },
    { Editor::pageAura, "AIR TEXTURE", "Width", "textureStereo", 0 },
    { Editor::pageAura, "SPARKLE", "Sparkle", "sparkleAmount", 0 },
    { Editor::pageAura, "SPARKLE", "Color", "sparkleColor", 0 },
    { Editor::pageAura, "SPARKLE", "Motion", "sparkleMotion", 0 },
    { Editor::pageAura, "SPARKLE", "Mix", "sparkleMix", 0 },
    { Editor::pageAura, "SPARKLE", "Air", "air", 0 },
    { Editor::pageAura, "SPARKLE", "Space", "space", 0 },
};
} // namespace

// Appends to the slot and control vectors without clearing them, so a second call would give every
// row a second control.
void HalvaneStrellAudioProcessorEditor::createXParameterSlots()
{
    for (const auto& row : slotTable)
    {
        // The sign is tested before the cast, so -1 never becomes a ValueStyle. The Voices row,
        // with 7, makes a knob; the GLIDE ON/OFF row, with -1, makes a switch.
        if (row.style < 0)
            addXParameterToggle (row.page, row.group, row.label, row.parameterId);
        else
            addXParameterKnob (row.page, row.group, row.label, row.parameterId, getPageAccent (row.page),
                               static_cast<Style> (row.style));
    }
}

// Makes the knob on the heap, so the slider given to the attachment and the pointer in the slot
// stay good when ownership moves into the vector, even if that vector later grows.
void HalvaneStrellAudioProcessorEditor::addXParameterKnob (HalvanePage page, const juce::String& group,
                                                           const juce::String& label, const juce::String& parameterId,
                                                           juce::Colour colour, PageKnob::ValueStyle style)
{
    auto knob = std::make_unique<PageKnob> (label, colour, style);
    knob->setCompactLayout (true);
    // The page is captured by value, so the knob remembers where it belongs. When osc1Drift
    // changes, its knobs on Engine and Drift can both report it, but just the one on the showing
    // page repaints the editor; a change on a hidden page costs no painting here.
    knob->setValueChangedCallback ([this, page]
    {
        if (currentPage == page)
            repaint();
    });

    addAndMakeVisible (*knob);
    knob->setVisible (false);

    halvane::editor::addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (
        xParameterSliderAttachments, audioProcessor.getParameterTree(), parameterId, knob->getSlider(), true);

    // The raw pointer is taken before the move on the next line; after it, knob.get() would be
    // null.
    xParameterKnobSlots.push_back ({ page, knob.get(), parameterId, group });
    xParameterKnobs.push_back (std::move (knob));
}

void HalvaneStrellAudioProcessorEditor::addXParameterToggle (HalvanePage page, const juce::String& group,
                                                             const juce::String& label, const juce::String& parameterId)
{
    auto button = std::make_unique<juce::TextButton>();
    // The RANDOM PHASE test comes first because that label also contains ON/OFF. So "RANDOM PHASE
    // ON/OFF" is kept whole, while "OSC1 PWM ON/OFF" is cut to "ON/OFF" and a label with neither
    // is shown unchanged.
    const auto text = label.containsIgnoreCase ("RANDOM PHASE") ? label
                    : label.containsIgnoreCase ("ON/OFF")       ? juce::String ("ON/OFF")
                                                                : label;
    button->setButtonText (text);
    // A TextButton is momentary by default. The attachment follows the toggle state, so without
    // this a click would not switch the parameter.
    button->setClickingTogglesState (true);
    button->setComponentID ("filter-header-toggle");
    button->setLookAndFeel (&halvane::editor::halvaneButtonLookAndFeel());
    button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.2f));
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.78f));
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white.withAlpha (0.92f));

    addAndMakeVisible (*button);
    button->setVisible (false);

    halvane::editor::addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        xParameterButtonAttachments, audioProcessor.getParameterTree(), parameterId, *button);

    xParameterButtonSlots.push_back ({ page, button.get(), parameterId, group });
    xParameterButtons.push_back (std::move (button));
}

// Places the controls of currentPage, so it has to run again after the page changes. It sets
// bounds and leaves visibility alone.
void HalvaneStrellAudioProcessorEditor::layoutXParameterKnobs()
{
    // Every control is first given an empty area, which leaves those of the other pages with
    // nothing to draw or click; the loops below then give real bounds to the current page.
    for (auto& knob : xParameterKnobs)
        knob->setBounds ({});

    for (auto& button : xParameterButtons)
        button->setBounds ({});

    // Placeholder: one row per group, knobs 84 wide on a 92-unit pitch, switches after them.
    juce::StringArray groups;
    // Runs parallel to groups: entry n is the next free x in the row of group n, so both have to
    // grow together.
    std::vector<int> nextX;

    // Puts a control at the end of its group's row and moves that row's x on by its width plus a
    // gap of 8, which makes the pitch 92 for knobs and 158 for switches.
    const auto place = [&] (juce::Component& c, const juce::String& group, int width, int height, int yOffset)
    {
        if (! groups.contains (group))
        {
            groups.add (group);
            nextX.push_back (40);
        }

        const auto row = groups.indexOf (group);
        // UNISON is the fourth group on Engine, so row is 3 and y is 40 + 330 = 370. Its knobs
        // stand at x 40, 132 and 224, and its switch at x 316, y 406.
        c.setBounds (nextX[(size_t) row], 40 + row * 110 + yOffset, width, height);
        nextX[(size_t) row] += width + 8;
    };

    for (const auto& slot : xParameterKnobSlots)
        if (slot.page == currentPage)
            place (*slot.knob, slot.groupTitle, 84, 100, 0);

    for (const auto& slot : xParameterButtonSlots)
        if (slot.page == currentPage)
            place (*slot.button, slot.groupTitle, 150, 26, 36);
}

// Fills a fixed area of 1180 by 720 in the coordinates of g, with a diagonal gradient that ends at
// the same far corner as the fill.
void HalvaneStrellAudioProcessorEditor::paintXPagePlaceholder (juce::Graphics& g, juce::Rectangle<float>)
{
    juce::ColourGradient background (juce::Colour (8, 12, 18), 0.0f, 0.0f, juce::Colour (6, 9, 15), 1180.0f, 720.0f, false);
    background.addColour (0.52, juce::Colour (10, 13, 20));
    g.setGradientFill (background);
    g.fillRect (0.0f, 0.0f, 1180.0f, 720.0f);
}
