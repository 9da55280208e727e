/*
 * Checks the Presets page's read-outs from the plain text functions up to the painted page. The
 * first tests pass a hand-made record through formatting, summary, snapshot and layout, with no
 * editor involved. The later ones open an editor, change parameters, and follow them through a
 * sync or a timer tick to the stored texts, the repaint areas and finally the pixels. The summary
 * shows the parameters as set, while the snapshot shows them after the performance mode's
 * reductions. Tests that need a desktop window require a display before they build anything.
 */
#include "editor/support/EditorFixture.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;
namespace readouts = halvane::editor::presetreadouts;

namespace
{
// The layout numbers are relative to the page, which sits 52 pixels down in the editor. A title at
// y 28 on the page is therefore looked for at y 80 in the picture.
juce::Rectangle<int> inWindow (juce::Rectangle<int> r) { return r.translated (0, 52); }

// Mixes ordinary values with ones outside their range or close to a rounding edge, so one record
// exercises both clamping and rounding. The expected texts in the tests below depend on these
// exact numbers.
readouts::Record sampleRecord()
{
    readouts::Record r;
    r.halvane = 0.35f;
    r.drift = 0.25f;
    r.tone = 0.5f;
    r.motion = 0.42f;
    // Above 1 here and below 0 on the next line: they must read 100% and 0%, not 130% and -20%.
    r.depth = 1.3f;
    r.width = -0.2f;
    r.space = 0.61f;
    r.air = 0.07f;
    // Reaches 100% by rounding, unlike depth, which gets there by clamping.
    r.warmth = 0.999f;
    r.attack = 1.345f;
    r.decay = 0.2f;
    r.sustain = 0.86f;
    r.release = 12.0f;
    r.osc1Wave = 3;
    // Past the last waveform, so it reads as "Pulse"; the aura character of -2 below is held at
    // the first name, "Clear", in the same way.
    r.osc2Wave = 9;
    r.unisonVoices = 5;
    r.unisonSpread = 12.34f;
    r.voiceVariation = 0.3f;
    r.chorusAmount = 0.36f;
    r.dimensionAmount = 0.0f;
    r.reverbAmount = 0.46f;
    r.reverbMix = 0.25f;
    r.glowAmount = 0.2f;
    r.sparkleAmount = 0.14f;
    r.delayEnabled = true;
    r.filter1Cutoff = 1234.5678f;
    r.filter1Resonance = 0.165f;
    r.filter1Drive = 0.24f;
    r.auraCharacter = -2;
    r.auraAmount = 0.5f;
    r.auraMorph = 0.75f;
    return r;
}
} // namespace

TEST (PresetReadouts, Formats)
{
    // Clamped to 0..1 and then rounded to a whole percent: 0.356 is 35.6 and shows 36%, 0.004 is
    // 0.4 and shows 0%.
    const std::pair<float, const char*> percents[] = { { -0.2f, "0%" },   { 0.0f, "0%" },   { 0.004f, "0%" },
                                                       { 0.356f, "36%" }, { 1.0f, "100%" }, { 1.7f, "100%" } };
    for (const auto& [value, text] : percents)
        EXPECT_EQ (readouts::formatPercent (value), text) << value;

    // The level runs in a straight line from -36 dB to 3 dB: 0.5 gives -36 + 39 * 0.5 = -16.5, and
    // 0.01 gives -35.61, shown as -35.6. Zero, negatives and values as tiny as 0.000001 read MUTE
    // instead of about -36 dB.
    const std::pair<float, const char*> levels[] = { { -0.5f, "MUTE" },  { 0.0f, "MUTE" },     { 0.000001f, "MUTE" }, { 1.0f, "3.0 dB" },
                                                     { 2.0f, "3.0 dB" }, { 0.5f, "-16.5 dB" }, { 0.01f, "-35.6 dB" } };
    for (const auto& [value, text] : levels)
        EXPECT_EQ (readouts::formatDb (value), text) << value;

    // An index outside the names takes the nearest end instead of an empty text or a read past the
    // table.
    EXPECT_EQ (readouts::waveName (-3), "Sine");
    EXPECT_EQ (readouts::waveName (2), "Triangle");
    EXPECT_EQ (readouts::waveName (9), "Pulse");
    EXPECT_EQ (readouts::auraCharacterName (-1), "Clear");
    EXPECT_EQ (readouts::auraCharacterName (3), "Vapor");
    EXPECT_EQ (readouts::auraCharacterName (7), "Vapor");
}

