/*
 * Builds a row of controls for each route, ties them to the processor's parameter tree and draws
 * the panels and cards behind them. The matrixpage functions compute the geometry, and resized()
 * stores it for the painting and the still key to read. A switch change reaches the toggle button
 * first; the timer then compares the button with cardsOn and repaints the card, and paint() also
 * refreshes the controls' alphas. Rows must exist and their boxes be filled before bindRoute runs,
 * and the attachments must be destroyed before the rows.
 */
#include "editor/pages/MatrixPage.h"

#include "editor/ParameterHelpers.h"
#include "editor/look/Fonts.h"
#include "editor/look/SharedLookAndFeels.h"
#include "editor/render/StillLayer.h"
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
using geometry::takeRight;
using geometry::takeTop;

// Indexed by route number - 1. The size is tied to numRoutes, so a surplus colour does not
// compile, but a missing one would silently become the default transparent colour.
const juce::Colour routeColours[matrixpage::numRoutes] = {
    juce::Colour (160, 78, 102),  juce::Colour (146, 66, 90),   juce::Colour (178, 190, 218), juce::Colour (214, 220, 234),
    juce::Colour (190, 198, 220), juce::Colour (215, 146, 78),  juce::Colour (164, 180, 214), juce::Colour (224, 228, 240),
    juce::Colour (216, 222, 236), juce::Colour (178, 190, 218), juce::Colour (178, 188, 214), juce::Colour (204, 212, 232),
};

const juce::Colour leftAccent (178, 190, 218);
const juce::Colour rightAccent (226, 230, 242);

// Cuts the switch column off the left and the knob column off the right, then splits the middle
// between the selectors. A 483 px wide row leaves 483 - 24 - 58 - 100 = 301 px there: the source
// box gets (301 - 12) / 2 = 144 px and the target box the remaining 145 px, so an odd pixel goes
// to the target.
matrixpage::RouteLayout layoutRoute (juce::Rectangle<int> row)
{
    matrixpage::RouteLayout r;
    r.row = row;

    auto inner = row.reduced (12, 8);
    const auto toggleColumn = takeLeft (inner, 48);
    r.toggle = toggleColumn.withHeight (juce::jmin (24, toggleColumn.getHeight())).reduced (1, 0);
    takeLeft (inner, 10);

    const auto knobBox = takeRight (inner, 90);
    r.amount = knobBox.withSizeKeepingCentre (84, 64);
    takeRight (inner, 10);

    const auto middle = inner.getWidth();
    const auto sourceWidth = juce::jmax (0, (middle - 12) / 2);
    const auto selectorY = inner.getY() + 18;
    r.source = { inner.getX(), selectorY, sourceWidth, 28 };
    r.target = { inner.getX() + sourceWidth + 12, selectorY, juce::jmax (0, middle - sourceWidth - 12), 28 };

    // "ROUTE n" under the switch, in the switch column.
    const auto hh = juce::jmax (0, row.getHeight() - 16);
    // 25 px is the switch's 24 px plus 1 px of space. An 80 px high row has hh = 64, so the label
    // starts 33 px below the card's top and is 39 px high; a row too short for it gets an empty
    // label, not a negative height.
    const auto top = juce::jmin (hh, 25);
    r.label = { row.getX() + 12, row.getY() + 8 + top, juce::jmin (juce::jmax (0, row.getWidth() - 24), 48), hh - top };
    return r;
}

// Fills six consecutive entries of l.routes; firstRoute is 0-based. The 52 px taken off first hold
// the panel's title and captions.
void layoutPanel (matrixpage::Layout& l, juce::Rectangle<int> area, int firstRoute)
{
    auto rows = area.reduced (14, 12);
    takeTop (rows, 52);
    // The 30 px are the five 6 px gaps between six cards. A 600 px high panel has 576 - 52 = 524
    // px here, so a card is (524 - 30) / 6 = 82 px high and the 2 px lost to the division stay
    // free at the bottom.
    const auto rowHeight = (rows.getHeight() - 30) / 6;

    for (int k = 0; k < 6; ++k)
    {
        l.routes[firstRoute + k] = layoutRoute (takeTop (rows, rowHeight));

        if (k < 5)
            takeTop (rows, 6);
    }
}

