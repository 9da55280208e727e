/*
 * Computes the rectangles of a modulation page, binds its controls to processor parameters, and
 * animates and paints its five displays. A tick copies an engine snapshot into readout, pushes the
 * random traces, updates rings and alphas, then compares what each display would show with what it
 * last showed and repaints the difference. Painting works from that stored state: LFO markers come
 * from wavesShown, the random displays from readout and the histories. Sources are numbered 0 to 4
 * throughout, LFOs first, and the tables, layout, readout and control arrays all rely on that
 * order. The layout from resized must be in place before painting or comparing means anything.
 */
#include "editor/pages/LfoPage.h"

#include "editor/ParameterHelpers.h"
#include "editor/render/FadedPainting.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/pages/KnobTable.h"
#include "editor/pages/ModulePanel.h"
#include "editor/pages/PageGeometry.h"
#include "editor/render/PanelFill.h"
#include "editor/pages/ShownPageTimer.h"
#include "processor/PluginProcessor.h"

namespace halvane::editor
{
namespace
{
using geometry::takeLeft;
using geometry::takeTop;

// The order is a contract: firstKnobOf, the layout functions and waveformInputs find knobs by
// position, not by id. LFO rows start at 0, 6 and 12, random rows at 18 and 22, so lfo3Bend is 12
// + 4 = 16. Moving a row without changing those users would bind and place the wrong knob.
const std::array<KnobSpec, lfopage::numKnobs> knobTable { {
    { "Rate", "lfo1Rate", ValueStyle::lfoRate, 0xa45268 },        { "Depth", "lfo1Depth", ValueStyle::percent, 0xacb6d0 },
    { "Phase", "lfo1Phase", ValueStyle::percent, 0xb2beda },      { "Smooth", "lfo1Smooth", ValueStyle::percent, 0xaeb8d2 },
    { "Bend", "lfo1Bend", ValueStyle::bipolarPercent, 0xb2beda }, { "Bias", "lfo1Bias", ValueStyle::bipolarPercent, 0xb2bcd6 },
    { "Rate", "lfo2Rate", ValueStyle::lfoRate, 0x90445c },        { "Depth", "lfo2Depth", ValueStyle::percent, 0xe2e6f2 },
    { "Phase", "lfo2Phase", ValueStyle::percent, 0xeac17c },      { "Smooth", "lfo2Smooth", ValueStyle::percent, 0xe2e6f2 },
    { "Bend", "lfo2Bend", ValueStyle::bipolarPercent, 0xd8deec }, { "Bias", "lfo2Bias", ValueStyle::bipolarPercent, 0xe0e6f2 },
    { "Rate", "lfo3Rate", ValueStyle::lfoRate, 0xb2beda },        { "Depth", "lfo3Depth", ValueStyle::percent, 0xb2beda },
    { "Phase", "lfo3Phase", ValueStyle::percent, 0xb2beda },      { "Smooth", "lfo3Smooth", ValueStyle::percent, 0xb2beda },
    { "Bend", "lfo3Bend", ValueStyle::bipolarPercent, 0xb8c4de }, { "Bias", "lfo3Bias", ValueStyle::bipolarPercent, 0xb2beda },
    { "Rate", "rnd1Rate", ValueStyle::lfoRate, 0xccd4e8 },        { "Depth", "rnd1Depth", ValueStyle::percent, 0xe0e4f0 },
    { "Smooth", "rnd1Smooth", ValueStyle::percent, 0xd8deec },    { "Bias", "rnd1Bias", ValueStyle::bipolarPercent, 0xe2e6f2 },
    { "Rate", "rnd2Rate", ValueStyle::lfoRate, 0xbcc6de },        { "Depth", "rnd2Depth", ValueStyle::percent, 0xd8deec },
    { "Smooth", "rnd2Smooth", ValueStyle::percent, 0xaab4ce },    { "Bias", "rnd2Bias", ValueStyle::bipolarPercent, 0xe0e4f0 },
} };

// Same order as shapeBoxes, since bindParameters pairs id k with box k.
const char* const shapeIds[] = { "lfo1Shape", "lfo2Shape", "lfo3Shape" };
// In source order like the toggles array: indices 0 to 2 are the LFOs, 3 and 4 the random sources.
const char* const toggleIds[] = { "lfo1Enabled", "lfo2Enabled", "lfo3Enabled", "rnd1Enabled", "rnd2Enabled" };
// Also compared with the panel title in drawModule to choose the header's arrangement, so a title
// drawn for an LFO panel has to come from here.
const char* const lfoTitles[] = { "LFO 1", "LFO 2", "LFO 3" };
const char* const randomLabels[] = { "RND 1", "RND 2" };

// The same values as the Rate rows of knobTable, for example 164, 82, 104 is 0xa45268. They are
// written twice, so a change of colour has to be made in both places.
const juce::Colour lfoColours[] = { juce::Colour (164, 82, 104), juce::Colour (144, 68, 92), juce::Colour (178, 190, 218) };

juce::Colour randomColour() { return juce::Colour (204, 212, 232); }

// A position to the finest step that can change a pixel (JUCE places edges to 1/256 of a device pixel,
// up to 4x): a value decaying towards zero stops moving what is drawn long before it reaches zero.
juce::Point<float> finest (juce::Point<float> p) noexcept
{
    // The factor is 256 steps times 4, so 1024 steps per unit. A coordinate of 10.0004 becomes
    // 10240 / 1024 = 10.0, and compares equal to the previous 10.0 where the raw floats would
    // differ.
    return { (float) juce::roundToInt (p.x * 1024.0f) / 1024.0f, (float) juce::roundToInt (p.y * 1024.0f) / 1024.0f };
}

// The second random source is slightly brighter, which tells the two displays apart while the
// panel keeps one accent.
juce::Colour randomDisplayColour (int random) { return random == 0 ? randomColour() : randomColour().brighter (0.08f); }

// Has to equal the number of items the constructor gives the shape boxes; selectedShape turns any
// id above it into -1.
constexpr int numShapes = 4;

// The shape box's selected index, -1 when none. The items' ids are their positions + 1 (configureComboBox),
// so the id the box holds gives the index: the box's own getSelectedId walks its menu and copies and
// compares its text, on every display of every tick and paint.
int selectedShape (juce::ComboBox& box)
{
    // An id of 0, which JUCE uses for no selection, fails the range check and gives -1; ids 1 to 4
    // give 0 to 3.
    const auto id = (int) box.getSelectedIdAsValue().getValue();
    return id >= 1 && id <= numShapes ? id - 1 : -1;
}

// An LFO of the top row: switch after its title, shape selector and Rate/Depth on the left, the display
// and the Phase/Smooth/Bend/Bias block on the right.
void layoutTopLfo (lfopage::Layout& l, int lfo, const lfopage::TextMeasure& tw)
{
    const auto area = l.lfoArea[lfo];
    const auto base = lfopage::firstKnobOf (lfo);

    // The title is drawn 12 in from the panel's edge, so 22 leaves a gap of 10 after it. With a
    // title 34 wide the switch covers 56 to 128 from the edge. drawModule repeats this sum to
    // place the subtitle, so the two must change together.
    l.toggles[lfo] = { area.getX() + tw (lfoTitles[lfo], 11.6f) + 22, area.getY() + 2, 72, 19 };

    // The 30 taken from the top clears the header text and its separator before the body is split
    // into a column of 280, a gap of 12 and the remainder.
    auto inner = area.reduced (12);
    takeTop (inner, 30);
    auto left = takeLeft (inner, 280);
    takeLeft (inner, 12);
    auto right = inner;

    const auto shapeRow = takeTop (left, 58);
    // In the full row of 58 the box starts at (58 - 46) / 2 + 15 = 21 and ends at 47. The 15 makes
    // room for the caption, which drawComboLabel puts 17 above the box, here at 4.
    l.shapeBoxes[lfo] = { left.getX() + (left.getWidth() - 170) / 2, shapeRow.getY() + (shapeRow.getHeight() - 46) / 2 + 15, 170, 26 };

    // For the full column of 280, (280 - 24) / 2 = 128 is capped at 108. The lower limit of 0
    // keeps a narrow column from giving a negative width.
    const auto knobWidth = juce::jlimit (0, 108, (left.getWidth() - 24) / 2);
    const auto knobHeight = juce::jlimit (0, 106, left.getHeight());
    const auto pairArea = left.reduced (8, 0);
    // Centres the pair with its gap of 8: two knobs of 108 need 224 of the 264 available, leaving
    // 20 on either side.
    const auto x0 = pairArea.getX() + (pairArea.getWidth() - (2 * knobWidth + 8)) / 2;
    l.knobs[base] = { x0, left.getY(), knobWidth, knobHeight };
    l.knobs[base + 1] = { x0 + knobWidth + 8, left.getY(), knobWidth, knobHeight };

    l.waveArea[lfo] = takeTop (right, 88).reduced (8, 4);
    takeTop (right, 3);
    l.shapingArea[lfo] = right;

    // A caption row of 20 and 2 free above the knobs; the two rows share the height less 24.
    auto shaping = right;
    takeTop (shaping, 22);
    // The second row takes what the first leaves, so an odd unit is not lost: a rowsHeight of 142
    // gives 68 and then 142 - 68 - 5 = 69.
    const auto rowsHeight = juce::jmax (0, right.getHeight() - 24);
    const auto firstRow = takeTop (shaping, (rowsHeight - 5) / 2);
    takeTop (shaping, 5);
    const auto secondRow = takeTop (shaping, rowsHeight - firstRow.getHeight() - 5);
    const auto rows = std::array<juce::Rectangle<int>, 2> { firstRow, secondRow };

    const auto width = juce::jlimit (0, 74, (right.getWidth() - 16) / 2);
    // The middle of the column. With a width of 200 the knobs are 74 wide, the centre is at 4 + 96
    // = 100 and x is 100 - 78 = 22, leaving 22 free on both sides.
    const auto centre = right.getX() + 4 + (right.getWidth() - 8) / 2;
    const auto x = centre - (2 * width + 8) / 2;

    // Fills by rows in table order after Rate and Depth: Phase and Smooth above, Bend and Bias
    // below. For k = 3 the row is 3 / 2 = 1 and the column 3 % 2 = 1.
    for (int k = 0; k < 4; ++k)
    {
        const auto& row = rows[(size_t) (k / 2)];
        l.knobs[base + 2 + k] = { x + (k % 2) * (width + 8), row.getY(), width, row.getHeight() };
    }
}

void layoutThirdLfo (lfopage::Layout& l, const lfopage::TextMeasure& tw)
{
    // LFO 3 has the same six knobs as the others, but in one grid of three columns under the
    // selector, and no shaping block, so shapingArea has no entry for it.
    const auto area = l.lfoArea[2];
    const auto base = lfopage::firstKnobOf (2);

    l.toggles[2] = { area.getX() + tw (lfoTitles[2], 11.6f) + 22, area.getY() + 2, 72, 19 };

    auto inner = area.reduced (12);
    takeTop (inner, 30);
    auto left = takeLeft (inner, 236);
    takeLeft (inner, 10);
    l.waveArea[2] = inner.reduced (6, 28);

    const auto shapeRow = takeTop (left, 54);
    // Same scheme as in the top LFOs with a row of 54: the box starts at (54 - 44) / 2 + 15 = 20,
    // which leaves the caption above it inside the row.
    l.shapeBoxes[2] = { left.getX() + (left.getWidth() - 180) / 2, shapeRow.getY() + (shapeRow.getHeight() - 44) / 2 + 15, 180, 26 };

    auto grid = left.reduced (6, 0);
    // The grid keeps what remains after the first row and the gap, and so becomes the second row,
    // including an odd unit of height.
    const auto firstRow = takeTop (grid, (grid.getHeight() - 5) / 2);
    takeTop (grid, 5);
    const auto rows = std::array<juce::Rectangle<int>, 2> { firstRow, grid };

    // With the full column the grid is 224 wide: (224 - 16) / 3 = 69 is capped at 66, and the 16
    // stands for the two gaps of 8 between three knobs.
    const auto width = juce::jlimit (0, 66, (grid.getWidth() - 16) / 3);
    const auto x0 = grid.getX() + (grid.getWidth() - (3 * width + 16)) / 2;

    // For k = 4 the row is 1 and the column 1, which puts Bend in the middle of the lower row.
    for (int k = 0; k < 6; ++k)
    {
        const auto& row = rows[(size_t) (k / 3)];
        l.knobs[base + k] = { x0 + (k % 3) * (width + 8), row.getY(), width, row.getHeight() };
    }
}

void layoutRandomHalf (lfopage::Layout& l, int random, const lfopage::TextMeasure& tw)
{
    const auto half = l.randomHalf[random];
    const auto base = lfopage::firstKnobOf (3 + random);
    const auto labelWidth = tw (randomLabels[random], 11.2f);

    // Label, gap of 8 and switch of 72 are centred as one group. In a half 200 wide with a label
    // of 40, the group spans 40 to 160 and the switch starts at 88. drawRandomSource derives the
    // label's place from the switch, so this is the single source for both.
    l.toggles[3 + random] = { half.getX() + half.getWidth() / 2 - (labelWidth + 80) / 2 + labelWidth + 8, half.getY() + 1, 72, 19 };

    auto body = half;
    takeTop (body, 22);
    body = body.reduced (5, 0);
    l.randomDisplay[random] = takeTop (body, 76).reduced (3, 2);
    takeTop (body, 4);

    // As in the LFO 3 grid, the second row is what is left of the body after the first row and the
    // gap.
    const auto firstRow = takeTop (body, (body.getHeight() - 4) / 2);
    takeTop (body, 4);
    const auto rows = std::array<juce::Rectangle<int>, 2> { firstRow, body };

    const auto width = juce::jlimit (0, 92, (body.getWidth() - 8) / 2);
    const auto x0 = body.getX() + (body.getWidth() - (2 * width + 8)) / 2;

    // The four knobs are Rate and Depth above, Smooth and Bias below; random sources have no Phase
    // or Bend.
    for (int k = 0; k < 4; ++k)
    {
        const auto& row = rows[(size_t) (k / 2)];
        l.knobs[base + k] = { x0 + (k % 2) * (width + 8), row.getY(), width, row.getHeight() };
    }
}

// Shared by the bodies in paintWindowStill and the outlines in drawModule, so both parts of a
// panel are drawn from the same style.
const auto panelStyle = modulepanel::darkBodyStyle (0.28f, 1.2f, 0.06f, 10.0f);

} // namespace

//==============================================================================
namespace lfopage
{
// The index is not checked: it has to be from 0 to numKnobs - 1.
const char* knobParameterId (int knob) noexcept { return knobTable[(size_t) knob].parameterId; }

// Three LFOs of six fill 0 to 17, so the random sources count on from 18: source 4 gives 18 + 4 =
// 22, the row of rnd2Rate.
int firstKnobOf (int source) noexcept { return source < 3 ? 6 * source : 18 + 4 * (source - 3); }

// Together with firstKnobOf this has to cover the table without gaps: 3 * 6 + 2 * 4 = 26, which is
// numKnobs.
int knobCountOf (int source) noexcept { return source < 3 ? 6 : 4; }

float sourceAlpha (int source, int performanceMode, bool switchedOn) noexcept
{
    // LFO 2 and Random 2 are the first sources the engine drops to save processor time.
    const auto highestMode = (source == 1 || source == 4) ? 1 : 2;
    // In mode 2, source 1 is dimmed because 2 exceeds its limit of 1, while source 0 stays at full
    // alpha. Being switched off dims in any mode.
    return switchedOn && performanceMode <= highestMode ? 1.0f : 0.48f;
}

Layout computeLayout (juce::Rectangle<int> bounds, const TextMeasure& tw)
{
    // The result depends on the bounds and the text measure alone, with no component involved. The
    // panel areas are filled first because the functions called further down read them from l.
    Layout l;
    auto content = bounds.reduced (18);
    auto top = takeTop (content, (content.getHeight() - 10) / 2);
    takeTop (content, 10);
    auto bottom = content;

    l.lfoArea[0] = takeLeft (top, (top.getWidth() - 10) / 2);
    takeLeft (top, 10);
    l.lfoArea[1] = top;
    // The 270 holds back the gap of 10 and 260 for the random panel. A content width of 964 gives
    // LFO 3 its full 420; at 600 it shrinks to 330 and the random panel gets 260.
    l.lfoArea[2] = takeLeft (bottom, juce::jmin (420, bottom.getWidth() - 270));
    takeLeft (bottom, 10);
    l.randomArea = bottom;

    layoutTopLfo (l, 0, tw);
    layoutTopLfo (l, 1, tw);
    layoutThirdLfo (l, tw);

    auto inner = l.randomArea.reduced (12);
    takeTop (inner, 30);
    // Both halves exclude the gap of 10 between them; paint draws its divider in the middle of
    // that gap.
    l.randomHalf[0] = takeLeft (inner, (inner.getWidth() - 10) / 2);
    takeLeft (inner, 10);
    l.randomHalf[1] = inner;

    layoutRandomHalf (l, 0, tw);
    layoutRandomHalf (l, 1, tw);
    return l;
}

// resized places the switches with this measure and drawModule places the header text with it, so
// title, switch and subtitle line up.
int measureTitle (const juce::String& text, float height) { return juce::roundToInt (textWidth (makeFont (height), text)); }
} // namespace lfopage

//==============================================================================
LfoPage::LfoPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor), performanceMode (processor.getParameterTree()), knobs (makeKnobs (knobTable))
{
    // The page does not fill its whole bounds, so JUCE has to draw what lies behind it.
    setOpaque (false);

    for (auto* box : shapeBoxes)
    {
        // The items have to exist before bindParameters runs, because JUCE's combo box attachment
        // applies the parameter's value to the box at once, as a position in its list.
        configureComboBox (*box, { "Sine", "Triangle", "Saw", "Stepped" });
        jassert (box->getNumItems() == numShapes);
        // The attachment listens to the box separately, so this callback does not replace the
        // parameter's update. It shows a new shape without waiting for the next tick.
        box->onChange = [this] { repaint(); };
    }

    for (auto* toggle : toggles)
    {
        configureHeaderToggle (*toggle, "ON / OFF", 0.72f);
        addAndMakeVisible (*toggle);
    }

    for (auto& knob : knobs)
    {
        knob.setCompactLayout (true);
        addAndMakeVisible (knob);
    }

    for (auto* box : shapeBoxes)
        addAndMakeVisible (*box);

    // Comes after the controls are configured, so the attachments' first values land in finished
    // controls.
    bindParameters();
    runTimerWhileVisible (*this, *this, tickHz);
}