TEST (PresetReadouts, SummaryAndSnapshotTexts)
{
    const auto r = sampleRecord();
    const auto summary = readouts::makeSummary (r, "Amber Memory", "Pads", true);
    EXPECT_EQ (summary.name, "Amber Memory");
    EXPECT_EQ (summary.status, "Factory  |  Pads  |  Delay: On");
    // The last argument alone turns "Factory" into "User / Unsaved"; the delay text still comes
    // from the record.
    EXPECT_EQ (readouts::makeSummary (r, "X", "Keys", false).status, "User / Unsaved  |  Keys  |  Delay: On");

    // Times show two decimals (1.345 becomes 1.35s) and the spread one (12.34 becomes 12.3).
    const std::pair<const char*, const char*> rows[] = {
        { "Main", "Halvane 35%  |  Drift 25%  |  Tone 50%" },         { "Motion", "Motion 42%  |  Depth 100%  |  Width 0%" },
        { "Space", "Space 61%  |  Air 7%  |  Warmth 100%" },          { "Envelope", "A 1.35s  D 0.20s  S 86%  R 12.00s" },
        { "Engine", "Osc Saw / Pulse  |  Voices 5  |  Spread 12.3" }, { "FX", "Chorus 36%  |  Dimension 0%  |  Reverb 46%" },
    };

    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ (summary.rows[k].label, rows[k].first);
        EXPECT_EQ (summary.rows[k].value, rows[k].second);
    }

    const auto snapshot = readouts::makeSnapshot (r);
    const char* const bars[] = { "HALVANE", "DRIFT", "TONE", "MOTION", "REV MIX", "GLOW" };
    // The fifth bar is the reverb mix, 0.25, whereas the snapshot's last row shows the reverb
    // amount, 46%. Different values in the record keep the two from being confused.
    const float values[] = { 0.35f, 0.25f, 0.5f, 0.42f, 0.25f, 0.2f };

    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ (snapshot.bars[k].label, bars[k]);
        EXPECT_FLOAT_EQ (snapshot.bars[k].value, values[k]);
    }

    EXPECT_EQ (snapshot.bars[0].colour, juce::Colour (156, 176, 210));
    EXPECT_EQ (snapshot.rows[0].value, "1234.57 Hz  |  Resonance 0.17  |  Drive 0.24");
    EXPECT_EQ (snapshot.rows[1].value, "5 voices  |  Spread 12.3  |  Variation 30%");
    EXPECT_EQ (snapshot.rows[2].value, "Character Clear  |  Amount 50%  |  Morph 75%");
    EXPECT_EQ (snapshot.rows[3].value, "Delay On  |  Reverb 46%  |  Sparkle 14%");

    // A whole cutoff shows no decimals: "3200 Hz", not "3200.00 Hz".
    auto round = r;
    round.filter1Cutoff = 3200.0f;
    EXPECT_TRUE (readouts::makeSnapshot (round).rows[0].value.startsWith ("3200 Hz"));
}

