/*
 * Exercises the modulation matrix page against a live processor, from its target list up to the
 * painted page. The central idea is that a target has two numbers: its index, which the parameter
 * stores, and its position in the selector, which follows a display order grouped by family. The
 * first tests pin the mapping between the two and then drive the selectors from both sides, host
 * to box and box to parameter. The later ones check the geometry in page coordinates, and finally
 * open the whole editor to count repaints per timer tick and sample pixels of the rendered window.
 */
#include "editor/support/EditorFixture.h"

#include <set>

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace matrixpage = halvane::editor::matrixpage;
namespace matrixtargets = halvane::editor::matrixtargets;

namespace
{
// JUCE keeps a component's alpha in 8 bits, so a value set as 0.68 reads back as a multiple of
// 1/255 near it (0.68 * 255 = 173.4). One step of tolerance absorbs that.
constexpr float alphaStep = 1.0f / 255.0f;

// Page coordinates to editor coordinates: the page is 720 px high and sits below a 52 px strip in
// the 772 px editor. Needed wherever a whole-editor image is sampled.
juce::Rectangle<int> inWindow (juce::Rectangle<int> r) { return r.translated (0, 52); }

// The tree's raw value is denormalised, so for a choice parameter it is the index held as a float.
int rawChoice (LiveProcessor& live, const juce::String& id) { return juce::roundToInt (live.tree().getRawParameterValue (id)->load()); }

// Changes a choice the way a host does, through the normalised value: index 7 of 188 choices
// becomes 7/187. On the message thread the attachments hear of it synchronously, so the controls
// can be read straight afterwards.
void setChoice (LiveProcessor& live, const juce::String& id, int index)
{
    auto* parameter = live.tree().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
}
} // namespace

TEST (MatrixTargets, DisplayOrderGroupsTheTargetsByFamily)
{
    const auto& order = matrixtargets::displayOrder();
    const auto names = HalvaneStrellAudioProcessor::getMatrixTargetNames();
    ASSERT_EQ (names.size(), 188);

    // A permutation of every target.
    const std::set<int> distinct (order.begin(), order.end());
    // 188 distinct integers with smallest 0 and largest 187 can only be the full range, so these
    // three checks together prove that no target is left out.
    EXPECT_EQ (distinct.size(), 188u);
    EXPECT_EQ (*distinct.begin(), 0);
    EXPECT_EQ (*distinct.rbegin(), 187);

    // The first and last name of every run of the order.
    const std::pair<int, const char*> edges[] = {
        { 0, "Off" },
        { 6, "Air" },
        { 7, "Aura" },
        { 8, "Sparkle Amount" },
        { 9, "Warmth" },
        { 10, "Glow Amount" },
        { 11, "Osc 1 Coarse" },
        { 12, "Osc 1 Fine" },
        { 17, "Osc 1 PWM Depth" },
        { 18, "Osc 2 Coarse" },
        { 19, "Osc 2 Fine" },
        { 50, "Texture Stereo" },
        { 51, "Amp Attack" },
        { 56, "Amp Velocity" },
        { 57, "Env Gesture Amount" },
        { 58, "Gesture Env Attack" },
        { 62, "Gesture Env Velocity" },
        { 63, "Env Body Amount" },
        { 64, "Body Env Attack" },
        { 68, "Body Env Velocity" },
        { 69, "Env Spectral Amount" },
        { 70, "Spectral Env Attack" },
        { 74, "Spectral Env Velocity" },
        { 75, "Filter 1 Cutoff" },
        { 76, "Filter 1 Resonance" },
        { 77, "Filter 1 Env Amount" },
        { 92, "Filter Low Focus" },
        { 93, "Filter Env Attack" },
        { 98, "Filter Env Velocity" },
        { 99, "Aura Morph" },
        { 118, "Slow Drift" },
        { 119, "LFO 1 Rate" },
        { 141, "Random 2 Bias" },
        { 142, "Reverb Main Amount" },
        { 144, "Delay Main Mix" },
        { 145, "Ensemble Amount" },
        { 146, "Dimension Amount" },
        { 147, "Chorus Rate" },
        { 163, "Reverb Mix" },
        { 164, "Motion Env 1 Attack" },
        { 187, "Motion Env 4 Velocity" },
    };

    // The order turns a list position into a target index, and the names are stored by index.
    // Position 75, for example, holds index 7, whose name is Filter 1 Cutoff.
    for (const auto& [position, name] : edges)
        EXPECT_EQ (names[order[(size_t) position]], name) << "list position " << position;

    // The inverse lookup, from target index to list position. 188 is one past the last index and
    // must give -1 rather than a position.
    EXPECT_EQ (matrixtargets::listPositionOf (7), 75);
    EXPECT_EQ (matrixtargets::listPositionOf (112), 11);
    EXPECT_EQ (matrixtargets::listPositionOf (188), -1);
}