LfoPage::~LfoPage()
{
    // A tick reads the knobs, toggles and layout, so ticking ends before any of the teardown
    // below.
    stopTimer();

    // A knob dragged while the window closes still ends its host gesture.
    gestureGuard.endOpenGesturesAndDetach();
    // JUCE attachments unregister from their control when destroyed, so they go while the knobs,
    // boxes and toggles still exist.
    buttonAttachments.clear();
    comboAttachments.clear();
    sliderAttachments.clear();

    // The boxes share a look-and-feel they do not own, and JUCE expects no component to be using
    // one when it is deleted.
    for (auto* box : shapeBoxes)
        box->setLookAndFeel (nullptr);

    for (auto* toggle : toggles)
        toggle->setLookAndFeel (nullptr);
}

void LfoPage::configureComboBox (juce::ComboBox& box, std::initializer_list<const char*> items)
{
    // Cleared without a notification, so emptying the list is not taken for a choice by the user.
    box.clear (juce::dontSendNotification);

    // Ids start at 1 because JUCE reserves 0 for no selection; selectedShape undoes this offset.
    auto id = 1;
    for (const auto* item : items)
        box.addItem (item, id++);

    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.10f));
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha (0.78f));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white.withAlpha (0.62f));
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&halvaneComboLookAndFeel());
}