TEST (PresetReadouts, PanelGeometryAtThePageSize)
{
    // The content is inset 18 pixels at the sides and 52 at top and bottom: 676 + 18 = 694, 482 -
    // 36 = 446, and the height runs from 72 to 254.
    const auto s = readouts::summaryLayout ({ 676, 20, 482, 286 });
    EXPECT_EQ (s.name, juce::Rectangle<int> (694, 72, 446, 25));
    EXPECT_EQ (s.status, juce::Rectangle<int> (694, 97, 446, 21));
    // Rows are 23 pixels apart and start 8 below the status line. The sixth starts at 241 with 13
    // pixels left before 254, so it is cut to fit instead of leaving the panel.
    const int rowY[] = { 126, 149, 172, 195, 218, 241 };

    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ (s.labels[k], juce::Rectangle<int> (694, rowY[k], 98, k < 5 ? 23 : 13));
        EXPECT_EQ (s.values[k], juce::Rectangle<int> (792, rowY[k], 348, k < 5 ? 23 : 13));
    }

    auto snapshot = readouts::makeSnapshot (sampleRecord());
    // Without a limit this bar would be 308 * 1.6 = 492.8 pixels wide and run over its value text.
    snapshot.bars[1].value = 1.6f;
    const auto l = readouts::snapshotLayout ({ 676, 320, 482, 380 }, snapshot);

    for (size_t k = 0; k < 6; ++k)
    {
        const auto y = 372 + 24 * (int) k;
        EXPECT_EQ (l.barLabels[k], juce::Rectangle<int> (694, y, 90, 24));
        // The track takes what the label and value leave, 446 - 90 - 44 = 312, and is centred in
        // its 24 pixel row. The fill is inset 2 on each side, hence x 786, height 6 and a full
        // width of 308.
        EXPECT_EQ (l.tracks[k], juce::Rectangle<int> (784, y + 7, 312, 10));
        EXPECT_EQ (l.barValues[k], juce::Rectangle<int> (1096, y, 44, 24));
        EXPECT_FLOAT_EQ (l.fills[k].getX(), 786.0f);
        EXPECT_FLOAT_EQ (l.fills[k].getHeight(), 6.0f);
    }

    EXPECT_FLOAT_EQ (l.fills[0].getWidth(), 308.0f * 0.35f);
    EXPECT_FLOAT_EQ (l.fills[1].getWidth(), 308.0f) << "never past its track";

    for (size_t k = 0; k < 4; ++k)
    {
        // Six bars end at 372 + 6 * 24 = 516; the text rows follow after a gap of 12.
        EXPECT_EQ (l.labels[k], juce::Rectangle<int> (694, 528 + 23 * (int) k, 84, 23));
        EXPECT_EQ (l.values[k], juce::Rectangle<int> (778, 528 + 23 * (int) k, 362, 23));
    }

    EXPECT_EQ (l.closing, juce::Rectangle<int> (694, 630, 446, 18));

    // Panels too small for their margins lay out nothing negative.
    const auto tiny = readouts::snapshotLayout ({ 0, 0, 30, 60 }, snapshot);
    // The side margins alone take 36 of the 30 pixels and the upper and lower ones 104 of 60, so
    // unguarded subtraction would give negative sizes.
    EXPECT_GE (tiny.tracks[0].getWidth(), 0);
    EXPECT_GE (tiny.fills[0].getWidth(), 0.0f);
    EXPECT_EQ (tiny.closing.getHeight(), 0);
}

TEST (PresetReadouts, SnapshotShowsTheModesReductionsAndTheSummaryTheLiveValues)
{
    OpenEditor open;
    auto& page = open.editor().presetsPage;
    open.live.setParameter ("delayEnabled", 1.0f);
    open.live.setParameter ("glowAmount", 0.6f);
    open.live.setParameter ("reverbMix", 0.5f);
    // Parameters are set in their 0..1 form; 1.0 here means 16 voices, enough for every mode's cap
    // below to show.
    open.live.setParameter ("unisonVoices", 1.0f);

    // Kept across the passes: mode 0 fills it and the later modes are measured against it, so mode
    // 0 has to come first.
    auto fullReverbMix = 0.0f;

    for (const auto mode : { 0, 1, 2, 3 })
    {
        SCOPED_TRACE (mode);
        open.live.setParameter ("performanceMode", (float) mode / 3.0f);
        // Synced by hand because the page is hidden here, and a hidden page ignores its timer.
        page.syncFromProcessor();
        const auto& summary = page.getSummary();
        const auto& snapshot = page.getSnapshot();

        EXPECT_TRUE (summary.status.endsWith ("Delay: On"));
        EXPECT_TRUE (summary.rows[4].value.contains ("Voices 16"));

        // Modes 2 and 3 turn the delay and glow off and bring the reverb mix below half; mode 1
        // lowers just the voice count, from 16 to 5.
        const auto thin = mode >= 2;
        EXPECT_EQ (snapshot.rows[3].value.startsWith ("Delay Off"), thin);
        EXPECT_EQ (snapshot.bars[5].value == 0.0f, thin) << "GLOW";
        if (mode == 0)
            fullReverbMix = snapshot.bars[4].value;

        // Guards the comparison below, which could not detect a reduction if the full value were
        // near zero.
        EXPECT_GT (fullReverbMix, 0.1f);
        EXPECT_EQ (snapshot.bars[4].value < 0.5f * fullReverbMix, thin) << "REV MIX";

        const int cap[] = { 16, 5, 3, 1 };
        EXPECT_TRUE (snapshot.rows[1].value.startsWith (juce::String (cap[mode]) + " voices")) << snapshot.rows[1].value;
    }
}

