/*
 * Builds and runs the filter page: knobs, combo boxes, switches, an envelope graph and three
 * painted displays, with attachments tying the controls to the processor's parameter tree. On a
 * tick, refreshFromProcessor moves the motion phase on and stores new live values, then compares
 * what a display would show with what was last requested for it and repaints where they differ.
 * Painting reads the parameters afresh and lays the moving parts over a still picture identified
 * by stillKey. A drag in a response plot lasts from mouseDown to endResponseDrag, with two
 * parameter pointers held and their host gestures open in between. Tables and control arrays are
 * matched by index, and painting and hit tests rely on the areas that resized has set.
 */
#include "editor/pages/FilterPage.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/pages/KnobTable.h"
#include "editor/pages/ModulePanel.h"
#include "editor/render/PanelFill.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <utility>

namespace halvane::editor
{
namespace
{
// Row order is the knob index: rows 0-5, 6-11, 12-17 and 18-23 are the knob rows that resized lays
// out from first knobs 0, 6, 12 and 18. Attachments, modulation rings and getKnobParameterId work
// from the same table, so moving a row moves the knob on the page, and motionKnob has to follow.
const std::array<KnobSpec, FilterPage::numKnobs> knobTable { {
    { "Cutoff", "filter1Cutoff", ValueStyle::filterCutoff, 0xe0e4f0 },
    { "Resonance", "filter1Resonance", ValueStyle::percent, 0xb8c4de },
    { "Drive", "filter1Drive", ValueStyle::percent, 0x9cb0d2 },
    { "Key Track", "filter1KeyTrack", ValueStyle::percent, 0xacb8d4 },
    { "Env Depth", "filter1EnvAmount", ValueStyle::filterEnvDepthPercent, 0xd8deec },
    { "Velocity", "filter1Velocity", ValueStyle::percent, 0x924e66 },
    { "Cutoff", "filter2Cutoff", ValueStyle::filterCutoff, 0xc4cee6 },
    { "Resonance", "filter2Resonance", ValueStyle::percent, 0xa6b8da },
    { "Drive", "filter2Drive", ValueStyle::percent, 0x8ea6ce },
    { "Key Track", "filter2KeyTrack", ValueStyle::percent, 0x9eb0d2 },
    { "Env Depth", "filter2EnvAmount", ValueStyle::filterEnvDepthPercent, 0xccd6ea },
    { "Balance", "filterBalance", ValueStyle::percent, 0x964862 },
    { "Attack", "filterEnvAttack", ValueStyle::attackTime, 0x944660 },
    { "Decay", "filterEnvDecay", ValueStyle::decayTime, 0xc2cce4 },
    { "Sustain", "filterEnvSustain", ValueStyle::sustainPercent, 0xd8deec },
    { "Release", "filterEnvRelease", ValueStyle::releaseTime, 0xbcc6de },
    { "Curve", "filterEnvCurve", ValueStyle::bipolarPercent, 0xaebcda },
    { "Velocity", "filterEnvVelocity", ValueStyle::percent, 0x863e58 },
    { "Formant", "filterFormantShift", ValueStyle::bipolarPercent, 0xdae0ee },
    { "Air Damping", "filterAirDamping", ValueStyle::percent, 0xb8c6e0 },
    { "Low Focus", "filterLowFocus", ValueStyle::percent, 0x9cb2d8 },
    { "Harmonic", "filterHarmonicTracking", ValueStyle::percent, 0xaabcdc },
    { "Stereo", "filterStereo", ValueStyle::percent, 0xc6d0e6 },
    { "Motion", "filterMotion", ValueStyle::percent, 0x944660 },
} };

// Index of the filterMotion row, the last one in knobTable; advanceMotionPhase reads that knob's
// slider directly.
constexpr int motionKnob = 23;

// Matched by index with comboCaptions, the boxes and the item lists in the constructor: 0-2 sit in
// filter one's panel, 3-5 in filter two's and 6 in the character panel.
const char* const comboIds[FilterPage::numComboBoxes] = { "filter1Model", "filter1Mode",  "filter1Slope", "filter2Model",
                                                          "filter2Mode",  "filter2Slope", "filterRouting" };
const char* const comboCaptions[FilterPage::numComboBoxes] = { "MODEL", "MODE", "SLOPE", "MODEL", "MODE", "SLOPE", "ROUTING" };
const char* const switchIds[FilterPage::numSwitches] = { "filter1Enabled", "filter2Enabled", "filterEnvEnabled" };

struct ModuleInfo
{
    const char* title;
    const char* subtitle;
    juce::Colour colour;
};

// Indexed as filter one, filter two, envelope, character. drawModule recognises the first three by
// their title text, so a panel with a header switch must be drawn with its title from this table
// to get the gap for the switch.
const ModuleInfo moduleTable[4] = {
    { "FILTER ONE", "Primary contour and articulation", { 218, 224, 238 } },
    { "FILTER TWO", "Secondary colour and routing balance", { 162, 184, 220 } },
    { "FILTER ENVELOPE", "Independent per-voice spectral ADSR", { 150, 72, 98 } },
    { "SPECTRAL CHARACTER", "Formant, damping, focus and stereo motion", { 178, 190, 220 } },
};

// Used both to measure a title and to draw it. If the two sizes differed, the switch placed after
// the title would no longer line up with the text.
constexpr float titleFontHeight = 11.6f;

// Widens a repaint by 4 px on each side for drawing that reaches past the display's own rectangle:
// 200 x 91 becomes 208 x 99. The size is held at 0 or more in case a very small page gave a
// negative one.
juce::Rectangle<int> grownForRepaint (juce::Rectangle<int> area)
{
    return { area.getX() - 4, area.getY() - 4, std::max (area.getWidth() + 8, 0), std::max (area.getHeight() + 8, 0) };
}

int titleWidth (const juce::String& title) { return juce::roundToInt (textWidth (makeFont (titleFontHeight), title)); }

// One style for both passes: paintStill fills the panel bodies with it and drawModule draws the
// outlines over them, so the two keep the same shape.
const modulepanel::Style panelStyle { 0.5f,
                                      12.0f,
                                      0.32f,
                                      0.11f,
                                      juce::Colour (9, 12, 18).withAlpha (0.96f),
                                      0.44,
                                      juce::Colour (14, 17, 25).withAlpha (0.92f),
                                      0.8,
                                      juce::Colour (10, 13, 20).withAlpha (0.96f),
                                      0.30f,
                                      1.2f,
                                      0.055f,
                                      10.0f };

} // namespace

FilterPage::FilterPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor), knobs (makeKnobs (knobTable)),
      envelopeGraph (processor, "FILTER ADSR", juce::Colour (150, 72, 98), envgraph::Source::filterEnvelope, "filterEnvAttack",
                     "filterEnvDecay", "filterEnvSustain", "filterEnvRelease")
{
    // The backdrop is only an 8 % black tint, so the parent has to paint what lies behind the
    // page.
    setOpaque (false);

    // Items go in before createAttachments runs, because a JUCE combo box attachment turns the
    // parameter's value into an item position using the number of items present. The names must
    // therefore stand in the order of the parameter's choices.
    configureComboBox (comboBoxes[0], { "Silk", "Ladder", "Ripple" });
    configureComboBox (comboBoxes[1], { "Low Pass", "Band Pass", "High Pass", "Notch" });
    configureComboBox (comboBoxes[2], { "12 dB", "24 dB" });
    configureComboBox (comboBoxes[3], { "Silk", "Ladder", "Ripple" });
    configureComboBox (comboBoxes[4], { "Low Pass", "Band Pass", "High Pass", "Notch" });
    configureComboBox (comboBoxes[5], { "12 dB", "24 dB" });
    configureComboBox (comboBoxes[6], { "Serial", "Parallel", "Split" });

    configureHeaderToggle (switches[0], "ON / OFF", 0.78f);
    configureHeaderToggle (switches[1], "ON / OFF", 0.78f);
    configureHeaderToggle (switches[2], "ENV", 0.78f);

    // A click repaints the whole panel at once instead of waiting for the next tick to notice the
    // change.
    switches[0].onClick = [this] { repaint (filterOneArea); };
    switches[1].onClick = [this] { repaint (filterTwoArea); };
    switches[2].onClick = [this]
    {
        repaint (filterEnvelopeArea);
        repaint (grownForRepaint (filterOneResponseArea));
        repaint (grownForRepaint (filterTwoResponseArea));
    };

    for (auto& knob : knobs)
    {
        knob.setCompactLayout (true);
        addAndMakeVisible (knob);
    }

    addAndMakeVisible (envelopeGraph);

    for (auto& box : comboBoxes)
    {
        box.onChange = [this] { repaint(); };
        addAndMakeVisible (box);
    }

    for (auto& button : switches)
        addAndMakeVisible (button);

    createAttachments();
    // Comes last, once the controls that a tick touches are set up. visibilityChanged makes the
    // same call, so the timer follows the page as it is shown and hidden.
    runTimerWhileVisible (*this, *this, tickHz);
}