void LfoPage::bindParameters()
{
    auto& tree = processorRef.getParameterTree();

    // Knob k is bound to row k of the table, which is why the knobs are built from the same table.
    bindKnobs (knobs, knobTable, tree, sliderAttachments, gestureGuard);

    for (size_t k = 0; k < shapeBoxes.size(); ++k)
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (comboAttachments, tree, shapeIds[k],
                                                                                                *shapeBoxes[k]);

    for (size_t k = 0; k < toggles.size(); ++k)
        addAttachmentIfParameterExists<juce::AudioProcessorValueTreeState::ButtonAttachment> (buttonAttachments, tree, toggleIds[k],
                                                                                              *toggles[k]);
}

//==============================================================================
void LfoPage::resized()
{
    // Kept as a member because painting, the display areas and the tick's comparisons read it too,
    // not just the placing of the children here.
    layout = lfopage::computeLayout (getLocalBounds(), lfopage::measureTitle);

    for (size_t k = 0; k < knobs.size(); ++k)
        knobs[k].setBounds (layout.knobs[k]);

    for (size_t k = 0; k < shapeBoxes.size(); ++k)
        shapeBoxes[k]->setBounds (layout.shapeBoxes[k]);

    for (size_t k = 0; k < toggles.size(); ++k)
        toggles[k]->setBounds (layout.toggles[k]);
}