TEST (MatrixPage, SelectorsListSourcesByIndexAndTargetsInDisplayOrder)
{
    // The processor is declared before the page so that it is destroyed after it; the page's
    // controls are bound to its parameters.
    LiveProcessor live;
    Editor::MatrixPage page (live.get());
    const auto targets = HalvaneStrellAudioProcessor::getMatrixTargetNames();

    for (int i = 0; i < matrixpage::numRoutes; ++i)
    {
        auto& row = page.getRoute (i);
        EXPECT_EQ (row.routeName, "ROUTE " + juce::String (i + 1));
        EXPECT_EQ (row.routeToggle.getButtonText(), "M" + juce::String (i + 1));
        EXPECT_EQ (row.routeToggle.getComponentID(), "primary-action");
        EXPECT_EQ (row.amountKnob.getTitle(), "Amount");
        EXPECT_EQ (row.amountKnob.getValueStyle(), halvane::editor::ValueStyle::signedAmountPercent);
        EXPECT_EQ (row.amountKnob.getSlider().getDoubleClickReturnValue(), 0.5);
        EXPECT_EQ (row.sourceBox.getNumItems(), 12);
        EXPECT_EQ (row.targetBox.getNumItems(), 188);
    }

    EXPECT_EQ (page.getRoute (0).accent, juce::Colour (160, 78, 102));
    EXPECT_EQ (page.getRoute (11).accent, juce::Colour (204, 212, 232));

    const auto& sources = page.getRoute (0).sourceBox;
    EXPECT_EQ (sources.getItemText (0), "Off");
    EXPECT_EQ (sources.getItemText (8), "Halvane");
    // Ids are index + 1 because a JUCE ComboBox reserves id 0 for no selection.
    EXPECT_EQ (sources.getItemId (11), 12);

    const auto& box = page.getRoute (0).targetBox;
    for (int p = 0; p < 188; ++p)
    {
        const auto index = matrixtargets::displayOrder()[(size_t) p];
        // The id carries the target's index, not its place in the list: position 11 shows target
        // 112 and so has id 113. The binding relies on this. ASSERT stops at the first misplaced
        // item, since one shift would otherwise fail for all the items after it.
        ASSERT_EQ (box.getItemId (p), index + 1);
        ASSERT_EQ (box.getItemText (p), targets[index]);
    }
}

// JUCE's own combo box attachment selects by position, which would show Aura, the item at position
// 7, for target 7. These checks fail if the target box is ever bound that way.
TEST (MatrixPage, TargetSelectorBindsByItemId)
{
    LiveProcessor live;
    Editor::MatrixPage page (live.get());
    auto& box = page.getRoute (2).targetBox;
    auto& parameter = *live.tree().getParameter ("matrix3Target");
    // Route 4's target is noted first so that the end of the test can show that edits to route 3
    // did not reach it.
    const auto otherRoute = rawChoice (live, "matrix4Target");

    // A host change shows the item of that target.
    setChoice (live, "matrix3Target", 7);
    EXPECT_EQ (box.getText(), "Filter 1 Cutoff");
    EXPECT_EQ (box.getSelectedItemIndex(), 75);

    for (const auto target : { 0, 112, 187, 56, 9 })
    {
        setChoice (live, "matrix3Target", target);
        EXPECT_EQ (box.getSelectedId(), target + 1);
    }

    // A pick writes the target index, as one complete gesture and without an echo.
    struct Pick
    {
        int position, target;
    };

    // Each pick differs from the selection before it (the loop above leaves target 9), because
    // choosing the current item again sends no change and the counts below would be 0.
    for (const auto& pick : { Pick { 11, 112 }, Pick { 0, 0 }, Pick { 75, 7 }, Pick { 187, 187 }, Pick { 119, 114 } })
    {
        // A new watcher for each pick, so its counts start from zero.
        ParameterWatcher watcher (parameter);
        box.setSelectedItemIndex (pick.position, juce::sendNotificationSync);
        EXPECT_EQ (rawChoice (live, "matrix3Target"), pick.target) << pick.position;
        EXPECT_EQ (watcher.gestureBegins, 1);
        EXPECT_EQ (watcher.gestureEnds, 1);
        // The parameter's change also comes back to the box. A second value change here would mean
        // that the box had written it again.
        EXPECT_EQ (watcher.valueChanges, 1);
        EXPECT_EQ (watcher.valueChangesOutsideGesture, 0);
        EXPECT_EQ (box.getSelectedItemIndex(), pick.position);
    }

    // Other routes are untouched; the source selector binds by position.
    EXPECT_EQ (rawChoice (live, "matrix4Target"), otherRoute);
    auto& sources = page.getRoute (2).sourceBox;
    sources.setSelectedItemIndex (8, juce::sendNotificationSync);
    EXPECT_EQ (rawChoice (live, "matrix3Source"), 8);
    setChoice (live, "matrix3Source", 5);
    EXPECT_EQ (sources.getText(), "Random 2");
}