// Positional values, so their order has to follow modulepanel::Style. Both the panel bodies and
// their outlines are drawn with this one style.
const modulepanel::Style panelStyle { 0.5f,
                                      12.0f,
                                      0.24f,
                                      0.16f,
                                      juce::Colour (18, 22, 31).withAlpha (0.96f),
                                      0.42,
                                      juce::Colour (24, 29, 40).withAlpha (0.94f),
                                      0.78,
                                      juce::Colour (19, 23, 33).withAlpha (0.96f),
                                      0.42f,
                                      1.2f,
                                      0.10f,
                                      10.0f };

} // namespace

//==============================================================================
namespace matrixpage
{
// The right panel takes what the left one and the gap leave: 1001 px of width less the margins is
// 965 px, split into 477, 10 and 478.
Layout computeLayout (juce::Rectangle<int> bounds)
{
    Layout l;
    auto content = bounds.reduced (18);
    l.leftArea = takeLeft (content, (content.getWidth() - 10) / 2);
    takeLeft (content, 10);
    l.rightArea = content;

    layoutPanel (l, l.leftArea, 0);
    layoutPanel (l, l.rightArea, 6);
    return l;
}

// Places the captions in the space layoutPanel keeps above the cards: they start 12 + 32 = 44 px
// below the panel's top and end at 60, and the first card starts at 12 + 52 = 64. Change these
// numbers together. What remains of strip after the cuts is the target column.
std::array<juce::Rectangle<int>, 4> captionAreas (juce::Rectangle<int> panel)
{
    const auto inner = panel.reduced (14, 12);
    const auto y = inner.getY() + juce::jmin (inner.getHeight(), 32);
    auto strip = juce::Rectangle<int> (inner.getX(), y, inner.getWidth(), juce::jmin (juce::jmax (0, inner.getHeight() - 32), 16));

    const auto slot = takeLeft (strip, 58);
    const auto depth = takeRight (strip, 90);
    takeRight (strip, 10);
    const auto source = takeLeft (strip, (strip.getWidth() - 12) / 2);
    takeLeft (strip, 12);
    return { slot, source, strip, depth };
}

juce::String parameterId (int route, const char* suffix) { return "matrix" + juce::String (route) + suffix; }
} // namespace matrixpage

//==============================================================================
MatrixPage::MatrixRouteRow::MatrixRouteRow (const juce::String& name, juce::Colour colour)
    : routeName (name), accent (colour), amountKnob ("Amount", colour, ValueStyle::signedAmountPercent)
{
    // "ROUTE 7" becomes "M7": the text after the first space is kept, without the space.
    routeToggle.setButtonText ("M" + routeName.fromFirstOccurrenceOf (" ", false, false));
    routeToggle.setComponentID ("primary-action");
    routeToggle.setLookAndFeel (&halvaneButtonLookAndFeel());
    routeToggle.setClickingTogglesState (true);
    amountKnob.setCompactLayout (true);
}

MatrixPage::MatrixRouteRow::~MatrixRouteRow()
{
    // The look-and-feels are shared and not owned by the row, so the controls let go of them
    // before they are destroyed.
    routeToggle.setLookAndFeel (nullptr);
    sourceBox.setLookAndFeel (nullptr);
    targetBox.setLookAndFeel (nullptr);
}