void LfoPage::visibilityChanged()
{
    runTimerWhileVisible (*this, *this, tickHz);

    // The first frame after the page appears shows the engine as it is now, not as it was when it was left.
    if (isVisible())
    {
        takeReadout();

        // drawnInputs takes the marker's phase and output from wavesShown, so refreshing readout
        // alone would still draw the marker at its old place. The random displays read readout
        // directly and need no such step.
        for (int lfo = 0; lfo < 3; ++lfo)
            wavesShown[(size_t) lfo] = waveShown (lfo);
    }
}

void LfoPage::releasePictures() noexcept
{
    // The pictures can be dropped at any time: each draw passes the key and the function that
    // paints the content again.
    for (auto& picture : wavePictures)
        picture.release();

    for (auto& picture : randomPictures)
        picture.release();
}

void LfoPage::timerCallback()
{
    // While the page is off screen nothing is pushed, so the random traces hold no samples from
    // that time.
    if (! isOnScreen (*this))
        return;

    // Comes first: the histories, the comparisons and the later paint all use this one read-out.
    takeReadout();

    for (int random = 0; random < 2; ++random)
    {
        const auto source = 3 + random;
        const auto value = readout.randomOutput[(size_t) random] * readout.depth[(size_t) source];
        // An inactive source pushes 0 rather than nothing, so its trace keeps moving and runs out
        // flat. An active one pushes its output scaled by depth, for example 0.5 * 0.4 = 0.2. This
        // has to precede repaintWhatMoved, which looks for a changed history.
        lfodisplay::pushHistory (random == 0 ? random1History : random2History, readout.active[(size_t) source] ? value : 0.0f);
    }

    updateRings();
    updateSourceAlphas();

    // Knobs repaint themselves when their rings or alphas change.
    repaintWhatMoved();
}