TEST (PresetReadouts, TimerRefreshesOnlyTheReadoutsWhileShown)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    // Declared after `open`, so it is destroyed first and lets go of the editor while that still
    // exists.
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

    // Hidden: the tick reads nothing.
    open.live.setParameter ("tone", 0.93f);
    fireTimer (page);
    EXPECT_FALSE (page.getSummary().rows[0].value.contains ("Tone 93%"));

    e.switchToPage (Editor::pagePresets);
    // Changed after the page switch, so the new text must come from the tick and not from the
    // switch itself.
    open.live.setParameter ("tone", 0.81f);

    RepaintCounter pageRepaints (page);
    RepaintCounter listRepaints (page.presetList);
    pageRepaints.reset();
    fireTimer (page);
    EXPECT_TRUE (page.getSummary().rows[0].value.contains ("Tone 81%"));
    EXPECT_EQ (pageRepaints.count(), 2) << "the two read-out panels";
    EXPECT_EQ (listRepaints.count(), 0);

    // Nothing changed, nothing repainted; a change that only the live summary shows repaints it alone.
    pageRepaints.reset();
    fireTimer (page);
    EXPECT_EQ (pageRepaints.count(), 0);

    open.live.setParameter ("chorusAmount", 0.37f);
    fireTimer (page);
    // Fatal on a mismatch, because the next line reads the first repainted area.
    ASSERT_EQ (pageRepaints.count(), 1);
    EXPECT_TRUE (page.getSummaryBounds().expanded (4).contains (pageRepaints.repaintedAreas()[0]));
}

TEST (PresetReadouts, PictureOfThePageWithAChordPlaying)
{
    HALVANE_REQUIRE_DISPLAY();
    OpenEditor open;
    auto& e = open.editor();
    auto& page = e.presetsPage;
    ScopedDesktopWindow window (e, { 0, 0, 1180, 772 });

    // Preset 2 is marked as a favourite and preset 0 then loaded again. Favourites are listed
    // first, so preset 2 takes row 0 and preset 0 row 1, which the selection check below relies
    // on.
    open.processor().loadFactoryPreset (2);
    clickButton (page.favouriteButton);
    open.processor().loadFactoryPreset (0);
    e.switchToPage (Editor::pagePresets);
    open.live.playChord();
    fireTimer (page);

    const auto image = renderComponent (e);
    savePicture (image, "page-presets");

    // The page paints its own opaque background over the whole page area.
    EXPECT_TRUE (colourNear (image.getPixelAt (5, 60), juce::Colour (10, 14, 20), 3));

    // Titles, control labels and the footer.
    EXPECT_GT (countBrightPixels (image, inWindow ({ 38, 28, 140, 18 }), 0.4f), 20) << "Preset browser";
    EXPECT_GT (countBrightPixels (image, inWindow ({ 40, 70, 60, 24 }), 0.25f), 5) << "SOURCE";
    EXPECT_GT (countBrightPixels (image, inWindow ({ 40, 456, 300, 22 }), 0.3f), 30) << "footer";

    // Rows: text in the first rows; the selected row (preset 0, after the favourite) carries its
    // highlight, the others do not.
    const auto list = page.presetList.getBounds();
    EXPECT_GT (countBrightPixels (image, inWindow ({ list.getX() + 90, list.getY() + 3, 200, 28 }), 0.5f), 30);
    const auto selected = page.presetList.getSelectedRow();
    ASSERT_EQ (selected, 1);
    // Rows are 34 pixels high; the sample leaves 5 above and below, clear of the row edges. The
    // same spot is compared in two rows, so the test needs no exact highlight colour.
    const auto rowArea = [&] (int row) { return inWindow ({ list.getX() + 10, list.getY() + 34 * row + 5, 60, 24 }); };
    EXPECT_GT (averageColour (image, rowArea (1)).getBrightness(), averageColour (image, rowArea (2)).getBrightness() + 0.03f);
    EXPECT_GT (countBrightPixels (image, inWindow ({ list.getRight() - 40, list.getY() + 3, 28, 28 }), 0.6f), 5) << "star";

    // Read-outs: the name in large text; the HALVANE bar filled in proportion to its value.
    EXPECT_GT (countBrightPixels (image, inWindow ({ 694, 72, 300, 25 }), 0.5f), 60);
    const auto halvane = page.getSnapshot().bars[0].value;
    // Sampled just inside the fill, and at least 2 pixels wide so that a tiny value still leaves
    // an area to average. At 0.35 this covers x 787 to 890, the fill ends near 894 and the empty
    // sample starts at 897, so neither touches the edge.
    const auto filled = inWindow ({ 787, 380, juce::jmax (2, (int) (306.0f * halvane) - 4), 4 });
    const auto empty = inWindow ({ 786 + (int) (308.0f * halvane) + 4, 380, 8, 4 });
    EXPECT_GT (averageColour (image, filled).getBrightness(), averageColour (image, empty).getBrightness() + 0.1f);
}
