/*
 * Formats a record of sound values into texts and bars, places them inside a panel and paints
 * them. makeSummary() and makeSnapshot() do the formatting, while the layout functions only cut
 * rectangles, so row k of the texts belongs to rectangle k of the layout. The painters draw the
 * panel with paintModule() first and the contents over it. Non-finite floats are replaced on the
 * way: 0 for numbers, percentages and bar lengths, "MUTE" for decibels.
 */
#include "editor/pages/PresetReadouts.h"

#include "editor/look/Fonts.h"
#include "editor/pages/PageGeometry.h"
#include "editor/render/PanelFill.h"

#include <cmath>
#include <cstdio>

namespace halvane::editor::presetreadouts
{
namespace
{
using geometry::takeLeft;
using geometry::takeRight;
using geometry::takeTop;

const juce::String divider { "  |  " };

// The finite test comes first because jlimit lets NaN through, every comparison with it being
// false. Infinity also becomes 0 here, not 1.
float clamp01 (float value) noexcept { return std::isfinite (value) ? juce::jlimit (0.0f, 1.0f, value) : 0.0f; }

juce::String decimals (float value, int places) { return juce::String (std::isfinite (value) ? value : 0.0f, places); }

// Up to six significant digits, as C's %g writes them.
juce::String generalNumber (float value)
{
    // Ample for %g with a float: sign, six digits, point and exponent stay well under 32.
    // 1234.5678 gives "1234.57", and 1000000 switches to "1e+06".
    char text[32] {};
    std::snprintf (text, sizeof (text), "%g", std::isfinite (value) ? (double) value : 0.0);
    return text;
}

juce::String onOff (bool on) { return on ? "On" : "Off"; }

// The content of a read-out panel: inside its margins, below its header.
juce::Rectangle<int> contentOf (juce::Rectangle<int> panel)
{
    // The 104 is 52 px above and 52 px below. A 400 x 300 panel at the origin gives 364 x 196 at
    // (18, 52); a panel smaller than the margins gives an empty size, never a negative one.
    return { panel.getX() + 18, panel.getY() + 52, juce::jmax (0, panel.getWidth() - 36), juce::jmax (0, panel.getHeight() - 104) };
}

// Leaves its font and colour set on g, so shapes painted afterwards must set their own colour.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, float height, juce::Colour colour,
               juce::Justification justification, int lines = 1)
{
    g.setFont (makeFont (height));
    g.setColour (colour);
    // Text that is too long is squeezed and then cut with an ellipsis to stay within the area and
    // line count.
    g.drawFittedText (text, area, justification, lines);
}
} // namespace

juce::String formatPercent (float value) { return juce::String (juce::roundToInt (clamp01 (value) * 100.0f)) + "%"; }

juce::String formatDb (float value)
{
    // Tested before the upper limit is applied below, otherwise positive infinity would read as
    // the top level, 3.0 dB.
    if (! std::isfinite (value) || value < 0.0f || value <= 0.000001f)
        return "MUTE";

    // A straight line over the 0..1 range, not a logarithm of gain: 0.5 gives 19.5 - 36 = "-16.5
    // dB", and anything above 1 stays at "3.0 dB".
    return juce::String (juce::jmin (value, 1.0f) * 39.0f - 36.0f, 1) + " dB";
}

juce::String waveName (int index)
{
    // The limit below is this table's last index, so adding a name means raising it too; the same
    // holds for auraCharacterName().
    static const char* const names[] = { "Sine", "Square", "Triangle", "Saw", "Pulse" };
    return names[juce::jlimit (0, 4, index)];
}

juce::String auraCharacterName (int index)
{
    static const char* const names[] = { "Clear", "Glass", "Dust", "Vapor" };
    return names[juce::jlimit (0, 3, index)];
}

Summary makeSummary (const Record& r, const juce::String& name, const juce::String& category, bool isFactory)
{
    // "Halvane 35%  |  Drift 25%  |  Tone 50%"
    const auto percents = [] (const char* a, float va, const char* b, float vb, const char* c, float vc) {
        return juce::String (a) + " " + formatPercent (va) + divider + b + " " + formatPercent (vb) + divider + c + " "
               + formatPercent (vc);
    };

    Summary s;
    s.name = name;
    // Reads like "Factory  |  Pads  |  Delay: On". The category is inserted as given, so an empty
    // one leaves two dividers in a row.
    s.status = juce::String (isFactory ? "Factory" : "User / Unsaved") + divider + category + divider + "Delay: " + onOff (r.delayEnabled);
    // One entry for each of the six label and value rectangles in SummaryLayout. The envelope
    // times are printed as they come, with an "s" added and no conversion: an attack of 0.256
    // shows as "0.26s".
    s.rows = { {
        { "Main", percents ("Halvane", r.halvane, "Drift", r.drift, "Tone", r.tone) },
        { "Motion", percents ("Motion", r.motion, "Depth", r.depth, "Width", r.width) },
        { "Space", percents ("Space", r.space, "Air", r.air, "Warmth", r.warmth) },
        { "Envelope", "A " + decimals (r.attack, 2) + "s  D " + decimals (r.decay, 2) + "s  S " + formatPercent (r.sustain) + "  R "
                          + decimals (r.release, 2) + "s" },
        { "Engine", "Osc " + waveName (r.osc1Wave) + " / " + waveName (r.osc2Wave) + divider + "Voices " + juce::String (r.unisonVoices)
                        + divider + "Spread " + decimals (r.unisonSpread, 1) },
        { "FX", percents ("Chorus", r.chorusAmount, "Dimension", r.dimensionAmount, "Reverb", r.reverbAmount) },
    } };
    return s;
}