std::array<juce::Rectangle<int>, lfopage::numSources> LfoPage::getDisplayAreas() const
{
    return { lfodisplay::paintedBounds (layout.waveArea[0]), lfodisplay::paintedBounds (layout.waveArea[1]),
             lfodisplay::paintedBounds (layout.waveArea[2]), lfodisplay::paintedBounds (layout.randomDisplay[0]),
             lfodisplay::paintedBounds (layout.randomDisplay[1]) };
}

lfodisplay::WaveformInputs LfoPage::waveformInputs (int lfo) const
{
    // Combines two origins: the curve's shaping comes from the controls' positions, the rest from
    // the last read-out. For LFO 2 the base is 6, so Phase to Bias are knobs 8 to 11.
    const auto base = (size_t) lfopage::firstKnobOf (lfo);
    const auto index = (size_t) lfo;

    lfodisplay::WaveformInputs in;
    in.shape = selectedShape (*shapeBoxes[index]);
    in.phaseOffset = (float) knobs[base + 2].getSlider().getValue();
    in.smooth = (float) knobs[base + 3].getSlider().getValue();
    in.bend = (float) knobs[base + 4].getSlider().getValue();
    in.bias = (float) knobs[base + 5].getSlider().getValue();
    // The engine's effective depth, not the Depth knob at base + 1, so the curve can differ from
    // the knob's position.
    in.depth = readout.depth[index];
    in.livePhase = readout.lfoPhase[index];
    in.liveOutput = readout.lfoOutput[index];
    in.active = readout.active[index];
    return in;
}

// As the display draws it: the marker where the last tick that moved it left it.
lfodisplay::WaveformInputs LfoPage::drawnInputs (int lfo) const
{
    // A paint can come at any time, for instance after a shape change. Drawing the marker from
    // readout could then put it outside the bounds the next tick repaints as its old place, and
    // leave a trace of it behind.
    auto in = waveformInputs (lfo);
    in.livePhase = wavesShown[(size_t) lfo].phase;
    in.liveOutput = wavesShown[(size_t) lfo].output;
    return in;
}

float LfoPage::devicePixelsPerUnit() const
{
    // Multiplies the scale of the component's transforms by the platform's: 1.5 and 2 give 3
    // device pixels per unit. Without a peer the first factor stands alone, and a result that is
    // not finite or not positive becomes 1.
    auto scale = getApproximateScaleFactorForComponent (this);

    if (const auto* peer = getPeer())
        scale *= (float) peer->getPlatformScaleFactor();

    return std::isfinite (scale) && scale > 0.0f ? scale : 1.0f;
}

std::uint64_t LfoPage::waveStillKey (int lfo, const lfodisplay::WaveformInputs& in) const
{
    // Holds what the frame picture depends on. Phase, output and the active state are left out on
    // purpose: they belong to the live layer, and adding them would force a new picture as the
    // marker moves. An input newly used by the still painting has to be added here, or an old
    // picture stays in use.
    return StillKey()
        .add (layout.waveArea[lfo])
        .add (lfoColours[lfo])
        .add (lfodisplay::shapeIndex (in.shape))
        .add (in.phaseOffset)
        .add (in.smooth)
        .add (in.bend)
        .add (in.bias)
        .add (in.depth)
        .get();
}