MatrixPage::MatrixPage (HalvaneStrellAudioProcessor& processor)
    : processorRef (processor), targetNames (HalvaneStrellAudioProcessor::getMatrixTargetNames())
{
    setOpaque (false);
    const auto sourceNames = HalvaneStrellAudioProcessor::getMatrixSourceNames();

    for (int n = 1; n <= matrixpage::numRoutes; ++n)
    {
        auto& row = routeRows[(size_t) n - 1];
        row = std::make_unique<MatrixRouteRow> ("ROUTE " + juce::String (n), routeColours[n - 1]);
        configureComboBox (row->sourceBox, sourceNames);
        configureMatrixTargetComboBox (row->targetBox);

        addAndMakeVisible (row->routeToggle);
        addAndMakeVisible (row->sourceBox);
        addAndMakeVisible (row->targetBox);
        addAndMakeVisible (row->amountKnob);
    }

    // Binding waits until the boxes are filled, because the attachments push the current parameter
    // values into the controls at once and a selection in an empty box would find no item.
    for (int n = 1; n <= matrixpage::numRoutes; ++n)
        bindRoute (n);

    // Read after binding, when the toggles already show the parameter values, so the first tick
    // does not mistake the initial state for a change.
    for (size_t i = 0; i < routeRows.size(); ++i)
        cardsOn[i] = routeRows[i]->routeToggle.getToggleState();

    runTimerWhileVisible (*this, *this, tickHz);
}

MatrixPage::~MatrixPage()
{
    // No tick may run while the members it reads are being taken apart.
    stopTimer();

    // An amount knob dragged while the window closes still ends its host gesture.
    gestureGuard.endOpenGesturesAndDetach();
    // The attachments refer to the row controls and unregister from them when destroyed, so they
    // go while the rows still exist.
    buttonAttachments.clear();
    targetAttachments.clear();
    comboAttachments.clear();
    sliderAttachments.clear();
}

void MatrixPage::applySelectorLook (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::white.withAlpha (0.035f));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::white.withAlpha (0.22f));
    box.setColour (juce::ComboBox::textColourId, juce::Colours::white.withAlpha (0.94f));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::white.withAlpha (0.82f));
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&halvaneComboLookAndFeel());
}

// Ids start at 1 because a combo box uses 0 for "nothing selected". The framework attachment used
// for these boxes maps by item position, so items must stay in the parameter's choice order.
void MatrixPage::configureComboBox (juce::ComboBox& box, const juce::StringArray& items)
{
    box.clear (juce::dontSendNotification);
    box.addItemList (items, 1);
    applySelectorLook (box);
}

void MatrixPage::configureMatrixTargetComboBox (juce::ComboBox& box)
{
    matrixtargets::fillTargetBox (box, targetNames);
    applySelectorLook (box);
}

// Takes the 1-based route number: route 3 uses routeRows[2] and ids such as "matrix3Target".
void MatrixPage::bindRoute (int route)
{
    using Tree = juce::AudioProcessorValueTreeState;
    auto& tree = processorRef.getParameterTree();
    auto& row = *routeRows[(size_t) route - 1];

    addAttachmentIfParameterExists<Tree::ButtonAttachment> (buttonAttachments, tree, matrixpage::parameterId (route, "Enabled"),
                                                            row.routeToggle);
    addAttachmentIfParameterExists<Tree::ComboBoxAttachment> (comboAttachments, tree, matrixpage::parameterId (route, "Source"),
                                                              row.sourceBox);

    // Targets are listed out of index order, so this box needs the binding that goes by item id.
    // Without the parameter the box stays unbound.
    if (auto* target = tree.getParameter (matrixpage::parameterId (route, "Target")))
        targetAttachments.push_back (std::make_unique<matrixtargets::TargetBoxAttachment> (*target, row.targetBox));

    const auto amountId = matrixpage::parameterId (route, "Amount");
    addAttachmentIfParameterExists<Tree::SliderAttachment> (sliderAttachments, tree, amountId, row.amountKnob.getSlider());
    gestureGuard.watch (row.amountKnob.getSlider(), tree.getParameter (amountId));
}

