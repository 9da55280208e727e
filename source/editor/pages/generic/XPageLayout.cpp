/*
 * Turns a module's rectangle into the rectangles of the controls and PWM chips inside it, by
 * integer arithmetic alone and with nothing kept between calls. Rows on the Engine page go through
 * knobRow with fixed-width knobs, while the Layers, Aura and Drift functions divide the room by
 * the knob count. mixPwm and pwmChips reach the same two PWM areas by separate arithmetic, so a
 * change to the bands or the gap has to be made in both.
 */
#include "editor/pages/generic/XPageLayout.h"

namespace halvane::editor::xpage::layout
{
namespace
{
constexpr int knobWidth = 92;
// The pitch is the knob width plus the 12-unit gap, so the two change together; the offsets in
// oscillatorKnobs have the same step written into them.
constexpr int knobPitch = 104;

// Width of the left PWM column: half of what the 14-unit gap leaves, never negative.
int leftColumnWidth (int width) noexcept { return juce::jmax (0, juce::jmin ((width - 14) / 2, width)); }

// The row sits 10 units plus the drop below the module's top. In a low module the drop shrinks to
// the height less 20: at height 40 a drop of 30 becomes 20.
HeaderAndRow headerAndRow (Rect module, Rect toggleFrame, int toggleWidth, int drop, int knobs)
{
    HeaderAndRow result;
    result.toggle = headerToggle (toggleFrame, toggleWidth);
    result.knobs = knobRow (module.getX() + 18, module.getY() + 10 + juce::jmin (juce::jmax (module.getHeight() - 20, 0), drop),
                            juce::jmax (module.getWidth() - 36, 0), knobs, 110);
    return result;
}
} // namespace

std::vector<Rect> knobRow (int x, int y, int width, int count, int height)
{
    std::vector<Rect> knobs;

    if (count <= 0)
        return knobs;

    // The last knob has no gap after it, hence the 12 taken off. Three knobs in UNISON make 300
    // units in a width of 525 from x 615, so they start at 615 + 262 - 150 = 727. A row wider than
    // the given width stays centred and reaches past both ends.
    const auto rowWidth = knobPitch * count - 12;
    const auto start = x + width / 2 - rowWidth / 2;

    for (int j = 0; j < count; ++j)
        knobs.emplace_back (start + knobPitch * j, y, knobWidth, height);

    return knobs;
}

Rect headerToggle (Rect r, int width) noexcept { return { r.getX() + (r.getWidth() - width) / 2, r.getY() + 1, width, 16 }; }

std::vector<Rect> oscillatorKnobs (Rect module)
{
    auto inner = module.reduced (16);
    inner.removeFromLeft (166);
    inner.removeFromLeft (16);
    inner.removeFromTop (36);

    const auto cx = inner.getX() + inner.getWidth() / 2;
    const auto cy = inner.getY() + inner.getHeight() / 2;

    // Symmetric about the centre: columns run from -150 to 58 + 92 = 150, rows from -118 to 6 +
    // 112 = 118. OSCILLATOR 1 has its centre at (393, 206), which puts the first knob at (243,
    // 88).
    static constexpr int offsets[6][2] = { { -150, -118 }, { -46, -118 }, { 58, -118 }, { -150, 6 }, { -46, 6 }, { 58, 6 } };
    std::vector<Rect> knobs;

    for (const auto& offset : offsets)
        knobs.emplace_back (cx + offset[0], cy + offset[1], knobWidth, 112);

    return knobs;
}

MixPwm mixPwm (Rect module, int leftKnobs, int rightKnobs)
{
    const auto x = module.getX() + 16;
    const auto y = module.getY() + 16;
    const auto width = juce::jmax (module.getWidth() - 32, 0);
    const auto height = juce::jmax (module.getHeight() - 32, 0);

    MixPwm result;

    // The mix knob is 112 high in a band of at most 104: it reaches above the band by half the difference.
    const auto bandTop = y + juce::jmin (height, 18);
    const auto bandHeight = juce::jmin (height - juce::jmin (height, 18), 104);
    result.mixKnob = { x + (width - knobWidth) / 2, bandTop + (bandHeight - 112) / 2, knobWidth, 112 };

    Rect inner (x, y, width, height);
    inner.removeFromTop (32);
    inner.removeFromTop (104);
    // With 529 units inside the margins the left area gets 257 and the right one, taking whatever
    // remains after the gap, gets 258.
    result.areas[0] = inner.removeFromLeft (leftColumnWidth (width));
    inner.removeFromLeft (14);
    result.areas[1] = inner;

    for (int side = 0; side < 2; ++side)
    {
        const auto& a = result.areas[side];
        result.toggles[side] = { a.getX() + 21, a.getY() + 20, 58, 16 };

        // The offsets of 24 and 22 each take only what height is left, so a low area pulls its row
        // up instead of pushing it out.
        const auto free = juce::jmax (a.getHeight() - 12, 0);
        const auto first = juce::jmin (free, 24);
        const auto rowY = a.getY() + 6 + first + juce::jmin (free - first, 22);
        result.knobs[side] = knobRow (a.getX() + 10, rowY, juce::jmax (a.getWidth() - 20, 0), side == 0 ? leftKnobs : rightKnobs, 106);
    }

    return result;
}

PwmChips pwmChips (Rect module) noexcept
{
    const auto x = module.getX() + 16;
    const auto top = module.getY() + 16;
    const auto width = juce::jmax (module.getWidth() - 32, 0);
    const auto height = juce::jmax (module.getHeight() - 32, 0);

    const auto left = leftColumnWidth (width);
    // In a narrow module the gap gives way first, so the right column never goes negative, just as
    // cutting from the rectangle behaves in mixPwm.
    const auto gap = juce::jmin (width - left, 14);
    const auto right = width - left - gap;

    PwmChips result;

    const auto bandTop = top + juce::jmin (height, 18);
    const auto band = juce::jmin (height - juce::jmin (height, 18), 104);
    // The lower limit of 112 wins over the column width, so chips overhang very narrow columns. In
    // the module table's MIX & PWM they are 146 wide, at x 93 to 239 and 365 to 511, and the mix
    // knob fits between them at 256 to 348.
    const auto chipWidth = juce::jmax (juce::jmin (juce::jmin (left, right) - 24, 146), 112);
    const auto chipY = bandTop + band / 2 - 38;
    result.chips[0] = juce::Rectangle<int> (x + left / 2 - chipWidth / 2, chipY, chipWidth, 76).toFloat();
    result.chips[1] = juce::Rectangle<int> (x + left + gap + right / 2 - chipWidth / 2, chipY, chipWidth, 76).toFloat();

    const auto topBand = juce::jmin (height, 32);
    const auto chipBand = juce::jmin (height - topBand, 104);
    const auto boxY = top + topBand + chipBand;
    const auto boxHeight = height - topBand - chipBand;
    result.boxes[0] = { x, boxY, left, boxHeight };
    result.boxes[1] = { x + left + gap, boxY, right, boxHeight };
    return result;
}

HeaderAndRow unison (Rect module, int knobs)
{
    const Rect frame (module.getX() + module.getWidth() / 2 - 78, module.getY() + 6, 156, 18);
    return headerAndRow (module, frame, 124, 30, knobs);
}

HeaderAndRow glide (Rect module, int knobs)
{
    const Rect frame (module.getX() + 74, module.getY() + 6, 108, 18);
    return headerAndRow (module, frame, 82, 28, knobs);
}

Gain gain (Rect module) noexcept
{
    Gain result;
    result.knob = { module.getX() + 18 + (juce::jmax (module.getWidth() - 36, 0) - knobWidth) / 2,
                    module.getY() + 10 + juce::jmin (juce::jmax (module.getHeight() - 20, 0), 30), knobWidth, 110 };
    result.toggle = { module.getRight() - 76, module.getBottom() - 38, 66, 28 };
    return result;
}

std::vector<Rect> layersRow (Rect module, int count)
{
    std::vector<Rect> knobs;
    auto inner = module.reduced (14, 12);
    inner.removeFromTop (34);

    if (module.getWidth() <= 30 || inner.getHeight() <= 0 || count <= 0)
        return knobs;

    const auto row = inner.removeFromBottom (juce::jmin (inner.getHeight(), 92));
    const auto rowX = module.getX() + 15;
    const auto rowWidth = juce::jmax (module.getWidth() - 30, 0);
    // Division drops the remainder, which stays empty at the right end: four knobs in 343 units
    // are 82 wide and leave 3.
    const auto knobW = (rowWidth - 4 * (count - 1)) / count;

    for (int i = 0; i < count; ++i)
        knobs.emplace_back (rowX + i * (knobW + 4), row.getY(), knobW, row.getHeight());

    return knobs;
}

std::vector<Rect> auraGrid (Rect module, int count)
{
    std::vector<Rect> cells;
    auto area = module.reduced (12);
    area.removeFromTop (32);

    if (module.getWidth() <= 32 || area.getHeight() <= 8 || count <= 0)
        return cells;

    area = area.reduced (4);
    // A single knob gets one column. Five knobs get 3 columns and, rounding up, 2 rows; the
    // incomplete last row is filled from the left.
    const auto columns = juce::jmin (count > 4 ? 3 : 2, count);
    const auto rows = (count + columns - 1) / columns;
    const auto cellW = (area.getWidth() - 5 * (columns - 1)) / columns;
    const auto cellH = (area.getHeight() - 5 * (rows - 1)) / rows;

    for (int j = 0; j < count; ++j)
        cells.emplace_back (area.getX() + (cellW + 5) * (j % columns), area.getY() + (cellH + 5) * (j / columns), cellW, cellH);

    return cells;
}

std::vector<Rect> driftRow (Rect module, int count)
{
    std::vector<Rect> knobs;
    auto inner = module.reduced (10);
    inner.removeFromTop (29);
    inner.removeFromTop (132);
    inner.removeFromTop (4);

    if (module.getWidth() <= 20 || inner.getHeight() <= 0 || count <= 0)
        return knobs;

    // The cap of 87 leaves spare room in a wide module, so the row is centred again from its real
    // width: four knobs in 546 units take 360.
    const auto knobW = juce::jmin ((inner.getWidth() - 4 * (count - 1)) / count, 87);
    const auto rowWidth = count * knobW + 4 * (count - 1);
    const auto start = inner.getX() + inner.getWidth() / 2 - rowWidth / 2;

    for (int i = 0; i < count; ++i)
        knobs.emplace_back (start + i * (knobW + 4), inner.getY(), knobW, inner.getHeight());

    return knobs;
}
} // namespace halvane::editor::xpage::layout