LfoPage::WaveShown LfoPage::waveShown (int lfo) const
{
    const auto in = waveformInputs (lfo);

    WaveShown shown;
    shown.still = waveStillKey (lfo, in);
    // Rounded by finest like the random dot, so later comparisons work on positions that can be
    // drawn differently.
    shown.marker = finest (lfodisplay::liveMarker (lfodisplay::waveformPlot (layout.waveArea[lfo]), in));
    shown.phase = in.livePhase;
    shown.output = in.liveOutput;
    shown.active = in.active;
    return shown;
}

LfoPage::RandomShown LfoPage::randomShown (int random) const
{
    const auto source = (size_t) (3 + random);
    const auto value = readout.randomOutput[(size_t) random] * readout.depth[source];

    RandomShown shown;
    // A copy, so the next push into the live history leaves the remembered one as it was and the
    // two can be compared.
    shown.history = getHistory (random);
    shown.dot = finest (lfodisplay::randomDot (lfodisplay::randomPlot (layout.randomDisplay[random]), value));
    shown.active = readout.active[source];
    // Fixed at 0 while inactive, so a value that still changes behind a switched-off source does
    // not repaint the caption.
    shown.captionPercent = shown.active ? lfodisplay::captionPercent (value) : 0;
    return shown;
}

void LfoPage::repaintMove (juce::Rectangle<int> from, juce::Rectangle<int> to)
{
    // Overlapping places as one rectangle: the window splits two into up to three pieces and sends the
    // screen each piece on its own.
    if (from.intersects (to))
    {
        repaint (from.getUnion (to));
        return;
    }

    // Places far apart stay separate. When a marker wraps from the end of the cycle to its start,
    // one union would repaint the whole strip between them.
    repaint (from);
    repaint (to);
}

void LfoPage::repaintWhatMoved()
{
    // A display whose frame picture (curve, caption) or trace changed repaints whole; otherwise only the
    // places its marker or dot left and reached, and a caption whose text changed. An LFO marker moves
    // once it reaches another device pixel, and stays drawn where it was until then. An engine standing
    // still repaints nothing.
    const auto pixelsPerUnit = devicePixelsPerUnit();

    for (int lfo = 0; lfo < 3; ++lfo)
    {
        const auto now = waveShown (lfo);
        auto& was = wavesShown[(size_t) lfo];

        // The key is tested first because a whole repaint already covers the marker's old and new
        // places.
        if (now.still != was.still)
            repaint (lfodisplay::paintedBounds (layout.waveArea[lfo]));
        else if (now.active != was.active || lfodisplay::reachesAnotherPixel (was.marker, now.marker, pixelsPerUnit))
            repaintMove (lfodisplay::markerBounds (was.marker), lfodisplay::markerBounds (now.marker));
        else
            continue;

        // Reached only after a repaint; the continue above leaves the old place in was. Small
        // steps therefore add up against the last drawn position: at 2 device pixels per unit,
        // steps of 0.1 unit are 0.2 pixel each, and a slow marker still moves in the end. Updating
        // on every tick would keep it stuck.
        was = now;
    }

    for (int random = 0; random < 2; ++random)
    {
        auto now = randomShown (random);
        auto& was = randomsShown[(size_t) random];
        const auto area = layout.randomDisplay[random];

        // The histories are compared by content, so a push that leaves the trace looking the same
        // does not count as a change.
        if (now.history != was.history || now.active != was.active)
        {
            repaint (lfodisplay::paintedBounds (area));
        }
        else
        {
            if (now.dot != was.dot)
                repaintMove (lfodisplay::markerBounds (was.dot), lfodisplay::markerBounds (now.dot));

            // Tested apart from the dot: either can change without the other, because the caption
            // is a rounded percentage.
            if (now.captionPercent != was.captionPercent)
                repaint (lfodisplay::randomPlot (area).caption.expanded (1));
        }

        // Stored on every tick, unlike the LFO markers, since the random displays are painted from
        // the current readout. The move comes last because now is not to be read after it.
        was = std::move (now);
    }
}

void LfoPage::takeReadout()
{
    // One snapshot serves all sources, so a phase and its output are taken from the same copy.
    const auto snapshot = processorRef.getLfoPhaseSnapshot();

    for (size_t k = 0; k < 3; ++k)
    {
        readout.lfoPhase[k] = snapshot.phase[k];
        readout.lfoOutput[k] = snapshot.lfoValue[k];
    }

    for (size_t k = 0; k < 2; ++k)
        readout.randomOutput[k] = snapshot.randomValue[k];

    // These two arrays run over all five sources, while the phases and outputs above are split by
    // kind: random 1 is randomValue[0] but effectiveDepth[3].
    for (size_t k = 0; k < 5; ++k)
    {
        readout.depth[k] = snapshot.effectiveDepth[k];
        readout.active[k] = snapshot.active[k];
    }
}

void LfoPage::updateRings() { updateModulationRings (knobs, knobTable, processorRef); }

void LfoPage::updateSourceAlphas()
{
    // Read once, so all five sources are judged by the same mode within a tick.
    const auto mode = performanceMode.read();

    for (int source = 0; source < lfopage::numSources; ++source)
    {
        // The switches themselves are not dimmed, so a source that is off still shows a clear
        // control to turn it on.
        const auto alpha = lfopage::sourceAlpha (source, mode, toggles[(size_t) source]->getToggleState());
        const auto first = lfopage::firstKnobOf (source);

        for (int k = first; k < first + lfopage::knobCountOf (source); ++k)
            fading::setAlpha (knobs[(size_t) k], alpha);

        // The random sources have no shape box, and shapeBoxes has just three entries, so the
        // check also keeps the index in range.
        if (source < 3)
            fading::setAlpha (*shapeBoxes[(size_t) source], alpha);
    }
}