void MatrixPage::resized()
{
    layout = matrixpage::computeLayout (getLocalBounds());

    for (size_t i = 0; i < routeRows.size(); ++i)
    {
        auto& row = *routeRows[i];
        const auto& r = layout.routes[i];
        // Kept in the row as well, for the timer's repaint, the still key and the card drawing.
        row.rowBounds = r.row;
        row.routeToggle.setBounds (r.toggle);
        row.sourceBox.setBounds (r.source);
        row.targetBox.setBounds (r.target);
        row.amountKnob.setBounds (r.amount);
    }
}

void MatrixPage::visibilityChanged() { runTimerWhileVisible (*this, *this, tickHz); }

void MatrixPage::timerCallback()
{
    // cardsOn is left alone while off screen, so a switch changed meanwhile is noticed on the
    // first tick after the page is back.
    if (! isOnScreen (*this))
        return;

    // A card looks different only when its route is switched (by a click or by the host): repaint those
    // cards, not the whole page, on a tick.
    for (size_t i = 0; i < routeRows.size(); ++i)
    {
        const auto on = routeRows[i]->routeToggle.getToggleState();

        if (on != cardsOn[i])
        {
            cardsOn[i] = on;
            // The 2 px margin matches the one in drawRouteRow's clip test.
            repaint (routeRows[i]->rowBounds.expanded (2));
        }
    }
}

// Runs on every paint. setAlpha does nothing when the value is unchanged, so this does not keep
// triggering new repaints.
void MatrixPage::updateRouteAlphas()
{
    for (auto& row : routeRows)
    {
        const auto on = row->routeToggle.getToggleState();
        row->sourceBox.setAlpha (on ? 1.0f : 0.68f);
        row->targetBox.setAlpha (on ? 1.0f : 0.68f);
        row->amountKnob.setAlpha (on ? 1.0f : 0.68f);
        row->routeToggle.setAlpha (on ? 1.0f : 0.72f);
    }
}

//==============================================================================
std::uint64_t MatrixPage::getWindowStillKey() const
{
    // The key has to cover whatever paintWindowStill draws from: the geometry, the accents and the
    // switch states. State newly used there must be added here too, or a kept picture could
    // outlive a change. Amounts and selections are left out because the child controls paint them.
    StillKey key;
    key.add (getLocalBounds()).add (layout.leftArea).add (layout.rightArea);

    for (size_t i = 0; i < routeRows.size(); ++i)
        key.add (routeRows[i]->rowBounds)
            .add (layout.routes[i].label)
            .add (routeRows[i]->accent)
            .add (routeRows[i]->routeToggle.getToggleState());

    return key.get();
}

void MatrixPage::paintWindowStill (juce::Graphics& g) const
{
    // Painted back to front: the tint and panel bodies in one call, then outlines and titles, then
    // captions, then the cards on top.
    std::vector<panelfill::ShadowedPanel> bodies;

    for (const auto& [area, accent] : { std::pair { layout.leftArea, leftAccent }, std::pair { layout.rightArea, rightAccent } })
        if (! area.isEmpty())
            bodies.push_back (modulepanel::shadowedPanel (area, accent, panelStyle));

    panelfill::paintTintAndPanels (g, juce::Colours::black.withAlpha (0.03f), bodies);

    drawModule (g, layout.leftArea, "MATRIX ROUTES 1 - 6", "SOURCE / TARGET / DEPTH", leftAccent);
    drawModule (g, layout.rightArea, "MATRIX ROUTES 7 - 12", "SOURCE / TARGET / DEPTH", rightAccent);
    drawCaptions (g, layout.leftArea, leftAccent);
    drawCaptions (g, layout.rightArea, rightAccent);

    for (size_t i = 0; i < routeRows.size(); ++i)
        drawRouteRow (g, *routeRows[i], (int) i);
}

void MatrixPage::paint (juce::Graphics& g)
{
    // Either the window shows the still part or the page paints it here; doing both would lay the
    // translucent fills over each other twice.
    if (! isKeptByWindow())
        paintWindowStill (g);

    // The controls paint over the cards, after this: their alphas follow the switches in the same frame.
    updateRouteAlphas();
}

