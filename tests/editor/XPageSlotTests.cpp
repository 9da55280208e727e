// The generic pages' 84 knobs and 5 switches: created in the table's order with their labels, ids, value
// styles and looks, bound to the parameter tree, and in step where two knobs share one parameter.

#include "editor/controls/ValueStyles.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/support/EditorFixture.h"

#include <regex>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
using halvane::editor::ValueStyle;

namespace
{
// One expected widget per row. The row order is part of the test, because the creation test walks
// the table from top to bottom while indexing the editor's knob and button vectors, so a row moved
// or inserted shifts each comparison after it.
struct SlotRow
{
    Editor::HalvanePage page;
    const char* group;
    // For a knob this is its title. For a switch it is not compared, since the switch texts have
    // their own list in the creation test: the row "OSC1 PWM ON/OFF" belongs to a button that
    // reads "ON/OFF" when created.
    const char* label;
    // Not unique across the table: ten ids appear in two rows on different pages, such as
    // osc1Drift on Engine and again on Drift.
    const char* id;
    // Any other number is a ValueStyle cast to int, and it must also have an entry in
    // stylePatterns, or the default-value test stops at that slot.
    int style; // -1: a switch
};

// The slot table as the pages define it, in creation order: Engine, Drift, Layers, Aura.
const SlotRow slotRows[] = {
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

// What each style used on these pages may show.
const std::pair<int, const char*> stylePatterns[] = {
    { 0, R"(\d{1,3}%)" },
    { 2, R"([+-]?\d{1,3}%)" },
    { 5, R"([+-]?\d{1,2} st)" },
    { 6, R"([+-]?\d{1,3} ct)" },
    { 7, R"(\d{1,2})" },
    { 8, R"(MUTE|[+-]?\d{1,2} dB)" },
    { 9, R"(\d{1,2}%)" },
    { 10, R"(\d{1,2} ct)" },
    { 11, R"(\d{1,3} ms|\d\.\d\d s)" },
    { 17, R"(\d{3} Hz|\d{1,2}\.\d{1,2} kHz)" },
    { 18, R"(\d\.\d{3} Hz)" },
    { 32, R"(SINE|SQUARE|TRIANGLE|SAW|PULSE)" },
    { 37, R"(CLEAR|GLASS|DUST|VAPOR)" },
};

// Searches stylePatterns from the top and returns the first match, so style 9 gives the pattern
// for one or two digits and a percent sign.
const char* patternFor (int style)
{
    for (const auto& [s, pattern] : stylePatterns)
        if (s == style)
            return pattern;

    // A style without a pattern gives null. Callers must check for that before building a
    // std::regex, which may not be constructed from a null pointer.
    return nullptr;
}

// Collects the indices of all knob slots bound to an id, in creation order. With the table's
// order, osc1Drift gives 5 (Engine) and 28 (Drift), while oscMix gives just 12. The result is
// empty for an id without a knob, switches included, so calling front() on it needs an id known to
// have one.
std::vector<int> slotsFor (const Editor& e, const juce::String& id)
{
    std::vector<int> found;

    for (size_t i = 0; i < e.xParameterKnobSlots.size(); ++i)
        if (e.xParameterKnobSlots[i].parameterId == id)
            found.push_back ((int) i);

    return found;
}

// A user's turn of a knob: the slider moves inside a drag gesture, as the attachment expects.
void turn (juce::Slider& slider, double value)
{
    slider.startedDragging();
    // Synchronous notification runs the slider's listeners before setValue returns, so callers can
    // compare the parameter and the other knob straight after the turn. A value equal to the
    // current one would notify nobody.
    slider.setValue (value, juce::sendNotificationSync);
    slider.stoppedDragging();
}
} // namespace

// Walks the table once and matches each row against the next unused knob or button slot, then
// checks the switches' texts and looks in a second pass.
TEST (XPageSlots, CreatedInTableOrderWithLabelsIdsStylesAndLooks)
{
    OpenEditor open;
    auto& e = open.editor();

    // The counts are asserted first because the loop below indexes these vectors without further
    // checks. The 84 knobs are 24 on Engine, 16 on Drift, 20 on Layers and 24 on Aura; all five
    // switches are on Engine.
    ASSERT_EQ (e.xParameterKnobSlots.size(), 84u);
    ASSERT_EQ (e.xParameterKnobs.size(), 84u);
    ASSERT_EQ (e.xParameterButtonSlots.size(), 5u);
    ASSERT_EQ (e.xParameterButtons.size(), 5u);

    // Knobs and switches are mixed in the table but stored in separate vectors, so each kind has
    // its own position. "Voices" is the twentieth row, yet its knob index is 17, because two
    // switches come before it.
    size_t knob = 0, toggle = 0;
    // Starts below the first valid child index, so a widget at index 0 still counts as later than
    // the start.
    int lastChildIndex = -1;

    for (const auto& row : slotRows)
    {
        juce::Component* widget = nullptr;

        if (row.style < 0)
        {
            const auto& slot = e.xParameterButtonSlots[toggle];
            ASSERT_NE (slot.button, nullptr);
            // Slots and widgets are parallel vectors: the slot holds a plain pointer to the widget
            // held at the same index. If the two got out of step, a slot would describe one widget
            // and point to another.
            EXPECT_EQ (slot.button, e.xParameterButtons[toggle].get());
            EXPECT_EQ (slot.page, row.page);
            EXPECT_EQ (slot.groupTitle, row.group);
            EXPECT_EQ (slot.parameterId, row.id);
            // Without this a click would leave the toggle state as it was, and the switch could
            // not change its parameter.
            EXPECT_TRUE (slot.button->getClickingTogglesState());
            widget = slot.button;
            ++toggle;
        }
        else
        {
            const auto& slot = e.xParameterKnobSlots[knob];
            ASSERT_NE (slot.knob, nullptr) << row.id;
            EXPECT_EQ (slot.knob, e.xParameterKnobs[knob].get());
            EXPECT_EQ (slot.page, row.page) << row.id;
            EXPECT_EQ (slot.groupTitle, row.group) << row.id;
            EXPECT_EQ (slot.parameterId, row.id);
            EXPECT_EQ (slot.knob->getTitle(), row.label) << row.id;
            // Both sides are compared as integers because the table stores the style as a number,
            // leaving room for -1 as the switch marker.
            EXPECT_EQ ((int) slot.knob->getValueStyle(), row.style) << row.id;
            EXPECT_EQ (slot.knob->getAccent(), Editor::getPageAccent (row.page)) << row.id;
            EXPECT_TRUE (slot.knob->isCompactLayout()) << row.id;
            widget = slot.knob;
            ++knob;
        }

        // Children are appended as they are made, so their order is the creation order.
        const auto childIndex = e.getIndexOfChildComponent (widget);
        // Knobs and switches share this one sequence. Other children may sit between them, as the
        // index has to grow but not by exactly one. A widget that was not added to the editor has
        // index -1 and fails here too.
        EXPECT_GT (childIndex, lastChildIndex) << row.id;
        lastChildIndex = childIndex;

        // On the main page, where the editor opens, none of them shows or has a place.
        EXPECT_FALSE (widget->isVisible()) << row.id;
        EXPECT_TRUE (widget->getBounds().isEmpty()) << row.id;
    }

    // Switches as created, before any page has laid them out.
    const char* const texts[] = { "ON/OFF", "ON/OFF", "RANDOM PHASE ON/OFF", "ON/OFF", "ON/OFF" };

    for (size_t i = 0; i < 5; ++i)
    {
        const auto& button = *e.xParameterButtons[i];
        EXPECT_EQ (button.getButtonText(), texts[i]);
        EXPECT_EQ (button.getComponentID(), "filter-header-toggle");
        // Compared by address: each switch must use the one shared look-and-feel object, not
        // another instance of the same class.
        EXPECT_EQ (&button.getLookAndFeel(), &halvane::editor::halvaneButtonLookAndFeel());
        EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId), juce::Colours::black.withAlpha (0.2f));
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colours::white.withAlpha (0.78f));
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOnId), juce::Colours::white.withAlpha (0.92f));
    }
}