//==============================================================================
std::uint64_t LfoPage::getWindowStillKey() const
{
    // Has to cover whatever paintWindowStill draws from. Titles and colours are constant, which
    // leaves the four panel areas and the boxes; anything variable added to that painting belongs
    // in this key as well.
    StillKey key;
    key.add (getLocalBounds()).add (layout.lfoArea[0]).add (layout.lfoArea[1]).add (layout.lfoArea[2]).add (layout.randomArea);

    // The captions are placed relative to the boxes, so a moved box changes the picture too.
    for (const auto* box : shapeBoxes)
        key.add (box->getBounds());

    return key.get();
}

void LfoPage::paintWindowStill (juce::Graphics& g) const
{
    const std::array<std::pair<juce::Rectangle<int>, juce::Colour>, 4> modules { { { layout.lfoArea[0], lfoColours[0] },
                                                                                   { layout.lfoArea[1], lfoColours[1] },
                                                                                   { layout.lfoArea[2], lfoColours[2] },
                                                                                   { layout.randomArea, randomColour() } } };
    // Collected first and painted together, so all bodies and their shadows are down before the
    // first outline or header, and no panel's shadow falls on a neighbour's text. Empty areas, as
    // in a very small window, are left out.
    std::vector<panelfill::ShadowedPanel> bodies;

    for (const auto& [area, accent] : modules)
        if (area.getWidth() > 0 && area.getHeight() > 0)
            bodies.push_back (modulepanel::shadowedPanel (area, accent, panelStyle));

    panelfill::paintTintAndPanels (g, juce::Colours::black.withAlpha (0.08f), bodies);

    drawModule (g, layout.lfoArea[0], lfoTitles[0], "PRIMARY MATRIX MODULATION SOURCE", lfoColours[0]);
    drawModule (g, layout.lfoArea[1], lfoTitles[1], "SECONDARY MATRIX MODULATION SOURCE", lfoColours[1]);
    drawModule (g, layout.lfoArea[2], lfoTitles[2], "THIRD MATRIX MODULATION SOURCE", lfoColours[2]);
    drawModule (g, layout.randomArea, "RANDOM GENERATORS", "TWO TRUE SMOOTHED RANDOM MATRIX SOURCES", randomColour());

    // Comes after the panels, whose bodies would otherwise cover the captions.
    for (auto* box : shapeBoxes)
        drawComboLabel (g, *box, "Shape");
}

void LfoPage::paint (juce::Graphics& g)
{
    // Everything of the still part is drawn before the displays, so the window's picture of it lies
    // under them as the page's own painting would.
    if (! isKeptByWindow())
        paintWindowStill (g);

    for (int lfo = 0; lfo < 3; ++lfo)
        drawWaveformDisplay (g, lfo);

    // Just LFO 1 and 2 have a separate shaping block to label.
    drawTargetLabel (g, layout.shapingArea[0]);
    drawTargetLabel (g, layout.shapingArea[1]);

    for (int random = 0; random < 2; ++random)
        drawRandomSource (g, random);

    const auto first = layout.randomHalf[0];

    // The divider between the random halves; a marker's or a dot's repaint does not reach it.
    if (first.getWidth() > 0 && first.getHeight() > 0
        && g.clipRegionIntersects ({ first.getRight() + 4, first.getY(), 3, first.getHeight() }))
    {
        // The halves are 10 apart, so 5 is the middle of the gap. The clip test's 3 units, from 4
        // to 7, contain this line of width 1.
        const auto x = (float) (first.getRight() + 5);
        g.setColour (randomColour().withAlpha (0.12f));
        g.drawLine (x, (float) (first.getY() + 12), x, (float) (first.getBottom() - 12), 1.0f);
    }
}

// The panel's outline, header and separator, over its body (painted with the others, above).
void LfoPage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                          juce::Colour accent) const
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || ! g.clipRegionIntersects (area))
        return;

    modulepanel::strokePanel (g, area, accent, panelStyle);

    // Used for the separator alone; the header texts are placed from the whole-unit area.
    const auto r = geometry::halfPixelInset (area);

    const auto headerHeight = juce::jmin (area.getHeight(), 24);
    const auto headerWidth = juce::jmax (0, area.getWidth() - 24);
    const auto headerX = area.getX() + 12;
    // Compares the text of the titles, so the random panel falls through to the plain split of the
    // header into two halves.
    const auto isLfo = title == lfoTitles[0] || title == lfoTitles[1] || title == lfoTitles[2];

    juce::Rectangle<int> titleArea, subtitleArea;

    if (isLfo)
    {
        // The subtitle starts 10 right of the switch that follows the title.
        const auto tw = lfopage::measureTitle (title, 11.6f);
        // The 92 is the gap of 10 before the switch, its width of 72 and 10 after it, matching the
        // toggle's place in the layout functions.
        const auto subtitleX = headerX + tw + 92;
        // The 2 extra units absorb the rounding of the measured width; a box slightly too narrow
        // would make drawFittedText squeeze the title.
        titleArea = { headerX, area.getY(), tw + 2, headerHeight };
        subtitleArea = { subtitleX, area.getY(), juce::jmax (0, headerX + headerWidth - subtitleX), headerHeight };
    }
    else
    {
        titleArea = { headerX, area.getY(), headerWidth / 2, headerHeight };
        // Takes the remainder rather than a second half, so an odd width loses no unit.
        subtitleArea = { headerX + headerWidth / 2, area.getY(), headerWidth - headerWidth / 2, headerHeight };
    }

    g.setFont (makeFont (11.6f));
    g.setColour (accent.brighter (0.18f).withAlpha (0.86f));
    g.drawFittedText (title, titleArea, juce::Justification::centredLeft, 1);

    g.setFont (makeFont (10.2f));
    g.setColour (juce::Colours::white.withAlpha (0.66f));
    g.drawFittedText (subtitle, subtitleArea, juce::Justification::centredRight, 1);

    g.setColour (accent.withAlpha (0.18f));
    g.fillRect (juce::Rectangle<float> (r.getX() + 12.0f, r.getY() + 25.0f, juce::jmax (0.0f, r.getWidth() - 24.0f), 1.0f));
}