FilterPage::~FilterPage()
{
    // Stopped first, so no further tick reaches a page that is being taken apart.
    stopTimer();

    // Closing the window mid-drag still ends every host gesture the page opened.
    endResponseDrag();
    gestureGuard.endOpenGesturesAndDetach();

    // Attachments hold references to the controls and listen to them, so they are dropped while
    // the controls still exist.
    buttonAttachments.clear();
    comboAttachments.clear();
    sliderAttachments.clear();

    // Switches and boxes let go of the shared look-and-feel before they are destroyed, since JUCE
    // expects a look-and-feel to have no users left when it is deleted.
    for (auto& button : switches)
        button.setLookAndFeel (nullptr);

    for (auto& box : comboBoxes)
        box.setLookAndFeel (nullptr);
}

void FilterPage::createAttachments()
{
    auto& tree = processorRef.getParameterTree();

    bindKnobs (knobs, knobTable, tree, sliderAttachments, gestureGuard);

    for (int i = 0; i < numComboBoxes; ++i)
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (comboAttachments, tree, comboIds[i],
                                                                                                comboBoxes[(size_t) i]);

    for (int i = 0; i < numSwitches; ++i)
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ButtonAttachment> (buttonAttachments, tree, switchIds[i],
                                                                                              switches[(size_t) i]);
}