// Every slot names a parameter of the tree, its style can show that parameter's default, a style with
// steps fits the parameter's own steps (so the knob never nudges a value it is shown), and the knob shows
// the parameter's current value.
TEST (XPageSlots, EveryIdExistsAndEveryStyleFormatsItsDefault)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& tree = open.live.tree();

    for (const auto& slot : e.xParameterKnobSlots)
    {
        // An id missing from the tree gives a null pointer here, and the assertion below then ends
        // the test before it is used.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (tree.getParameter (slot.parameterId));
        ASSERT_NE (parameter, nullptr) << slot.parameterId;

        const auto style = slot.knob->getValueStyle();
        // JUCE reports the default as a normalised value from 0 to 1, and formatValue is given it
        // in that form. For osc1PulseWidth the resulting text is "50%".
        const auto defaultValue = (double) parameter->getDefaultValue();
        const auto text = halvane::editor::formatValue (style, defaultValue);
        const auto* pattern = patternFor ((int) style);
        ASSERT_NE (pattern, nullptr) << slot.parameterId;
        // regex_match has to cover the whole text, so stray characters fail. "100%" would pass for
        // style 0, which allows three digits, but not for style 9, which allows two.
        EXPECT_TRUE (std::regex_match (text.toStdString(), std::regex (pattern))) << slot.parameterId << ": " << text;

        const auto steps = halvane::editor::getDiscreteSelectorStepCount (style);

        // Styles with one step or fewer are skipped, which also keeps the division by steps - 1
        // away from zero.
        if (steps > 1)
        {
            EXPECT_NEAR (halvane::editor::snapToDiscreteSelectorStep (style, defaultValue), defaultValue, 1.0e-6) << slot.parameterId;
            // The steps spread evenly over 0 to 1 with both ends included, so there is one gap
            // fewer than there are steps. Five steps need an interval of 1 / 4 = 0.25 and land on
            // 0, 0.25, 0.5, 0.75 and 1.
            EXPECT_NEAR (parameter->getNormalisableRange().interval, 1.0f / (float) (steps - 1), 1.0e-6f) << slot.parameterId;
        }

        EXPECT_EQ (slot.knob->getValueText(), halvane::editor::formatValue (style, parameter->getValue())) << slot.parameterId;
        // The slider works in the parameter's normalised range, so the two values compare directly
        // without conversion.
        EXPECT_NEAR (slot.knob->getSlider().getValue(), parameter->getValue(), 1.0e-6) << slot.parameterId;
    }

    // A few defaults read the way a musician expects.
    const std::pair<const char*, const char*> expected[] = {
        { "osc1Wave", "SINE" }, { "auraCharacter", "CLEAR" }, { "unisonVoices", "4" },     { "osc1Coarse", "0 st" },
        { "osc2Fine", "0 ct" }, { "glideTime", "0 ms" },      { "osc1PulseWidth", "50%" }, { "auraRate", "0.045 Hz" },
    };

    for (const auto& [id, text] : expected)
    {
        // The first slot is enough even for glideTime, which has two knobs, because both of its
        // rows use style 11.
        const auto index = slotsFor (e, id).front();
        const auto* parameter = tree.getParameter (id);
        // The default is formatted with the knob's own style instead of reading the knob's text,
        // so the check does not depend on the parameter's current value.
        EXPECT_EQ (halvane::editor::formatValue (e.xParameterKnobSlots[(size_t) index].knob->getValueStyle(), parameter->getDefaultValue()),
                   text)
            << id;
    }
}