void LfoPage::drawComboLabel (juce::Graphics& g, const juce::ComboBox& box, const juce::String& text) const
{
    g.setFont (makeFont (11.2f));
    g.setColour (juce::Colours::white.withAlpha (0.94f));
    // Starting 17 above with a height of 15 leaves 2 units free before the box.
    g.drawFittedText (text, { box.getX(), box.getY() - 17, box.getWidth(), 15 }, juce::Justification::centred, 1);
}

void LfoPage::drawTargetLabel (juce::Graphics& g, juce::Rectangle<int> area) const
{
    // At most 18 high, which stays inside the 22 that layoutTopLfo keeps free above the shaping
    // knobs.
    const auto label = area.withHeight (juce::jmin (area.getHeight(), 18));

    if (area.getWidth() <= 0 || area.getHeight() <= 0 || ! g.clipRegionIntersects (label))
        return;

    g.setFont (makeFont (10.8f));
    g.setColour (juce::Colours::white.withAlpha (0.76f));
    g.drawFittedText ("CURVE SHAPING", label, juce::Justification::centred, 1);
}

void LfoPage::drawWaveformDisplay (juce::Graphics& g, int lfo)
{
    const auto area = layout.waveArea[lfo];

    // A repaint of one marker reaches paint for the whole page; this skips the other displays
    // before any inputs are gathered.
    if (! g.clipRegionIntersects (lfodisplay::paintedBounds (area)))
        return;

    const auto in = drawnInputs (lfo);
    const auto colour = lfoColours[lfo];

    // The key ignores the phase and output that drawnInputs replaces, so it equals the one
    // waveShown computes from the same controls, and the picture changes along with the tick's
    // whole repaint.
    wavePictures[(size_t) lfo].draw (g, lfodisplay::paintedBounds (area).toFloat(), waveStillKey (lfo, in),
                                     [&] (juce::Graphics& still) { lfodisplay::paintWaveformStill (still, area, in, colour); });
    // Drawn after the picture so that the moving part lies over the curve.
    lfodisplay::paintWaveformLive (g, area, in, lfoTitles[lfo], colour);
}

void LfoPage::drawRandomSource (juce::Graphics& g, int random)
{
    const auto half = layout.randomHalf[random];
    const auto source = (size_t) (3 + random);

    if (half.getWidth() > 0 && half.getHeight() > 0)
    {
        // The label stands left of its switch, the two centred together over the half.
        const auto toggleX = toggles[source]->getX();
        // Keeps the label's width from going negative: with the half at 0 and the switch at 88 it
        // spans 0 to 82, and with the switch at 4 it starts at -2 with no width.
        const auto x = juce::jmin (half.getX(), toggleX - 6);
        const juce::Rectangle<int> label (x, half.getY(), toggleX - 6 - x, juce::jmin (half.getHeight(), 22));

        // Repaints of the markers and dots do not reach it: no font is made for them.
        if (g.clipRegionIntersects (label))
        {
            g.setFont (makeFont (11.2f));
            g.setColour (randomColour().brighter (0.12f).withAlpha (0.84f));
            g.drawFittedText (randomLabels[random], label, juce::Justification::centredRight, 1);
        }
    }

    const auto area = layout.randomDisplay[random];

    if (! g.clipRegionIntersects (lfodisplay::paintedBounds (area)))
        return;

    const auto colour = randomDisplayColour (random);
    // The same product as in timerCallback and randomShown. All three have to agree, or the dot
    // and caption drawn would not match the places the tick repaints.
    const auto value = readout.randomOutput[(size_t) random] * readout.depth[source];

    // The key holds the area and colour alone, so the picture stays valid from tick to tick;
    // trace, dot and caption are drawn live over it.
    randomPictures[(size_t) random].draw (g, lfodisplay::paintedBounds (area).toFloat(), StillKey().add (area).add (colour).get(),
                                          [&] (juce::Graphics& still) { lfodisplay::paintRandomStill (still, area, colour); });
    lfodisplay::paintRandomLive (g, area, getHistory (random), value, readout.active[source], random == 0 ? "RANDOM 1" : "RANDOM 2",
                                 colour);
}
} // namespace halvane::editor