Snapshot makeSnapshot (const Record& r)
{
    Snapshot s;
    // Values are stored unlimited; snapshotLayout() limits them for the fill length and
    // formatPercent() for the text. REV MIX shows reverbMix, while the Space row below shows
    // reverbAmount, so the two may differ.
    s.bars = { {
        { "HALVANE", r.halvane, juce::Colour (156, 176, 210) },
        { "DRIFT", r.drift, juce::Colour (216, 222, 236) },
        { "TONE", r.tone, juce::Colour (194, 202, 224) },
        { "MOTION", r.motion, juce::Colour (172, 188, 220) },
        { "REV MIX", r.reverbMix, juce::Colour (224, 228, 240) },
        { "GLOW", r.glowAmount, juce::Colour (194, 202, 224) },
    } };
    s.rows = { {
        { "Filter", generalNumber (r.filter1Cutoff) + " Hz" + divider + "Resonance " + decimals (r.filter1Resonance, 2) + divider + "Drive "
                        + decimals (r.filter1Drive, 2) },
        { "Unison", juce::String (r.unisonVoices) + " voices" + divider + "Spread " + decimals (r.unisonSpread, 1) + divider + "Variation "
                        + formatPercent (r.voiceVariation) },
        { "Aura", "Character " + auraCharacterName (r.auraCharacter) + divider + "Amount " + formatPercent (r.auraAmount) + divider
                      + "Morph " + formatPercent (r.auraMorph) },
        { "Space", "Delay " + onOff (r.delayEnabled) + divider + "Reverb " + formatPercent (r.reverbAmount) + divider + "Sparkle "
                       + formatPercent (r.sparkleAmount) },
    } };
    return s;
}

//==============================================================================
SummaryLayout summaryLayout (juce::Rectangle<int> panel)
{
    // Uses 46 + 8 + 6 * 23 = 192 px of content, so a panel needs 296 px of height to show every
    // row in full. In a lower one takeTop() hands out what is left, and the last rows shrink or
    // become empty.
    SummaryLayout l;
    auto content = contentOf (panel);
    auto block = takeTop (content, 46);
    l.name = takeTop (block, 25);
    // The 21 px remaining of the 46 after the name.
    l.status = block;
    takeTop (content, 8);

    for (size_t k = 0; k < l.labels.size(); ++k)
    {
        auto row = takeTop (content, 23);
        l.labels[k] = takeLeft (row, 98);
        l.values[k] = row;
    }

    return l;
}

SnapshotLayout snapshotLayout (juce::Rectangle<int> panel, const Snapshot& snapshot)
{
    // The bars, gaps and rows use 6 * 24 + 12 + 4 * 23 + 10 = 258 px, so the closing text has
    // height only in panels taller than 362 px.
    SnapshotLayout l;
    auto content = contentOf (panel);

    for (size_t k = 0; k < l.tracks.size(); ++k)
    {
        auto row = takeTop (content, 24);
        // Label and value are cut from the two ends first and the track gets the rest: 364 px of
        // content leave 364 - 90 - 44 = 230 px.
        l.barLabels[k] = takeLeft (row, 90);
        l.barValues[k] = takeRight (row, 44);
        l.tracks[k] = { row.getX(), row.getY() + 7, row.getWidth(), juce::jmax (0, row.getHeight() - 14) };

        const auto& track = l.tracks[k];
        // Inset 2 px inside the track on each side. A 230 px track has room for 226 px, so a value
        // of 0.5 fills 113 px; the limit to 0..1 keeps the fill from leaving the track.
        l.fills[k] = { (float) track.getX() + 2.0f, (float) track.getY() + 2.0f,
                       (float) juce::jmax (0, track.getWidth() - 4) * clamp01 (snapshot.bars[k].value),
                       (float) juce::jmax (0, track.getHeight() - 4) };
    }

    takeTop (content, 12);

    for (size_t k = 0; k < l.labels.size(); ++k)
    {
        auto row = takeTop (content, 23);
        l.labels[k] = takeLeft (row, 84);
        l.values[k] = row;
    }

    takeTop (content, 10);
    l.closing = content;
    return l;
}

