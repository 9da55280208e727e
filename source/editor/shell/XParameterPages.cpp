/*
 * Builds, places and repaints the controls of the pages described by one table. A table row
 * becomes a hidden knob or toggle and a slot record; the layout pass later collects the current
 * page's slots by group title and looks each group up under the title of a page module. The slots
 * must therefore exist before the layout runs, and their order within a group decides which place
 * a control gets. The timer, the knob callbacks and the paint share xPagePictures: the first two
 * ask it which areas changed and invalidate those, and the paint draws from it.
 */
#include "editor/PluginEditor.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/pages/generic/XPagePainter.h"

#include <map>

// The generic pages Engine, Layers, Aura and Drift have no component of their own: the editor owns their
// knobs and switches, described by slot records, places them in the pages' fixed modules and paints the
// modules and their live pictures behind them.

namespace
{
using Editor = HalvaneStrellAudioProcessorEditor;
using Style = halvane::editor::ValueStyle;
namespace xpage = halvane::editor::xpage;

// What the live visuals read now; the LFOs as the last tick read them.
xpage::PaintInputs currentInputs (Editor& editor)
{
    // The lambda keeps a reference to the editor and looks a value up only when it is called, so
    // these inputs must not outlive the editor. Activity and phase are copied here. Callers build
    // a new set for each query or paint, which keeps the three sources close in time.
    xpage::PaintInputs inputs;
    inputs.parameter = [&editor] (const char* id, float fallback) { return editor.getParameterNormalisedValue (id, fallback); };
    inputs.activity = editor.audioProcessor.getGuiOutputActivity();
    inputs.phase = editor.activityPhase;
    return inputs;
}

// Repaints the live areas whose pictures would change, and nothing else; `tick` as changedAreas takes it.
void repaintChangedXPageAreas (Editor& editor, bool tick)
{
    // The areas come in page coordinates while repaint needs the editor's own, hence the
    // transform. The result is rounded outward so that a partly covered pixel at an edge is
    // repainted too: a span of 16.5 to 31.5 becomes 16 to 32. Rounding to nearest could leave a
    // stale line along the edge.
    const auto transform = editor.getMainGuiTransform();

    for (const auto& area : editor.xPagePictures.changedAreas ((int) editor.currentPage, currentInputs (editor), tick))
        editor.repaint (area.transformedBy (transform).getSmallestIntegerContainer());
}

// One copy of the LFOs, made under the processor's lock by its getter; the chips read nothing else of it.
void readLfos (Editor& editor)
{
    // Everything below is taken from this one snapshot, so output, depth and active state belong
    // to the same moment. Calling the getter again for a single field could mix two moments and
    // would take the lock again.
    const auto snapshot = editor.audioProcessor.getLfoPhaseSnapshot();
    xpage::LfoReading reading;

    for (int i = 0; i < 2; ++i)
    {
        reading.output[i] = snapshot.lfoValue[i];
        reading.effectiveDepth[i] = snapshot.effectiveDepth[i];
        reading.active[i] = snapshot.active[i];
    }

    // The reading stays in xPagePictures until the next call replaces it. Change detection and
    // paint both use the stored copy, so a paint normally takes no lock, and what it draws agrees
    // with what the tick compared.
    editor.xPagePictures.setLfo (reading);
}

// One control of a page. The group must equal a module's title character for character, because
// the layout finds the controls by that string; a row whose group matches no module keeps empty
// bounds. The same parameter id may stand in several rows, as osc1Drift does on Engine and Drift:
// each row gets a control of its own, and the shared parameter keeps them in step.
struct KnobRow
{
    Editor::HalvanePage page;
    const char* group;
    const char* label;
    const char* parameterId;
    // Any negative value makes a switch. Other values are cast to ValueStyle as they stand, so
    // they have to follow that enumeration's numbering if it changes.
    int style; // -1 for a switch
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

// Turns the table into controls, one per row. It appends to the slot and owner lists without
// clearing them, so a second call would create a second set of controls.
void HalvaneStrellAudioProcessorEditor::createXParameterSlots()
{
    // Row order matters within a group, since the layout addresses knobs and toggles by index. In
    // MIX & PWM, for example, knob 0 is the mix, knobs 1 and 2 belong to the first oscillator and
    // knobs 3 and 4 to the second; swapping rows would put knobs in the wrong places without any
    // error.
    for (const auto& row : slotTable)
    {
        if (row.style < 0)
            addXParameterToggle (row.page, row.group, row.label, row.parameterId);
        else
            addXParameterKnob (row.page, row.group, row.label, row.parameterId, getPageAccent (row.page), static_cast<Style> (row.style));
    }
}

// Creates a knob, ties it to its parameter and files it twice: the slot holds a plain pointer for
// the layout, and xParameterKnobs holds the ownership. The bounds stay empty until
// layoutXParameterKnobs runs.
void HalvaneStrellAudioProcessorEditor::addXParameterKnob (HalvanePage page, const juce::String& group, const juce::String& label,
                                                           const juce::String& parameterId, juce::Colour colour, PageKnob::ValueStyle style)
{
    auto knob = std::make_unique<PageKnob> (label, colour, style);
    knob->setCompactLayout (true);
    // The page's pictures that read the value follow it at once; the knob repaints itself.
    knob->setValueChangedCallback (
        [this, page]
        {
            // A knob on a page that is not showing can still move, because its parameter may be
            // changed by the host or by another page's knob. The captured page filters those
            // changes out, so they don't ask for repaints on behalf of the page in view.
            if (currentPage == page)
                repaintChangedXPageAreas (*this, false);
        });

    // addAndMakeVisible also shows the knob, so it is hidden again at once. The layout pass hides
    // other pages' controls but shows none, so becoming visible is a separate step outside it.
    addAndMakeVisible (*knob);
    knob->setVisible (false);

    // The attachment listens to the knob's slider and unregisters from it when destroyed, so it
    // has to be destroyed before the knob. Keep that in mind when changing the order in which the
    // two containers are emptied.
    halvane::editor::addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::SliderAttachment> (
        xParameterSliderAttachments, audioProcessor.getParameterTree(), parameterId, knob->getSlider(), true);

    // The slot must be filled before the next line: after the move, knob.get() would give null.
    // The knob itself stays at the same heap address when the owning container grows, so the plain
    // pointer remains valid as long as the knob is owned there.
    xParameterKnobSlots.push_back ({ page, knob.get(), parameterId, group });
    xParameterKnobs.push_back (std::move (knob));
}

// The switch counterpart of addXParameterKnob, with the same hidden start and the same split
// between slot and owner. It needs no change callback for its own drawing, since a button repaints
// itself when its toggle state changes.
void HalvaneStrellAudioProcessorEditor::addXParameterToggle (HalvanePage page, const juce::String& group, const juce::String& label,
                                                             const juce::String& parameterId)
{
    auto button = std::make_unique<juce::TextButton>();
    // RANDOM PHASE is tested first because that label contains ON/OFF as well and would otherwise
    // be shortened. "GLIDE ON/OFF" becomes "ON/OFF", while "RANDOM PHASE ON/OFF" stays whole. The
    // Engine layout sets text again when it places a toggle, so this text lasts only until then.
    const auto text = label.containsIgnoreCase ("RANDOM PHASE") ? label
                      : label.containsIgnoreCase ("ON/OFF")     ? juce::String ("ON/OFF")
                                                                : label;
    button->setButtonText (text);
    button->setClickingTogglesState (true);
    button->setComponentID ("filter-header-toggle");
    // A component does not own its look and feel, so the shared object has to outlive the button
    // or be detached from it first.
    button->setLookAndFeel (&halvane::editor::halvaneButtonLookAndFeel());
    button->setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.2f));
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::white.withAlpha (0.78f));
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white.withAlpha (0.92f));

    addAndMakeVisible (*button);
    button->setVisible (false);

    halvane::editor::addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        xParameterButtonAttachments, audioProcessor.getParameterTree(), parameterId, *button);

    // As with the knobs, the pointer is taken before ownership moves on the next line. Slot order
    // again fixes the index by which the layout finds the toggle.
    xParameterButtonSlots.push_back ({ page, button.get(), parameterId, group });
    xParameterButtons.push_back (std::move (button));
}

