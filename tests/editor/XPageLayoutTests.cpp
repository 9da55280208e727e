// Where the generic pages' knobs and switches go: every widget at its place in page coordinates on all
// four pages, nothing placed on the other pages (and nothing moved while it shows on a switch), the Engine
// switches restyled, and the arrangement rules behind the places for groups of other sizes.

#include "editor/pages/generic/XPageLayout.h"
#include "editor/pages/generic/XPageModules.h"
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
using Rect = juce::Rectangle<int>;
namespace xpage = halvane::editor::xpage;
namespace xlayout = halvane::editor::xpage::layout;

namespace
{
// A row or grid of equal widgets: first at (x, y), then `stepX` across, `columns` per row, `stepY` down.
std::vector<Rect> grid (int x, int y, int w, int h, int stepX, int stepY, int columns, int count)
{
    std::vector<Rect> places;

    for (int i = 0; i < count; ++i)
        places.emplace_back (x + stepX * (i % columns), y + stepY * (i / columns), w, h);

    return places;
}

std::vector<Rect> row (int x, int y, int w, int h, int step, int count) { return grid (x, y, w, h, step, 0, count, count); }

std::vector<Rect> concat (std::initializer_list<std::vector<Rect>> parts)
{
    std::vector<Rect> all;

    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

// The places of each page's knobs, in slot order, and of the Engine switches, from the pages' results
// table.
std::vector<Rect> expectedKnobs (Editor::HalvanePage page)
{
    if (page == Editor::pageEngine)
        return concat ({ grid (243, 88, 92, 112, 104, 124, 3, 6), // OSCILLATOR 1
                         grid (818, 88, 92, 112, 104, 124, 3, 6), // OSCILLATOR 2
                         { { 256, 397, 92, 112 } },               // Osc Mix
                         { { 68, 571, 92, 106 },
                           { 172, 571, 92, 106 }, // OSC1 PW, Mod
                           { 340, 571, 92, 106 },
                           { 444, 571, 92, 106 } },       // OSC2 PW, Mod
                         row (727, 407, 92, 110, 104, 3), // UNISON
                         row (629, 574, 92, 110, 104, 3), // GLIDE
                         { { 1018, 576, 92, 110 } } });   // GAIN
    if (page == Editor::pageDrift)
        return concat ({ row (121, 193, 87, 151, 91, 4), row (699, 193, 87, 151, 91, 4), row (121, 541, 87, 151, 91, 4),
                         row (699, 541, 87, 151, 91, 4) });
    if (page == Editor::pageLayers)
        return concat ({ row (33, 250, 82, 92, 86, 4), row (418, 250, 82, 92, 86, 4), row (803, 250, 83, 92, 87, 4),
                         row (33, 598, 131, 92, 135, 4), row (611, 598, 131, 92, 135, 4) });
    if (page == Editor::pageAura)
        return concat ({ grid (34, 66, 174, 133, 179, 138, 3, 6), grid (612, 66, 174, 133, 179, 138, 3, 6),
                         grid (34, 414, 174, 133, 179, 138, 3, 6), grid (612, 414, 174, 133, 179, 138, 3, 6) });
    return {};
}

const Rect engineToggles[] = {
    { 59, 539, 58, 16 }, { 330, 539, 58, 16 }, { 815, 374, 124, 16 }, { 684, 543, 82, 16 }, { 1082, 658, 66, 28 }
};

struct Snapshot
{
    std::vector<Rect> bounds;
    juce::StringArray texts, ids;
};

Snapshot snapshot (Editor& e)
{
    Snapshot s;

    for (auto& knob : e.xParameterKnobs)
        s.bounds.push_back (knob->getBounds());

    for (auto& button : e.xParameterButtons)
    {
        s.bounds.push_back (button->getBounds());
        s.texts.add (button->getButtonText());
        s.ids.add (button->getComponentID());
    }

    return s;
}
} // namespace

TEST (XPageLayout, EveryWidgetAtItsPlaceOnEachPage)
{
    OpenEditor open;
    auto& e = open.editor();

    for (const auto page : { Editor::pageEngine, Editor::pageDrift, Editor::pageLayers, Editor::pageAura })
    {
        e.switchToPage (page);
        const auto expected = expectedKnobs (page);
        size_t next = 0;

        for (const auto& slot : e.xParameterKnobSlots)
        {
            if (slot.page != page)
            {
                EXPECT_TRUE (slot.knob->getBounds().isEmpty()) << slot.parameterId;
                continue;
            }

            ASSERT_LT (next, expected.size());
            EXPECT_EQ (slot.knob->getBounds(), expected[next++])
                << Editor::getPageName (page) << " " << slot.groupTitle << " " << slot.knob->getTitle();
            EXPECT_TRUE (slot.knob->isCompactLayout());
            EXPECT_TRUE (slot.knob->isVisible());
        }

        EXPECT_EQ (next, expected.size()) << Editor::getPageName (page);

        for (size_t i = 0; i < e.xParameterButtonSlots.size(); ++i)
            EXPECT_EQ (e.xParameterButtons[i]->getBounds(), page == Editor::pageEngine ? engineToggles[i] : Rect());
    }
}

// Counts the controls moved while they show: in a window on the desktop each such move asks whether the
// window is minimised, on X11 a round trip to the server.
struct MovesWhileShown final : juce::ComponentListener
{
    void componentMovedOrResized (juce::Component& c, bool, bool) override { moved += c.isVisible() ? 1 : 0; }
    int moved = 0;
};

TEST (XPageLayout, NothingIsPlacedOnOtherPagesAndSwitchingClearsThePreviousPage)
{
    OpenEditor open;
    auto& e = open.editor();

    for (int page = Editor::pageMain; page < Editor::numPages; ++page)
    {
        // Arrive from a generic page, so there is something to clear.
        e.switchToPage (page == Editor::pageDrift ? Editor::pageEngine : Editor::pageDrift);

        MovesWhileShown moves;

        for (const auto& slot : e.xParameterKnobSlots)
            slot.knob->addComponentListener (&moves);

        for (const auto& slot : e.xParameterButtonSlots)
            slot.button->addComponentListener (&moves);

        e.switchToPage ((Editor::HalvanePage) page);
        const auto generic = page >= Editor::pageEngine && page <= Editor::pageDrift;
        EXPECT_EQ (moves.moved, 0) << "controls moved while shown, switching to page " << page;

        for (const auto& slot : e.xParameterKnobSlots)
            slot.knob->removeComponentListener (&moves);

        for (const auto& slot : e.xParameterButtonSlots)
            slot.button->removeComponentListener (&moves);

        for (const auto& slot : e.xParameterKnobSlots)
            EXPECT_EQ (slot.knob->getBounds().isEmpty(), ! generic || slot.page != page) << page << " " << slot.parameterId;

        for (const auto& slot : e.xParameterButtonSlots)
            EXPECT_EQ (slot.button->getBounds().isEmpty(), page != Editor::pageEngine) << page << " " << slot.parameterId;
    }
}

TEST (XPageLayout, EngineSwitchesAreRestyledAndLayoutIsIdempotent)
{
    OpenEditor open;
    auto& e = open.editor();
    e.switchToPage (Editor::pageEngine);
    const auto first = snapshot (e);

    EXPECT_EQ (first.texts, juce::StringArray ({ "ON/OFF", "ON/OFF", "RANDOM PHASE ON/OFF", "GLIDE ON/OFF", "SOFT CLIP\nON/OFF" }));
    EXPECT_EQ (first.ids, juce::StringArray ({ "engine-header-toggle", "engine-header-toggle", "engine-header-toggle",
                                               "engine-header-toggle", "engine-status-toggle" }));

    const auto& softClip = *e.xParameterButtons[4];
    EXPECT_EQ (softClip.findColour (juce::TextButton::textColourOffId), juce::Colour (255, 92, 96));
    EXPECT_EQ (softClip.findColour (juce::TextButton::textColourOnId), juce::Colour (100, 235, 132));
    EXPECT_EQ (softClip.findColour (juce::TextButton::buttonColourId), juce::Colours::black.withAlpha (0.2f));

    e.layoutXParameterKnobs();
    e.resized();
    const auto again = snapshot (e);
    EXPECT_EQ (again.bounds, first.bounds);
    EXPECT_EQ (again.texts, first.texts);
    EXPECT_EQ (again.ids, first.ids);

    // The places are page coordinates: a larger window changes only the transform.
    e.setSize (2360, 1544);
    EXPECT_EQ (snapshot (e).bounds, first.bounds);
    EXPECT_EQ (softClip.getTransform(), e.getMainGuiTransform());

    // The styling stays when the page is left and shown again.
    e.switchToPage (Editor::pageLayers);
    e.switchToPage (Editor::pageEngine);
    EXPECT_EQ (snapshot (e).texts, first.texts);
}

TEST (XPageLayout, IrregularPlaces)
{
    OpenEditor open;
    auto& e = open.editor();
    e.switchToPage (Editor::pageEngine);

    const auto* mix = xpage::findModule (xpage::pageEngine, "MIX & PWM");
    ASSERT_NE (mix, nullptr);

    // The mix knob is taller than its 104-unit band and reaches 4 units above it.
    const auto& oscMix = *e.xParameterKnobSlots[12].knob;
    EXPECT_EQ (oscMix.getTitle(), "Osc Mix");
    EXPECT_EQ (oscMix.getY(), mix->y + 16 + 18 - 4);

    // The PWM areas are exactly the painter's inset boxes, and the boxes lie below the chips.
    const auto areas = xlayout::mixPwm (mix->bounds());
    const auto chips = xlayout::pwmChips (mix->bounds());

    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ (areas.areas[side], chips.boxes[side]);
        EXPECT_GE ((float) chips.boxes[side].getY(), chips.chips[side].getBottom());
    }