//==============================================================================
void paintModule (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title, const juce::String& subtitle,
                  juce::Colour accent)
{
    // Tests 1 px more on every side and another 4 px at the bottom, so a repaint that touches only
    // the shadow or an antialiased edge still draws the panel. An area from y = 100 to 200 is
    // tested from 99 to 205.
    if (! g.clipRegionIntersects (area.expanded (1).withTrimmedBottom (-4)))
        return;

    const auto r = area.toFloat();
    const auto x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // The gradient runs along the diagonal, with the accent tint at the top left giving way to
    // near-opaque dark colours.
    juce::ColourGradient body (accent.withAlpha (0.11f), x, y, juce::Colour (9, 12, 18).withAlpha (0.98f), x + w, y + h, false);
    body.addColour (0.38, juce::Colour (13, 17, 24).withAlpha (0.94f));
    body.addColour (0.78, juce::Colour (10, 13, 19).withAlpha (0.98f));
    panelfill::paintPanel (g, { r, 15.0f, juce::Colours::black.withAlpha (0.30f), 4.0f, body });

    g.setColour (accent.withAlpha (0.34f));
    // A stroke is centred on its path, so 0.6 px lies outside it; the 0.7 px inset keeps the
    // border just within the area.
    g.drawRoundedRectangle (geometry::insetClamped (r, 0.7f), 15.0f, 1.2f);

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    // The corner is smaller by the same 3 px as the inset, which keeps this curve concentric with
    // the panel's.
    g.drawRoundedRectangle (geometry::insetClamped (r, 3.0f), 12.0f, 1.0f);

    // At most 34 px high, 18 for the title and 16 for the subtitle, ending 10 px above the
    // content. An area 30 px high leaves only 14, all of it taken by the title.
    auto header = juce::Rectangle<int> (area.getX() + 16, area.getY() + 8, juce::jmax (0, area.getWidth() - 32),
                                        juce::jmin (34, juce::jmax (0, area.getHeight() - 16)));
    drawText (g, title, takeTop (header, 18), 14.2f, juce::Colours::white.withAlpha (0.86f), juce::Justification::centredLeft);
    drawText (g, subtitle, header, 10.5f, accent.withAlpha (0.64f), juce::Justification::centredLeft);
}

void paintSummary (juce::Graphics& g, juce::Rectangle<int> panel, const Summary& summary)
{
    paintModule (g, panel, "Current preset", "Halvane Strell X preset profile and performance state", juce::Colour (156, 176, 210));

    const auto l = summaryLayout (panel);
    drawText (g, summary.name, l.name, 22.0f, juce::Colour (194, 202, 224), juce::Justification::centredLeft);
    drawText (g, summary.status, l.status, 12.0f, juce::Colours::white.withAlpha (0.56f), juce::Justification::centredLeft);

    for (size_t k = 0; k < summary.rows.size(); ++k)
    {
        drawText (g, summary.rows[k].label, l.labels[k], 11.0f, juce::Colours::white.withAlpha (0.42f), juce::Justification::centredLeft);
        drawText (g, summary.rows[k].value, l.values[k], 12.2f, juce::Colours::white.withAlpha (0.82f), juce::Justification::centredLeft);
    }
}

void paintSnapshot (juce::Graphics& g, juce::Rectangle<int> panel, const Snapshot& snapshot)
{
    paintModule (g, panel, "Halvane engine snapshot", "effective performance-state values", juce::Colour (216, 222, 236));

    // Takes the snapshot as well as the panel because the fill widths depend on the bar values.
    const auto l = snapshotLayout (panel, snapshot);

    for (size_t k = 0; k < snapshot.bars.size(); ++k)
    {
        const auto& bar = snapshot.bars[k];
        drawText (g, bar.label, l.barLabels[k], 11.0f, juce::Colours::white.withAlpha (0.46f), juce::Justification::centredLeft);
        drawText (g, formatPercent (bar.value), l.barValues[k], 11.0f, juce::Colours::white.withAlpha (0.66f),
                  juce::Justification::centredRight);

        // The dark track goes first, as the coloured fill is laid over it.
        g.setColour (juce::Colours::black.withAlpha (0.38f));
        g.fillRoundedRectangle (l.tracks[k].toFloat(), 4.0f);
        g.setColour (bar.colour.withAlpha (0.74f));
        g.fillRoundedRectangle (l.fills[k], 3.0f);
    }

    for (size_t k = 0; k < snapshot.rows.size(); ++k)
    {
        drawText (g, snapshot.rows[k].label, l.labels[k], 11.0f, juce::Colours::white.withAlpha (0.42f), juce::Justification::centredLeft);
        drawText (g, snapshot.rows[k].value, l.values[k], 12.2f, juce::Colours::white.withAlpha (0.80f), juce::Justification::centredLeft);
    }

    // Wraps to at most three lines in whatever height the rows above have left.
    drawText (g,
              "Halvane Strell X presets store the immediate macro performance layer together with deep oscillator, aura, "
              "filter, motion, envelope and space parameters.",
              l.closing, 11.0f, juce::Colours::white.withAlpha (0.46f), juce::Justification::topLeft, 3);
}
} // namespace halvane::editor::presetreadouts