namespace
{
namespace xlayout = halvane::editor::xpage::layout;

using KnobGroups = std::map<juce::String, std::vector<HalvaneStrellAudioProcessorEditor::PageKnob*>>;
using ToggleGroups = std::map<juce::String, std::vector<juce::TextButton*>>;

void placeKnob (HalvaneStrellAudioProcessorEditor::PageKnob& knob, juce::Rectangle<int> bounds)
{
    knob.setCompactLayout (true);
    knob.setBounds (bounds);
}

// The group's knobs from index `from` on, put on the places in order (as many as both have).
void placeKnobs (const std::vector<HalvaneStrellAudioProcessorEditor::PageKnob*>& knobs, size_t from,
                 const std::vector<juce::Rectangle<int>>& places)
{
    // Stops at the shorter of the two lists, so neither a missing knob nor a missing place is an
    // error. With five knobs, from = 3 and two places, knobs 3 and 4 are placed. Knobs left over
    // keep the empty bounds that the layout pass gave them and so do not appear.
    for (size_t i = 0; i < places.size() && from + i < knobs.size(); ++i)
        placeKnob (*knobs[from + i], places[i]);
}

// The number of group members from `from` that a row of at most `limit` places will hold.
int rowCount (size_t groupSize, size_t from, int limit) { return groupSize > from ? juce::jmin ((int) (groupSize - from), limit) : 0; }

// Applies the whole appearance in one go and is run again at each Engine layout, so it overrides
// what addXParameterToggle set. A lasting change to an Engine toggle's text, ID or colours belongs
// here or in its callers, not in the creation code.
void styleToggle (juce::TextButton& toggle, const juce::String& text, const juce::String& componentId, juce::Colour offText,
                  juce::Colour onText)
{
    toggle.setComponentID (componentId);
    toggle.setLookAndFeel (&halvane::editor::halvaneButtonLookAndFeel());
    toggle.setColour (juce::TextButton::buttonColourId, juce::Colours::black.withAlpha (0.2f));
    toggle.setColour (juce::TextButton::textColourOffId, offText);
    toggle.setColour (juce::TextButton::textColourOnId, onText);
    toggle.setButtonText (text);
}

void styleHeaderToggle (juce::TextButton& toggle, const juce::String& text)
{
    styleToggle (toggle, text, "engine-header-toggle", juce::Colours::white.withAlpha (0.78f), juce::Colours::white.withAlpha (0.92f));
}

// The explicit repaint covers a change of component ID, which does not invalidate a component by
// itself although a look and feel may draw by it.
void placeToggle (juce::TextButton& toggle, juce::Rectangle<int> bounds)
{
    toggle.setBounds (bounds);
    toggle.repaint();
}

// Gives null past the end, so each caller can skip a control the group lacks instead of indexing
// out of range. Group elements have to be pointers, as the auto* return type demands.
template <typename Group>
auto* member (const Group& group, size_t index)
{
    return index < group.size() ? group[index] : nullptr;
}

// Places one Engine module. Knobs and toggles arrive in slot order, and the fixed indexes below
// depend on it. A title that matches no branch places nothing, so a new Engine module needs its
// own branch as well as table rows.
void layoutEngineModule (const xpage::Module& module, const std::vector<HalvaneStrellAudioProcessorEditor::PageKnob*>& knobs,
                         const std::vector<juce::TextButton*>& toggles)
{
    // A juce::String makes the comparisons below go by text rather than by address.
    const juce::String title (module.title);
    const auto bounds = module.bounds();

    if (title == "OSCILLATOR 1" || title == "OSCILLATOR 2")
    {
        placeKnobs (knobs, 0, xlayout::oscillatorKnobs (bounds));
    }
    else if (title == "MIX & PWM")
    {
        // Knob 0 is the mix and each side has up to two knobs after it. With the table's five
        // knobs the counts are min(5 - 1, 2) = 2 and min(5 - 3, 2) = 2; with only four, the second
        // side would get min(4 - 3, 2) = 1.
        const auto mix = xlayout::mixPwm (bounds, rowCount (knobs.size(), 1, 2), rowCount (knobs.size(), 3, 2));

        if (auto* knob = member (knobs, 0))
            placeKnob (*knob, mix.mixKnob);

        for (size_t side = 0; side < 2; ++side)
        {
            if (auto* toggle = member (toggles, side))
            {
                styleHeaderToggle (*toggle, "ON/OFF");
                placeToggle (*toggle, mix.toggles[side]);
            }

            // Side 0 starts at knob 1 and side 1 at knob 3. The step of two is the same limit as
            // in the counts above, so the two must change together.
            placeKnobs (knobs, 1 + 2 * side, mix.knobs[side]);
        }
    }
    else if (title == "UNISON" || title == "GLIDE")
    {
        const auto isUnison = title == "UNISON";
        // Counts knobs only, as the toggle has a place of its own. Both modules have three knobs
        // in the table, which is also the limit; a fourth would get no place.
        const auto count = rowCount (knobs.size(), 0, 3);
        const auto row = isUnison ? xlayout::unison (bounds, count) : xlayout::glide (bounds, count);

        if (auto* toggle = member (toggles, 0))
        {
            // Replaces the short "ON/OFF" that the glide toggle was created with, so the label
            // names what it switches.
            styleHeaderToggle (*toggle, isUnison ? "RANDOM PHASE ON/OFF" : "GLIDE ON/OFF");
            placeToggle (*toggle, row.toggle);
        }

        placeKnobs (knobs, 0, row.knobs);
    }
    else if (title == "GAIN")
    {
        const auto gain = xlayout::gain (bounds);

        if (auto* toggle = member (toggles, 0))
        {
            // The text is broken over two lines, and off and on differ in hue, red against green.
            // The header toggles differ only slightly in opacity, so this one shows its state by
            // the text colour as well.
            styleToggle (*toggle, "SOFT CLIP\nON/OFF", "engine-status-toggle", juce::Colour (255, 92, 96), juce::Colour (100, 235, 132));
            placeToggle (*toggle, gain.toggle);
        }

        if (auto* knob = member (knobs, 0))
            placeKnob (*knob, gain.knob);
    }
}
} // namespace