juce::String FilterPage::getKnobParameterId (int index)
{
    // An index outside 0-23 gives an empty string instead of reading past the table.
    return juce::isPositiveAndBelow (index, numKnobs) ? juce::String (knobTable[(size_t) index].parameterId) : juce::String();
}

void FilterPage::configureComboBox (juce::ComboBox& box, std::initializer_list<const char*> items)
{
    box.clear (juce::dontSendNotification);
    // Ids count from 1 because JUCE keeps 0 for "nothing selected"; three names get ids 1, 2 and
    // 3.
    int id = 1;

    for (const auto* item : items)
        box.addItem (item, id++);

    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.10f));
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha (0.80f));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white.withAlpha (0.66f));
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&halvaneComboLookAndFeel());
}

float FilterPage::getParameterValue (const char* parameterId, float fallback) const
{
    return readRawValue (processorRef.getParameterTree(), parameterId).value_or (fallback);
}

//==============================================================================
void FilterPage::placeSwitch (juce::TextButton& button, juce::Rectangle<int> module, const juce::String& title)
{
    // Starts 20 px plus the title's width from the panel's left edge and is 72 px wide. drawModule
    // leaves this stretch free between title and subtitle, so its offsets and these have to change
    // together.
    button.setBounds (module.getX() + 20 + titleWidth (title), module.getY() + 4, 72, 18);
}

void FilterPage::layoutKnobRow (juce::Rectangle<int> rest, int firstKnob)
{
    // At most 96 px of what the rows above left, at the bottom of the module.
    const auto rowHeight = std::min (rest.getHeight(), 96);
    // Six equal widths with five 3 px gaps, rounded down. A rest 458 px wide gives (458 - 15) / 6
    // = 73, so the row takes 6 * 73 + 15 = 453 px and the 5 px left over stay empty on the right.
    const auto knobWidth = (rest.getWidth() - 15) / 6;

    for (int i = 0; i < 6; ++i)
        knobs[(size_t) (firstKnob + i)].setBounds (rest.getX() + i * (knobWidth + 3), rest.getBottom() - rowHeight, knobWidth, rowHeight);
}