TEST (MatrixPage, LayoutAtThePageSize)
{
    LiveProcessor live;
    Editor::MatrixPage page (live.get());
    page.setBounds (0, 0, 1180, 720);
    const auto& l = page.getLayout();

    // The width splits as 18 + 567 + 10 + 567 + 18 = 1180, so the right panel lies 577 px to the
    // right of the left one. The right-hand x values below are the left-hand ones plus 577.
    EXPECT_EQ (l.leftArea, juce::Rectangle<int> (18, 18, 567, 684));
    EXPECT_EQ (l.rightArea, juce::Rectangle<int> (595, 18, 567, 684));

    for (int i = 0; i < matrixpage::numRoutes; ++i)
    {
        SCOPED_TRACE (i);
        // Routes 0 to 5 fill the left panel and the rest the right, top to bottom. Cards are 96 px
        // high with a 6 px gap, hence the step of 102: route 11 has k = 5 and starts at 82 + 510 =
        // 592.
        const auto k = i % 6;
        const auto right = i >= 6;
        auto& row = page.getRoute (i);
        EXPECT_EQ (row.rowBounds, juce::Rectangle<int> (right ? 609 : 32, 82 + 102 * k, 539, 96));
        EXPECT_EQ (row.routeToggle.getBounds(), juce::Rectangle<int> (right ? 622 : 45, 90 + 102 * k, 46, 24));
        EXPECT_EQ (row.sourceBox.getBounds(), juce::Rectangle<int> (right ? 679 : 102, 108 + 102 * k, 172, 28));
        EXPECT_EQ (row.targetBox.getBounds(), juce::Rectangle<int> (right ? 863 : 286, 108 + 102 * k, 173, 28));
        EXPECT_EQ (row.amountKnob.getBounds(), juce::Rectangle<int> (right ? 1049 : 472, 98 + 102 * k, 84, 64));
    }

    EXPECT_EQ (l.routes[0].label, juce::Rectangle<int> (44, 115, 48, 55));

    const auto captions = matrixpage::captionAreas (l.leftArea);
    // Captions start at the same x as what they head: 90 to 274 ends with the source box, and 286
    // is the target box's left edge.
    EXPECT_EQ (captions[0], juce::Rectangle<int> (32, 62, 58, 16));
    EXPECT_EQ (captions[1], juce::Rectangle<int> (90, 62, 184, 16));
    EXPECT_EQ (captions[2], juce::Rectangle<int> (286, 62, 185, 16));
    EXPECT_EQ (captions[3], juce::Rectangle<int> (481, 62, 90, 16));
    EXPECT_EQ (matrixpage::captionAreas (l.rightArea)[1], captions[1].translated (577, 0));

    // Smaller than the margins: no row gets a positive size.
    page.setBounds (0, 0, 30, 400);
    for (int i = 0; i < matrixpage::numRoutes; ++i)
        EXPECT_TRUE (page.getRoute (i).rowBounds.isEmpty());
}