// Works in two passes: it first empties the bounds of all slots, then gives places to the current
// page's controls. Starting from empty bounds means that a control which finds no module or no
// place cannot linger where an earlier layout put it.
void HalvaneStrellAudioProcessorEditor::layoutXParameterKnobs()
{
    // Another page's controls are hidden before they are emptied: moving a control that shows asks the
    // window whether it is minimised, which on X11 is a round trip to the server per control.
    for (const auto& slot : xParameterKnobSlots)
    {
        if (slot.page != currentPage)
            slot.knob->setVisible (false);

        slot.knob->setBounds ({});
    }

    for (const auto& slot : xParameterButtonSlots)
    {
        if (slot.page != currentPage)
            slot.button->setVisible (false);

        slot.button->setBounds ({});
    }

    // A page without generic modules ends here, with the controls of the other pages already
    // hidden and emptied. Moving this return above the loops would leave the last page's controls
    // on screen.
    const auto modules = xpage::modulesForPage ((int) currentPage);

    if (modules.isEmpty())
        return;

    // The maps are rebuilt at each layout and hold plain pointers, so nothing has to be kept in
    // step with the slots. Pushing back in slot order preserves the table order inside each group,
    // which the index-based placing relies on.
    KnobGroups knobGroups;
    ToggleGroups toggleGroups;

    for (const auto& slot : xParameterKnobSlots)
        if (slot.page == currentPage && slot.knob != nullptr)
            knobGroups[slot.groupTitle].push_back (slot.knob);

    for (const auto& slot : xParameterButtonSlots)
        if (slot.page == currentPage && slot.button != nullptr)
            toggleGroups[slot.groupTitle].push_back (slot.button);

    // Lasting empty lists let the references below bind to an existing vector in both cases,
    // without copying a group or referring to a temporary.
    static const std::vector<PageKnob*> noKnobs;
    static const std::vector<juce::TextButton*> noToggles;

    for (const auto& module : modules)
    {
        const auto knobsAt = knobGroups.find (module.title);
        const auto togglesAt = toggleGroups.find (module.title);
        const auto& knobs = knobsAt != knobGroups.end() ? knobsAt->second : noKnobs;
        const auto& toggles = togglesAt != toggleGroups.end() ? togglesAt->second : noToggles;
        const auto bounds = module.bounds();
        // The row and grid layouts receive the actual number of knobs, so they can divide the
        // module by it. Toggles are not counted and are placed only on the Engine page, the one
        // page with switches in the table.
        const auto count = (int) knobs.size();

        // The last branch takes any remaining page that has modules, which for the table's pages
        // means Drift. A further page with modules would get the Drift row until it has a branch
        // of its own.
        if (currentPage == pageEngine)
            layoutEngineModule (module, knobs, toggles);
        else if (currentPage == pageLayers)
            placeKnobs (knobs, 0, xlayout::layersRow (bounds, count));
        else if (currentPage == pageAura)
            placeKnobs (knobs, 0, xlayout::auraGrid (bounds, count));
        else
            placeKnobs (knobs, 0, xlayout::driftRow (bounds, count));
    }
}

// The timer's repaint on these pages: only the pictures that would look different. In silence nothing
// moves, so nothing is repainted. The knobs repaint themselves when their rings move.
void HalvaneStrellAudioProcessorEditor::repaintXPageLiveAreas()
{
    // The new reading must be stored before the changed areas are worked out; in the opposite
    // order the chips would be compared with the previous tick's LFOs and lag one tick behind.
    if (currentPage == pageEngine)
        readLfos (*this);

    repaintChangedXPageAreas (*this, true);
}

// Draws the live visuals; the background and panels are in the window's still picture. The area the
// editor passes is not used: the frame is fixed in page coordinates.
void HalvaneStrellAudioProcessorEditor::paintXPagePlaceholder (juce::Graphics& g, juce::Rectangle<float>)
{
    // Only the Engine page's chips read the LFOs: the copy the last tick made, or one now if none was.
    if (currentPage == pageEngine && ! xPagePictures.holdsLfo())
        readLfos (*this);

    // Unlike the LFO copy, activity, phase and parameter values are fetched anew for each paint,
    // so a repaint for some other reason, such as uncovering the window, also shows current
    // values.
    xPagePictures.paint (g, (int) currentPage, currentInputs (*this));
}