void FilterPage::layoutFilterModule (juce::Rectangle<int> module, int firstCombo, int firstKnob, juce::Rectangle<int>& responseArea)
{
    // The rows are cut from the top in turn: 34 px header, 48 px combo row, 2 px gap, 91 px
    // display, 3 px gap. That makes 178 px, and the knobs share the remainder. removeFromTop gives
    // no more than is left, so in a short panel the lower rows shrink to nothing instead of
    // overlapping.
    const auto inner = module.reduced (12);
    auto rest = inner;
    rest.removeFromTop (34);

    const auto comboRow = rest.removeFromTop (48);
    // Two 8 px gaps between three boxes: an inner width of 458 gives (458 - 16) / 3 = 147. The
    // boxes start 15 px down the row, which leaves room above them for the captions of
    // drawComboLabel.
    const auto comboWidth = (inner.getWidth() - 16) / 3;

    for (int i = 0; i < 3; ++i)
        comboBoxes[(size_t) (firstCombo + i)].setBounds (inner.getX() + i * (comboWidth + 8), comboRow.getY() + 15, comboWidth, 27);

    rest.removeFromTop (2);
    // Handed back through the reference, so the caller's member holds the rectangle that painting,
    // repaints and hit tests use later.
    responseArea = rest.removeFromTop (91);
    rest.removeFromTop (3);

    layoutKnobRow (rest, firstKnob);
}

void FilterPage::resized()
{
    // 36 is the 18 px margin on both sides. A page of 1000 x 700 leaves 964 x 664, which splits
    // into columns of 476 + 12 + 476 and rows of 326 + 12 + 326.
    const auto w = std::max (getWidth() - 36, 0);
    const auto h = std::max (getHeight() - 36, 0);
    const auto top = std::min ((h - 12) / 2, h);
    const auto rowGap = std::min (12, h - top);
    // The remainder goes to the second row, so an odd pixel is not lost: with h = 665 the top is
    // 326 and the bottom 327. The right column works the same way.
    const auto bottom = h - top - rowGap;
    const auto left = std::min ((w - 12) / 2, w);
    const auto columnGap = std::min (12, w - left);
    const auto right = w - left - columnGap;

    filterOneArea = { 18, 18, left, top };
    filterTwoArea = { 18 + left + columnGap, 18, right, top };
    filterEnvelopeArea = { 18, 18 + top + rowGap, left, bottom };
    characterArea = { filterTwoArea.getX(), filterEnvelopeArea.getY(), right, bottom };

    // Switch positions and the module layouts below are derived from the four areas, which
    // therefore have to be set first.
    placeSwitch (switches[0], filterOneArea, moduleTable[0].title);
    placeSwitch (switches[1], filterTwoArea, moduleTable[1].title);
    placeSwitch (switches[2], filterEnvelopeArea, moduleTable[2].title);

    layoutFilterModule (filterOneArea, 0, 0, filterOneResponseArea);
    layoutFilterModule (filterTwoArea, 3, 6, filterTwoResponseArea);

    {
        const auto inner = filterEnvelopeArea.reduced (12);
        auto rest = inner;
        rest.removeFromTop (34);
        const auto graphArea = rest.removeFromTop (119);
        envelopeGraph.setBounds (graphArea.getX() + 2, graphArea.getY() + 1, std::max (graphArea.getWidth() - 4, 0),
                                 std::max (graphArea.getHeight() - 2, 0));
        rest.removeFromTop (4);
        // The envelope and character panels use other row heights above their knobs, but since
        // layoutKnobRow works up from the bottom edge, knob rows side by side still line up.
        layoutKnobRow (rest, 12);
    }

    {
        const auto inner = characterArea.reduced (12);
        auto rest = inner;
        rest.removeFromTop (34);
        const auto row = rest.removeFromTop (45);
        // 105 is half the box's width of 210, which centres it in the panel.
        comboBoxes[6].setBounds (inner.getX() + inner.getWidth() / 2 - 105, row.getY() + 15, 210, 27);
        rest.removeFromTop (2);
        characterDisplayArea = rest.removeFromTop (91);
        rest.removeFromTop (3);
        layoutKnobRow (rest, 18);
    }
}