// Drives each shared parameter from three sides in turn: the host, the first knob, then the
// second. The first eight ids pair Engine with Drift, the last two Layers with Aura.
TEST (XPageSlots, ParametersWithTwoKnobsKeepBothBoundAndInStep)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& tree = open.live.tree();

    const char* const shared[] = { "osc1Drift",    "osc2Drift",   "osc1Shape", "osc2Shape",     "voiceVariation",
                                   "unisonSpread", "unisonPhase", "glideTime", "textureMotion", "textureStereo" };

    for (const auto* id : shared)
    {
        const auto slots = slotsFor (e, id);
        // Must stop the test on a wrong count, since the next lines read both entries.
        ASSERT_EQ (slots.size(), 2u) << id;
        auto& first = e.xParameterKnobSlots[(size_t) slots[0]];
        auto& second = e.xParameterKnobSlots[(size_t) slots[1]];
        EXPECT_NE (first.page, second.page) << id;
        auto* parameter = tree.getParameter (id);

        // The host moves the parameter: both knobs follow.
        open.live.setParameter (id, 0.25f);
        // The values 0.25, 0.75 and 0.5 differ so that a knob left behind still shows the previous
        // number and fails. They must also come back unrounded, so an id added to this list needs
        // a parameter without steps that would move them.
        EXPECT_NEAR (first.knob->getSlider().getValue(), 0.25, 1.0e-6) << id;
        EXPECT_NEAR (second.knob->getSlider().getValue(), 0.25, 1.0e-6) << id;

        // Either knob turned by the user moves the parameter and the other knob.
        turn (first.knob->getSlider(), 0.75);
        EXPECT_NEAR (parameter->getValue(), 0.75f, 1.0e-6f) << id;
        EXPECT_NEAR (second.knob->getSlider().getValue(), 0.75, 1.0e-6) << id;
        // Equal texts can be expected because both rows of each shared id carry the same style,
        // even where the labels differ, as with "Stereo" and "Width" for textureStereo.
        EXPECT_EQ (second.knob->getValueText(), first.knob->getValueText()) << id;

        turn (second.knob->getSlider(), 0.5);
        EXPECT_NEAR (parameter->getValue(), 0.5f, 1.0e-6f) << id;
        EXPECT_NEAR (first.knob->getSlider().getValue(), 0.5, 1.0e-6) << id;
    }

    // Exactly these ten: no other id has two knobs.
    std::map<juce::String, int> counts;

    // A new key starts at zero, so the map ends with 74 ids: 64 counted once and ten counted
    // twice, which makes up the 84 slots.
    for (const auto& slot : e.xParameterKnobSlots)
        ++counts[slot.parameterId];

    // The init-capture is needed because C++17 does not let a lambda capture a structured binding
    // directly.
    for (const auto& [id, count] : counts)
        EXPECT_EQ (count, std::find_if (std::begin (shared), std::end (shared), [&id = id] (const char* s) { return id == s; })
                                  != std::end (shared)
                              ? 2
                              : 1)
            << id;
}