void MatrixPage::drawModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                             juce::Colour accent) const
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || ! g.clipRegionIntersects (area))
        return;

    modulepanel::strokePanel (g, area, accent, panelStyle);

    const auto r = geometry::halfPixelInset (area);

    // The title gets the left half of the header and the subtitle the rest, so long texts shrink
    // to fit instead of overlapping.
    const auto width = juce::jmax (0, area.getWidth() - 24);
    const juce::Rectangle<int> header { area.getX() + 12, area.getY(), width, juce::jmin (area.getHeight(), 24) };

    g.setFont (makeFont (11.6f));
    g.setColour (accent.brighter (0.22f).withAlpha (0.96f));
    g.drawFittedText (title, header.withWidth (width / 2), juce::Justification::centredLeft, 1);

    g.setFont (makeFont (10.2f));
    g.setColour (juce::Colours::white.withAlpha (0.82f));
    g.drawFittedText (subtitle, header.withTrimmedLeft (width / 2), juce::Justification::centredRight, 1);

    g.setColour (accent.withAlpha (0.28f));
    g.fillRect (juce::Rectangle<float> (r.getX() + 12.0f, r.getY() + 25.0f, juce::jmax (0.0f, r.getWidth() - 24.0f), 1.0f));
}

void MatrixPage::drawCaptions (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent) const
{
    const auto captions = matrixpage::captionAreas (area);
    // Must stay in the order captionAreas returns its boxes; index 3, the depth column, is the one
    // drawn centred.
    const char* const texts[] = { "SLOT", "SOURCE", "TARGET", "DEPTH" };

    g.setFont (makeFont (8.8f));
    g.setColour (accent.withAlpha (0.86f));

    for (size_t k = 0; k < captions.size(); ++k)
        g.drawFittedText (texts[k], captions[k], k == 3 ? juce::Justification::centred : juce::Justification::centredLeft, 1);
}

// index is 0-based and has to belong to row, since the label box comes from layout.routes while
// the card's bounds come from the row.
void MatrixPage::drawRouteRow (juce::Graphics& g, const MatrixRouteRow& row, int index) const
{
    const auto bounds = row.rowBounds;

    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0 || ! g.clipRegionIntersects (bounds.expanded (2)))
        return;

    const auto on = row.routeToggle.getToggleState();
    const auto r = geometry::halfPixelInset (bounds);

    // A linear gradient from corner to corner: a route that is on starts from its accent, one that
    // is off from faint white.
    juce::ColourGradient body (on ? row.accent.withAlpha (0.20f) : juce::Colours::white.withAlpha (0.055f), r.getTopLeft(),
                               on ? juce::Colour (18, 22, 32).withAlpha (0.90f) : juce::Colour (22, 26, 36).withAlpha (0.94f),
                               r.getBottomRight(), false);
    body.addColour (0.52, juce::Colour (23, 28, 39).withAlpha (on ? 0.92f : 0.84f));
    panelfill::paintPanel (g, { r, 9.0f, juce::Colours::black.withAlpha (on ? 0.22f : 0.26f), 1.5f, body });

    g.setColour (on ? row.accent.withAlpha (0.42f) : juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (r.reduced (0.5f), 9.0f, 1.0f);

    // A 3 px bar down the card's left edge, stopping 8 px short of the top and bottom to clear the
    // 9 px rounded corners.
    g.setColour (on ? row.accent.withAlpha (0.95f) : juce::Colours::white.withAlpha (0.16f));
    g.fillRoundedRectangle ({ r.getX(), r.getY() + 8.0f, 3.0f, juce::jmax (0.0f, r.getHeight() - 16.0f) }, 1.5f);

    g.setFont (makeFont (8.8f));
    g.setColour (juce::Colours::white.withAlpha (on ? 0.66f : 0.50f));
    g.drawFittedText ("ROUTE " + juce::String (index + 1), layout.routes[index].label, juce::Justification::centred, 1);
}
} // namespace halvane::editor