//==============================================================================
void FilterPage::advanceMotionPhase()
{
    // The mode limits which switches keep the picture moving: filter one counts in every mode,
    // filter two up to mode 1 and the envelope up to mode 2. In mode 3 with only filter two on,
    // the phase stands still.
    const auto mode = readPerformanceMode (processorRef.getParameterTree());
    const auto live =
        switches[0].getToggleState() || (mode <= 1 && switches[1].getToggleState()) || (mode <= 2 && switches[2].getToggleState());

    if (live)
    {
        // The scale lowers the knob's value before it is used, so in mode 2 a fully raised knob
        // acts as 0.42, and in higher modes as 0.12.
        const auto scale = mode <= 1 ? 1.0f : (mode == 2 ? 0.42f : 0.12f);
        const auto m = juce::jlimit (0.0f, 1.0f, (float) knobs[motionKnob].getSlider().getValue() * scale);
        const auto a = juce::jlimit (0.0f, 1.0f, processorRef.getGuiOutputActivity());
        // The division by 30 turns a rate per second into a step per tick, so it has to match
        // tickHz. With m and a at 1 the step is 0.8 / 30, or 0.8 cycles a second; with m at 0.5 it
        // is 0.5 * 0.45 / 30 = 0.0075. Because m also sits inside the bracket, speed rises faster
        // than the knob, and at zero output the step is 0.
        motionPhase += m * a * (0.7f * m + 0.1f) / 30.0f;
    }

    // Keeps only the fraction, so 1.01 becomes 0.01. The phase stays below 1 and float steps keep
    // their precision however long the page runs.
    motionPhase -= std::floor (motionPhase);
}

void FilterPage::refreshFromProcessor()
{
    updateModulationRings (knobs, knobTable, processorRef);

    // Phase and live values are updated before repaintDisplaysThatChanged, which compares them
    // with the last request; done afterwards, changes would show a tick late.
    advanceMotionPhase();

    const auto frame = readVoiceTelemetry (processorRef);
    // Both filters take their values from the same frame, and so does the envelope graph, so the
    // three read-outs agree with each other within a tick.
    liveValues[0] = filterresponse::computeLiveValues (frame, 0);
    liveValues[1] = filterresponse::computeLiveValues (frame, 1);
    envelopeGraph.setLiveTelemetry (frame);

    envelopeGraph.repaintIfChanged();
    repaintDisplaysThatChanged();
}

void FilterPage::repaintDisplaysThatChanged()
{
    // A display repaints only when its inputs differ from the last tick's, so in silence, or with every
    // filter off, nothing is repainted; when only the live read-outs moved, only the plot.
    const juce::Rectangle<int> responseAreas[] = { filterOneResponseArea, filterTwoResponseArea };

    for (size_t i = 0; i < 2; ++i)
    {
        const auto model = getFilterResponseModel ((int) i);
        auto& requested = requestedResponse[i];

        // The stored model stays as it was here, so a slow change is measured against the last
        // picture requested and not against the previous tick.
        if (requested.has_value() && filterresponse::drawsTheSame (*requested, model))
            continue;

        // On the first tick there is no stored model, so the whole display is repainted.
        if (requested.has_value() && filterresponse::sameStillParts (*requested, model))
            repaint (filterresponse::movingReach (responseAreas[i]));
        else
            repaint (grownForRepaint (responseAreas[i]));

        requested = model;
    }

    // The phase is part of the comparison and is compared exactly, so any step of the motion
    // repaints the display even when its inputs have not moved.
    const auto character = std::make_pair (characterInputs(), motionPhase);

    if (! requestedCharacter.has_value() || ! filtercharacter::drawsTheSame (requestedCharacter->first, character.first)
        || requestedCharacter->second != character.second)
    {
        requestedCharacter = character;
        repaint (grownForRepaint (characterDisplayArea));
    }
}

//==============================================================================
void FilterPage::visibilityChanged() { runTimerWhileVisible (*this, *this, tickHz); }

void FilterPage::releasePictures() noexcept
{
    pagePicture.release();

    for (auto& pictures : responsePictures)
        pictures.release();

    characterPictures.release();
    envelopeGraph.releasePictures();
}