// Checks both directions for each switch: a click has to reach the parameter, and a host change
// has to reach the button.
TEST (XPageSlots, SwitchesAreBoundToTheirParameters)
{
    OpenEditor open;
    auto& e = open.editor();
    auto& tree = open.live.tree();
    // All five switches belong to the Engine page, so one page change covers the whole loop.
    e.switchToPage (Editor::pageEngine);

    for (const auto& slot : e.xParameterButtonSlots)
    {
        auto* parameter = tree.getParameter (slot.parameterId);
        ASSERT_NE (parameter, nullptr) << slot.parameterId;

        // The normalised value is read as on from 0.5 upwards, which turns it into a bool that can
        // be compared with the toggle state.
        const auto before = parameter->getValue() >= 0.5f;
        EXPECT_EQ (slot.button->getToggleState(), before) << slot.parameterId;

        // triggerClick posts the click as a message instead of performing it at once, so the
        // messages must be pumped before the parameter is read.
        slot.button->triggerClick();
        pumpMessages();
        EXPECT_EQ (parameter->getValue() >= 0.5f, ! before) << slot.parameterId;

        // Goes back to the starting state from the host's side. The click has just flipped the
        // parameter, so this is a real change that the button must follow.
        open.live.setParameter (slot.parameterId, before ? 1.0f : 0.0f);
        EXPECT_EQ (slot.button->getToggleState(), before) << slot.parameterId;
    }
}

// A knob's change repaints the window only while its page shows, so the pictures behind it follow at once.
TEST (XPageSlots, AKnobChangeRepaintsOnlyWhileItsPageShows)
{
    OpenEditor open;
    auto& e = open.editor();
    // JUCE ignores repaint requests on a component that is not visible, so the editor has to be
    // visible for a count of zero to mean anything.
    e.setVisible (true);

    // oscMix has a single knob, on Engine, so with Layers showing no visible knob depends on it.
    e.switchToPage (Editor::pageLayers);
    {
        // Created after the page change and limited to this block, so that it watches the
        // parameter change and not the switch of pages.
        RepaintCounter repaints (e);
        open.live.setParameter ("oscMix", 0.2f);
        EXPECT_EQ (repaints.count(), 0);
    }

    const auto index = (size_t) slotsFor (e, "oscMix").front();
    // The hidden knob must still have taken the new value: what is held back is the repaint, not
    // the update.
    EXPECT_NEAR (e.xParameterKnobSlots[index].knob->getSlider().getValue(), 0.2, 1.0e-6);

    e.switchToPage (Editor::pageEngine);
    {
        RepaintCounter repaints (e);
        // Has to differ from the 0.2 set earlier, or there would be no change to cause a repaint.
        open.live.setParameter ("oscMix", 0.7f);
        // A lower bound, because one change may lead to more than one repaint.
        EXPECT_GE (repaints.count(), 1);
    }
}