TEST (MatrixPage, OffRoutesDimAndTheTimerRepaintsOnlyWhileShown)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.matrixPage;
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

    {
        RepaintCounter repaints (e);
        fireTimer (page, 3);
        EXPECT_EQ (repaints.count(), 0) << "hidden";
    }

    open.live.playChord();
    e.switchToPage (Editor::pageMatrix);
    // This tick comes before counting starts, so the page's first pass after being shown cannot
    // disturb the zero expected below.
    fireTimer (page);

    // A tick repaints the cards whose switch changed (here by the host), and nothing when none did.
    {
        RepaintCounter repaints (page);
        fireTimer (page);
        EXPECT_EQ (repaints.count(), 0);

        // The expected count depends on the state before the change: route 1 is about to go on and
        // counts if it is off, route 2 is about to go off and counts if it is on. With both on at
        // the start the result is 0 + 1 = 1.
        const auto changed =
            (page.getRoute (0).routeToggle.getToggleState() ? 0 : 1) + (page.getRoute (1).routeToggle.getToggleState() ? 1 : 0);
        open.live.setParameter ("matrix1Enabled", 1.0f);
        open.live.setParameter ("matrix2Enabled", 0.0f);
        // An amount change must not add a card repaint to the tick; only the switches count.
        open.live.setParameter ("matrix2Amount", 0.9f);
        repaints.reset(); // the controls repaint themselves at once; the cards wait for the tick
        fireTimer (page);
        EXPECT_EQ (repaints.count(), changed);

        // Both routes are first forced off and a tick absorbs that, so switching them on is a real
        // change for two cards whatever state they started in.
        open.live.setParameter ("matrix5Enabled", 0.0f);
        open.live.setParameter ("matrix6Enabled", 0.0f);
        fireTimer (page);
        open.live.setParameter ("matrix5Enabled", 1.0f);
        open.live.setParameter ("matrix6Enabled", 1.0f);
        repaints.reset();
        fireTimer (page);
        EXPECT_EQ (repaints.count(), 2);
    }

    const auto image = renderComponent (e);
    savePicture (image, "page-matrix");

    auto& on = page.getRoute (0);
    auto& off = page.getRoute (1);
    EXPECT_FLOAT_EQ (on.sourceBox.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (on.routeToggle.getAlpha(), 1.0f);
    // Dimming applies to the controls themselves, and the switch dims less than the rest. The gap
    // of 0.04 is about ten alpha steps, so the tolerance cannot confuse the two levels.
    EXPECT_NEAR (off.sourceBox.getAlpha(), 0.68f, alphaStep);
    EXPECT_NEAR (off.targetBox.getAlpha(), 0.68f, alphaStep);
    EXPECT_NEAR (off.amountKnob.getAlpha(), 0.68f, alphaStep);
    EXPECT_NEAR (off.routeToggle.getAlpha(), 0.72f, alphaStep);
    // Dimming is only visual: the amount set while the route was off is still in the parameter.
    EXPECT_FLOAT_EQ (open.live.tree().getRawParameterValue ("matrix2Amount")->load(), 0.9f) << "values kept";

    // The card of route 1 (on) carries its accent bar; route 2's is grey and its label dimmer.
    const auto bar = [] (const juce::Rectangle<int>& row) { return inWindow ({ row.getX() + 1, row.getY() + 20, 2, 50 }); };
    // The sample is a 2 by 50 px strip just inside the card's left edge. For route 1 it is at (33,
    // 102) on the page and (33, 154) in the image.
    const auto onBar = averageColour (image, bar (on.rowBounds));
    const auto offBar = averageColour (image, bar (off.rowBounds));
    EXPECT_GT (onBar.getRed(), onBar.getBlue()) << "route 1's accent is a red";
    // A grey has nearly equal red and blue, while route 1's accent (160, 78, 102) has them 58
    // apart.
    EXPECT_LT (std::abs ((int) offBar.getRed() - (int) offBar.getBlue()), 12) << "grey";

    // Both panels' titles and the column captions are drawn.
    EXPECT_GT (countBrightPixels (image, inWindow ({ 30, 18, 160, 24 }), 0.4f), 20);
    EXPECT_GT (countBrightPixels (image, inWindow ({ 607, 18, 160, 24 }), 0.4f), 20);
    EXPECT_GT (countBrightPixels (image, inWindow ({ 90, 62, 60, 16 }), 0.4f), 5);

    // Turning route 1 off by its switch dims it at the next repaint.
    clickButton (on.routeToggle);
    EXPECT_FLOAT_EQ (open.live.tree().getRawParameterValue ("matrix1Enabled")->load(), 0.0f);
    // The image is not used; rendering makes the page paint, and the new alpha is in place after
    // that.
    renderComponent (e);
    EXPECT_NEAR (on.sourceBox.getAlpha(), 0.68f, alphaStep);
}