bool FilterPage::isResponseActive (int filterIndex) const
{
    // Resolved with empty live values, so the answer follows the parameters alone. stillKey uses
    // it, and telemetry must not make the still picture look out of date.
    return filterresponse::resolve (filterresponse::readParameters (processorRef.getParameterTree(), filterIndex), {}, filterIndex).active;
}

std::uint64_t FilterPage::stillKey() const
{
    // Gathers what paintStill depends on that can change: the areas, whether each response is
    // active, and the box bounds that place the captions. Anything new that paintStill reads has
    // to be added here, or an old picture would stay on screen.
    StillKey key;
    key.add (getLocalBounds()).add (filterOneArea).add (filterTwoArea).add (filterEnvelopeArea).add (characterArea);
    key.add (filterOneResponseArea).add (filterTwoResponseArea).add (characterDisplayArea);
    key.add (isResponseActive (0)).add (isResponseActive (1));

    for (const auto& box : comboBoxes)
        key.add (box.getBounds());

    return key.get();
}

void FilterPage::paintStill (juce::Graphics& g) const
{
    // The tint and the panels' shadows and bodies in one pass over their middles: the panels lie 12
    // apart, clear of each other's shadows and outlines.
    std::vector<panelfill::ShadowedPanel> bodies;

    // The number beside each area is its row in moduleTable. Empty areas are left out, as
    // drawModule also does.
    for (const auto& [area, m] : { std::pair { filterOneArea, 0 }, { filterTwoArea, 1 }, { filterEnvelopeArea, 2 }, { characterArea, 3 } })
        if (! area.isEmpty())
            bodies.push_back (modulepanel::shadowedPanel (area, moduleTable[(size_t) m].colour, panelStyle));

    panelfill::paintTintAndPanels (g, juce::Colours::black.withAlpha (0.08f), bodies, panelfill::Blending::everyLayer);

    // The false asks for outline, texts and line only; drawing the bodies again would cover the
    // ones just filled and darken their translucent colours.
    drawModule (g, filterOneArea, moduleTable[0].title, moduleTable[0].subtitle, moduleTable[0].colour, false);
    drawModule (g, filterTwoArea, moduleTable[1].title, moduleTable[1].subtitle, moduleTable[1].colour, false);
    drawModule (g, filterEnvelopeArea, moduleTable[2].title, moduleTable[2].subtitle, moduleTable[2].colour, false);
    drawModule (g, characterArea, moduleTable[3].title, moduleTable[3].subtitle, moduleTable[3].colour, false);

    // The displays' frames, and the captions above the combo boxes, lie clear of each other and of
    // everything drawn after them here, so drawing them ahead of the displays' moving parts gives the
    // same pixels.
    filterresponse::drawBackground (g, filterOneResponseArea, 0, isResponseActive (0));
    filterresponse::drawBackground (g, filterTwoResponseArea, 1, isResponseActive (1));
    filtercharacter::drawBackground (g, characterDisplayArea);

    for (int i = 0; i < numComboBoxes; ++i)
        drawComboLabel (g, comboBoxes[(size_t) i], comboCaptions[i]);
}

void FilterPage::paint (juce::Graphics& g)
{
    // Backdrop, panels, display frames and captions follow only the layout and the filters' switches:
    // in the editor the window keeps them in its picture, elsewhere the page keeps one of its own. The
    // displays' foregrounds are drawn over them.
    if (! isKeptByWindow())
        pagePicture.draw (g, getLocalBounds().toFloat(), stillKey(), [this] (juce::Graphics& still) { paintStill (still); });

    // A tick often repaints a single display, so each foreground is drawn only when the clip
    // touches its area, which spares resolving and drawing the others.
    if (g.clipRegionIntersects (filterOneResponseArea))
        filterresponse::drawForeground (g, filterOneResponseArea, getFilterResponseModel (0), &responsePictures[0]);

    if (g.clipRegionIntersects (filterTwoResponseArea))
        filterresponse::drawForeground (g, filterTwoResponseArea, getFilterResponseModel (1), &responsePictures[1]);

    if (g.clipRegionIntersects (characterDisplayArea))
        filtercharacter::drawForeground (g, characterDisplayArea, characterInputs(), motionPhase, &characterPictures);
}