    EXPECT_EQ (chips.boxes[0], Rect (38, 519, 257, 161));
    EXPECT_EQ (chips.boxes[1], Rect (309, 519, 258, 161));
    EXPECT_EQ (chips.boxes[1].getX() - chips.boxes[0].getRight(), 14);
    EXPECT_EQ (chips.chips[0], juce::Rectangle<float> (93.0f, 415.0f, 146.0f, 76.0f));
    EXPECT_EQ (chips.chips[1], juce::Rectangle<float> (365.0f, 415.0f, 146.0f, 76.0f));

    // The soft-clip switch overlaps the gain knob's corner and lies above it.
    const auto& gainKnob = *e.xParameterKnobSlots[23].knob;
    const auto& softClip = *e.xParameterButtons[4];
    EXPECT_EQ (gainKnob.getTitle(), "Gain");
    EXPECT_TRUE (gainKnob.getBounds().intersects (softClip.getBounds()));
    EXPECT_GT (e.getIndexOfChildComponent (&softClip), e.getIndexOfChildComponent (&gainKnob));
}

// The rules behind the places, for group sizes and modules the pages do not use.
TEST (XPageLayout, ArrangementRules)
{
    // A knob row centres what it holds.
    EXPECT_EQ (xlayout::knobRow (100, 7, 300, 1, 50), std::vector<Rect> ({ { 204, 7, 92, 50 } }));
    EXPECT_EQ (xlayout::knobRow (100, 7, 300, 2, 50), std::vector<Rect> ({ { 152, 7, 92, 50 }, { 256, 7, 92, 50 } }));
    EXPECT_TRUE (xlayout::knobRow (100, 7, 300, 0, 50).empty());

    // Aura: 3 columns from 5 knobs, else 2.
    const Rect module (18, 18, 566, 336);
    const auto four = xlayout::auraGrid (module, 4);
    EXPECT_EQ (four[1].getY(), four[0].getY());
    EXPECT_EQ (four[2].getX(), four[0].getX());
    EXPECT_EQ (four[0].getWidth(), (534 - 5) / 2);
    const auto five = xlayout::auraGrid (module, 5);
    EXPECT_EQ (five[2].getY(), five[0].getY());
    EXPECT_EQ (five[3].getX(), five[0].getX());
    EXPECT_EQ (xlayout::auraGrid (module, 1), std::vector<Rect> ({ { 34, 66, 534, 272 } }));

    // Drift: at most 87 wide, narrower when many share the row.
    EXPECT_EQ (xlayout::driftRow (module, 4)[0].getWidth(), 87);
    EXPECT_EQ (xlayout::driftRow (module, 8)[0].getWidth(), (546 - 28) / 8);

    // Modules too small for their arrangement place nothing.
    EXPECT_TRUE (xlayout::layersRow ({ 0, 0, 30, 336 }, 4).empty());
    EXPECT_TRUE (xlayout::layersRow ({ 0, 0, 300, 58 }, 4).empty());
    EXPECT_FALSE (xlayout::layersRow ({ 0, 0, 300, 59 }, 4).empty());
    EXPECT_TRUE (xlayout::auraGrid ({ 0, 0, 32, 336 }, 4).empty());
    EXPECT_TRUE (xlayout::auraGrid ({ 0, 0, 300, 64 }, 4).empty());
    EXPECT_TRUE (xlayout::driftRow ({ 0, 0, 20, 336 }, 4).empty());
    EXPECT_TRUE (xlayout::driftRow ({ 0, 0, 300, 185 }, 4).empty());
    EXPECT_FALSE (xlayout::driftRow ({ 0, 0, 300, 186 }, 4).empty());

    // Engine rows keep the knobs that exist centred; the oscillator grid is fixed.
    EXPECT_EQ (xlayout::unison ({ 597, 367, 561, 159 }, 2).knobs, std::vector<Rect> ({ { 779, 407, 92, 110 }, { 883, 407, 92, 110 } }));
    EXPECT_EQ (xlayout::mixPwm ({ 22, 367, 561, 329 }, 1, 2).knobs[0], std::vector<Rect> ({ { 120, 571, 92, 106 } }));
    EXPECT_EQ (xlayout::oscillatorKnobs ({ 22, 24, 561, 329 }).size(), 6u);
}