void FilterPage::drawComboLabel (juce::Graphics& g, const juce::ComboBox& box, const juce::String& text) const
{
    g.setColour (juce::Colours::white.withAlpha (0.52f));
    g.setFont (makeFont (9.5f));
    // The caption takes 13 px starting 15 px above the box, so it ends 2 px short of it.
    g.drawFittedText (text, { box.getX(), box.getY() - 15, box.getWidth(), 13 }, juce::Justification::centred, 1);
}

void FilterPage::drawModule (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& title, const juce::String& subtitle,
                             juce::Colour colour, bool withBody) const
{
    if (bounds.isEmpty())
        return;

    if (withBody)
        modulepanel::drawBody (g, bounds, colour, panelStyle);
    else
        modulepanel::drawOutline (g, bounds, colour, panelStyle);

    const juce::Rectangle<int> band { bounds.getX() + 12, bounds.getY(), std::max (bounds.getWidth() - 24, 0),
                                      std::min (bounds.getHeight(), 26) };
    juce::Rectangle<int> titleBox, subtitleBox;

    // Matched by text, so any other title gets the even split below.
    if (title == moduleTable[0].title || title == moduleTable[1].title || title == moduleTable[2].title)
    {
        // Leave the gap where the module's switch sits.
        const auto tw = titleWidth (title);
        // With a title 70 px wide, measured from the panel's left edge, the title box runs from 12
        // to 84, the switch from 90 to 162, and the subtitle starts at 172. In a narrow panel the
        // widths are cut to the band or to 0.
        titleBox = band.withWidth (std::min (tw + 2, band.getWidth()));
        subtitleBox = { band.getX() + tw + 90, band.getY(), std::max (band.getWidth() - tw - 90, 0), band.getHeight() };
    }
    else
    {
        titleBox = band.withWidth (band.getWidth() / 2);
        subtitleBox = band.withTrimmedLeft (band.getWidth() / 2);
    }

    g.setColour (colour.brighter (0.18f).withAlpha (0.88f));
    g.setFont (makeFont (titleFontHeight));
    g.drawFittedText (title, titleBox, juce::Justification::centredLeft, 1);

    g.setColour (juce::Colours::white.withAlpha (0.62f));
    g.setFont (makeFont (10.0f));
    g.drawFittedText (subtitle, subtitleBox, juce::Justification::centredRight, 1);

    g.setColour (colour.withAlpha (0.18f));
    g.drawHorizontalLine (bounds.getY() + 27, (float) bounds.getX() + 12.0f, (float) (bounds.getRight() - 12));
}

//==============================================================================
filterresponse::DisplayModel FilterPage::getFilterResponseModel (int filterIndex) const
{
    // Any index other than 1 means filter one, which also keeps the liveValues lookup in range.
    // The live part is from the last tick while the parameters are read now.
    const auto index = filterIndex == 1 ? 1 : 0;
    return filterresponse::resolve (filterresponse::readParameters (processorRef.getParameterTree(), index), liveValues[(size_t) index],
                                    index);
}

void FilterPage::drawFilterResponse (juce::Graphics& g, juce::Rectangle<int> area, int filterIndex) const
{
    // Draws straight to the target without the kept pictures that paint passes along.
    filterresponse::draw (g, area, getFilterResponseModel (filterIndex));
}

filtercharacter::Inputs FilterPage::characterInputs() const
{
    return filtercharacter::readInputs (processorRef.getParameterTree(), processorRef.getGuiOutputActivity());
}

void FilterPage::drawCharacterDisplay (juce::Graphics& g, juce::Rectangle<int> area) const
{
    filtercharacter::draw (g, area, characterInputs(), motionPhase);
}

//==============================================================================
juce::Rectangle<float> FilterPage::getFilterResponseGraphBounds (int filterIndex) const
{
    return filterresponse::plotBounds (filterIndex == 1 ? filterTwoResponseArea : filterOneResponseArea);
}

int FilterPage::responsePlotAt (juce::Point<float> position) const
{
    // Tests the plot inside the display and not its whole area, so the frame does not start a
    // drag. JUCE's contains leaves out the right and bottom edges.
    if (getFilterResponseGraphBounds (0).contains (position))
        return 0;
    if (getFilterResponseGraphBounds (1).contains (position))
        return 1;
    return -1;
}

void FilterPage::updateFilterResponseFromMouse (juce::Point<float> position)
{
    // Both parameters are needed: if one was not found, the drag still runs and closes the other's
    // gesture, but no value is set.
    if (! isDraggingResponse || draggedFilterIndex < 0 || dragCutoffParameter == nullptr || dragResonanceParameter == nullptr)
        return;

    const auto plot = getFilterResponseGraphBounds (draggedFilterIndex);

    // Written as a negated "greater than" so that a zero, negative or NaN size is turned away
    // before the divisions.
    if (! (plot.getWidth() > 0.0f && plot.getHeight() > 0.0f))
        return;

    // The position becomes a fraction of the plot. For a plot at (40, 60) sized 200 x 80, a
    // pointer at (90, 80) gives a cutoff of 50 / 200 = 0.25 and a resonance of 1 - 20 / 80 = 0.75;
    // the subtraction is there because y grows downwards.
    halvane::setParameterNotifyingHost (*dragCutoffParameter, (position.x - plot.getX()) / plot.getWidth());
    halvane::setParameterNotifyingHost (*dragResonanceParameter, 1.0f - (position.y - plot.getY()) / plot.getHeight());
}

void FilterPage::updateFilterResponseCursor (juce::Point<float> position)
{
    // During a drag the crosshair stays even when the pointer leaves the plot; mouseUp works out
    // the hover state again.
    if (isDraggingResponse)
        return;

    const auto onPlot = responsePlotAt (position) >= 0;

    if (onPlot != isHoveringResponse)
    {
        isHoveringResponse = onPlot;
        setMouseCursor (onPlot ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void FilterPage::mouseMove (const juce::MouseEvent& e) { updateFilterResponseCursor (e.position); }

void FilterPage::mouseExit (const juce::MouseEvent&)
{
    if (isDraggingResponse)
        return;

    isHoveringResponse = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

void FilterPage::mouseDown (const juce::MouseEvent& e)
{
    // A second press during a drag is ignored, since it would open the gestures again and they
    // would then be closed only once.
    if (! e.mods.isLeftButtonDown() || isDraggingResponse)
        return;

    draggedFilterIndex = responsePlotAt (e.position);

    if (draggedFilterIndex < 0)
        return;

    auto& tree = processorRef.getParameterTree();
    const auto second = draggedFilterIndex == 1;
    dragCutoffParameter = tree.getParameter (second ? "filter2Cutoff" : "filter1Cutoff");
    dragResonanceParameter = tree.getParameter (second ? "filter2Resonance" : "filter1Resonance");

    if (dragCutoffParameter != nullptr)
        dragCutoffParameter->beginChangeGesture();
    if (dragResonanceParameter != nullptr)
        dragResonanceParameter->beginChangeGesture();

    isHoveringResponse = true;
    // Has to be set before the update below, which does nothing unless a drag is under way. That
    // update makes a plain click set both values without any movement.
    isDraggingResponse = true;
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    updateFilterResponseFromMouse (e.position);
}

void FilterPage::mouseDrag (const juce::MouseEvent& e) { updateFilterResponseFromMouse (e.position); }

void FilterPage::mouseUp (const juce::MouseEvent& e)
{
    if (! isDraggingResponse)
    {
        updateFilterResponseCursor (e.position);
        return;
    }

    // The last position is applied while the gestures are still open; endResponseDrag then closes
    // them and clears the pointers this call needs.
    updateFilterResponseFromMouse (e.position);
    endResponseDrag();

    isHoveringResponse = responsePlotAt (e.position) >= 0;
    setMouseCursor (isHoveringResponse ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
}

void FilterPage::endResponseDrag()
{
    // A null pointer means no gesture was opened for that parameter. Since both are cleared below,
    // calling this with no drag under way, as the destructor may, ends nothing twice.
    if (dragCutoffParameter != nullptr)
        dragCutoffParameter->endChangeGesture();
    if (dragResonanceParameter != nullptr)
        dragResonanceParameter->endChangeGesture();

    dragCutoffParameter = nullptr;
    dragResonanceParameter = nullptr;
    draggedFilterIndex = -1;
    isDraggingResponse = false;
}
} // namespace halvane::editor
