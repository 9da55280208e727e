/*
 * Condenses oscillator and pulse-width parameters into plain structs, then paints two small
 * displays from them. For the preview, the parameters become an OscillatorPreview, which
 * previewWaveAt samples point by point and previewEdgePhases searches for vertical jumps. The same
 * struct supplies the key of the kept picture, so whatever the painting reads from it must also be
 * in that key. The chip works alike, but consults the LFO only when it is switched on with some
 * depth. Its body and captions go through the stills, while the moving pulse is drawn straight to
 * the target between them.
 */
#include "editor/pages/generic/EngineVisuals.h"

#include "editor/render/EdgeTableFill.h"
#include "editor/look/Fonts.h"
#include "editor/render/ClippedPaint.h"
#include "editor/pages/generic/XPagePrimitives.h"

#include <cmath>
#include <cstring>

namespace halvane::editor::xpage
{
namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

// Whether the filter stage colours the preview, and how much, in each performance mode.
void filterWeight (const PaintInputs& in, int mode, bool& active, float& weight)
{
    // Modes from 3 up look at filter 1 alone, mode 2 also counts the filter envelope, and the
    // lower modes count filter 2 as well. The weight scales just the filterMotion term in
    // computeOscillatorPreview; harmonic tracking and air damping enter unscaled.
    const auto filter1 = in.isOn ("filter1Enabled");
    const auto filter2 = in.isOn ("filter2Enabled");
    const auto filterEnv = in.isOn ("filterEnvEnabled");

    if (mode >= 3)
    {
        active = filter1;
        weight = 0.12f;
    }
    else if (mode == 2)
    {
        active = filter1 || filterEnv;
        weight = 0.42f;
    }
    else
    {
        active = filter1 || filter2 || filterEnv;
        weight = 1.0f;
    }
}

// Expects t in 0..1: it is -1 at both ends, 0 at a quarter and +1 at the middle.
float triangleShape (float t) noexcept { return 1.0f - 4.0f * std::abs (t - 0.5f); }

// Takes one phase twice, t in cycles (already wrapped to 0..1) and theta in radians. The result
// can pass 1, as a saw at brightness 1 peaks at 1.1; previewWaveAt limits it after the shape
// stage.
float baseWave (const OscillatorPreview& p, float t, float theta) noexcept
{
    switch (p.wave)
    {
        case PreviewWave::square:
        {
            // Edge sets the square's height and warmth its duty, from 0.31 to 0.46.
            // previewEdgePhases repeats the duty expression, so the two must change together or
            // the crisp edge leaves the curve.
            const auto height = 0.58f + 0.3f * p.edge;
            return t < 0.31f + 0.15f * p.warmth ? height : -height;
        }
        case PreviewWave::triangle: return triangleShape (t) * (0.82f + 0.22f * p.warmth);
        case PreviewWave::saw: return (0.74f + 0.36f * p.brightness) * (2.0f * t - 1.0f);
        case PreviewWave::pulse:
        {
            const auto height = 0.62f + 0.12f * p.brightness + 0.12f * p.edge;
            return t < p.pulseWidth ? height : -height;
        }
        case PreviewWave::sine:
        default: return std::sin (theta);
    }
}

juce::Rectangle<int> textBox (float x, float y, float width, int height)
{
    return { juce::roundToInt (x), juce::roundToInt (y), juce::jmax (juce::roundToInt (width), 0), juce::jmax (height, 0) };
}

// One pulse cycle as an open path: high from the left to the edge, straight down, then low to the
// right. Since y grows downwards, top is the high level.
juce::Path pulsePath (float left, float width, float top, float bottom, float edge)
{
    juce::Path path;
    path.startNewSubPath (left, top);
    path.lineTo (left + edge * width, top);
    path.lineTo (left + edge * width, bottom);
    path.lineTo (left + width, bottom);
    return path;
}

// Strokes with whatever fill is current, so the colour must be set first. Mitred joints keep the
// corners of pulses square.
void strokeMitered (juce::Graphics& g, const juce::Path& path, float width)
{
    edgefill::strokeWithCurrentFill (g, path, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}
} // namespace

juce::String previewWaveName (PreviewWave wave)
{
    // The order must follow PreviewWave, as the enum value is the index.
    static const char* const names[] = { "SINE", "SQUARE", "TRIANGLE", "SAW", "PULSE" };
    return names[juce::jlimit (0, 4, (int) wave)];
}

OscillatorPreview computeOscillatorPreview (const PaintInputs& in, const char* waveId, const char* levelId, const char* shapeId,
                                            const char* driftId)
{
    OscillatorPreview p;
    // The normalised value is spread over five choices: 0.5 times 4 gives 2, the triangle. The
    // limit keeps a value outside 0..1 from becoming an enum value that does not exist.
    p.wave = (PreviewWave) juce::jlimit (0, 4, (int) std::lround (in.value (waveId, 0.0f) * 4.0f));
    p.level = juce::jlimit (0.0f, 1.25f, in.value (levelId, 1.0f));
    const auto shape = juce::jlimit (0.0f, 1.0f, in.value (shapeId, 0.5f));
    p.drift = juce::jlimit (0.0f, 1.0f, in.value (driftId, 0.35f));
    // Level 1 draws at 1.08. The cap is reached near level 1.09, so louder settings change the
    // read-out but no longer the height.
    p.amplitude = juce::jmin (1.08f * p.level, 1.18f);
    p.shape = 2.0f * shape - 1.0f;

    // Just the exact id "osc2Wave" selects the second oscillator's width; any other id falls back
    // to the first.
    const auto* pulseId = std::strcmp (waveId, "osc2Wave") == 0 ? "osc2PulseWidth" : "osc1PulseWidth";
    // Maps 0..1 onto 0.05..0.95, so that neither half of the pulse vanishes; 0.5 stays 0.5.
    // computePwmChip uses the same mapping, which keeps chip and preview in step.
    p.pulseWidth = juce::jlimit (0.05f, 0.95f, in.value (pulseId, 0.5f) * 0.9f + 0.05f);

    const auto tone = in.unit ("tone", 0.5f);
    const auto air = in.unit ("air", 0.5f);
    const auto halvane = in.unit ("halvane", 0.35f);
    const auto depth = in.unit ("depth", 0.5f);
    const auto warmth = in.unit ("warmth", 0.5f);
    const auto space = in.unit ("space", 0.5f);

    float weight = 1.0f;
    filterWeight (in, in.performanceMode(), p.filterActive, weight);

    // The sum may pass 1: tone 0.5, air 0.5, halvane 0.35 and depth 0.5 already give 1.294. It is
    // limited after the filter terms, so full damping alone brings that to 0.934 and not to 0.64.
    auto b = 1.18f * tone + 0.94f * air + 0.44f * halvane + 0.16f * depth;

    if (p.filterActive)
        b += 0.36f * weight * in.unit ("filterMotion", 0.0f) + 0.18f * in.unit ("filterHarmonicTracking", 0.0f)
             - 0.36f * in.unit ("filterAirDamping", 0.0f);

    b = juce::jlimit (0.0f, 1.0f, b);
    auto w = juce::jmin (1.0f, 0.62f * (1.0f - tone) + 1.38f * warmth + 0.1f * depth);
    const auto spread = juce::jlimit (0.0f, 1.0f, 2.85f * halvane + 0.18f * depth + 0.12f * space);
    const auto s = p.shape;

    // Shape above the centre mostly brightens, below it mostly warms and slightly dims. This
    // follows the first limiting, so a full negative shape takes 0.16 off a brightness of at most
    // 1.
    if (s > 0.0f)
    {
        b = juce::jmin (1.0f, b + 0.78f * s);
        w = juce::jmin (1.0f, w + 0.06f * s);
    }
    else if (s < 0.0f)
    {
        b = juce::jmax (0.0f, b - 0.16f * std::abs (s));
        w = juce::jmin (1.0f, w + 0.64f * std::abs (s));
    }

    p.brightness = b;
    p.warmth = w;
    p.edge = juce::jmin (1.0f, spread + 0.24f * std::abs (s));
    return p;
}

juce::String oscillatorReadout (const OscillatorPreview& p)
{
    // Drift shows up in this text alone; the curve does not depend on it.
    return "LVL " + juce::String (juce::roundToInt (p.level * 100.0f)) + "% / DRIFT " + juce::String (juce::roundToInt (p.drift * 100.0f))
           + "%";
}

float previewWaveAt (const OscillatorPreview& p, float t) noexcept
{
    // Subtracting the floor also wraps negative phases, so -0.0015 becomes 0.9985. Phase 1 becomes
    // 0, which lets callers sample on either side of the wrap.
    t -= std::floor (t);
    const auto theta = twoPi * t;
    auto v = baseWave (p, t, theta);

    // Within 0.001 of the centre the base wave passes unshaped. No jump shows at that border,
    // because the shaped wave is blended in by m, which is tiny there.
    if (p.shape > 0.001f)
    {
        const auto m = p.shape;
        // Harmonics 2 to 4 are added and the sum is driven into tanh, with a gain of up to 4.3
        // when m, brightness and edge are all 1. That flattens the peaks and steepens the flanks.
        const auto h = std::sin (3.0f * theta) * (0.06f + 0.08f * p.edge) + std::sin (2.0f * theta) * (0.12f + 0.12f * p.brightness)
                       + std::sin (4.0f * theta) * (0.035f + 0.035f * p.brightness);
        const auto y = std::tanh ((h * m + v) * (1.0f + m * (1.9f + 0.85f * p.brightness + 0.55f * p.edge)));
        v += (y - v) * m;
    }
    else if (p.shape < -0.001f)
    {
        const auto m = -p.shape;
        // The negative side mixes up to 42 percent of a rounded sine and triangle body into the
        // wave, then saturates it gently, with a gain of at most 1.52.
        const auto body = (0.72f + 0.18f * p.warmth) * std::sin (theta) + triangleShape (t) * (0.16f + 0.1f * p.warmth);
        const auto y = std::tanh ((0.42f * m * body + (1.0f - 0.42f * m) * v) * (0.74f + 0.52f * p.warmth + 0.26f * m));
        v += (y - v) * m;
    }

    // Limiting comes before the amplitude, so the amplitude is the true peak of the drawn curve
    // and may exceed 1.
    return juce::jlimit (-1.0f, 1.0f, v) * p.amplitude;
}

juce::Array<float> previewEdgePhases (const OscillatorPreview& p)
{
    juce::Array<float> edges;

    if (p.wave == PreviewWave::saw)
    {
        // A saw jumps where phase 1 wraps to 0. The same jump at the left border is not listed.
        edges.add (1.0f);
    }
    else if (p.wave == PreviewWave::square || p.wave == PreviewWave::pulse)
    {
        const auto d = p.wave == PreviewWave::square ? 0.31f + 0.15f * p.warmth : p.pulseWidth;

        // The switching point is tried in the neighbouring cycles too, and the range check keeps
        // what falls inside this one: a width of 0.5 gives -0.5, 0.5 and 1.5, of which 0.5 stays.
        for (const auto e : { d - 1.0f, d, d + 1.0f })
            if (e >= 0.0f && e <= 1.0f)
                edges.add (e);
    }

    return edges;
}

juce::Rectangle<float> oscillatorPreviewPanel (juce::Rectangle<int> module) noexcept
{
    // A 200 by 140 module gives a panel 158 wide and 56 high, placed 20 in and 60 down. The width
    // never passes 158, and nothing is left at 40 wide or 84 high and below.
    const auto width = juce::jmax (juce::jmin (juce::jmax (module.getWidth() - 32, 0), 166) - 8, 0);
    const auto free = juce::jmax (module.getHeight() - 32, 0);
    const auto header = juce::jmin (free, 36);
    const auto height = juce::jmax (free - header - 16, 0);

    if (width <= 0 || height <= 0)
        return {};

    return juce::Rectangle<int> (module.getX() + 20, module.getY() + header + 24, width, height).toFloat();
}

namespace
{
StillKey keyOf (const OscillatorPreview& p)
{
    // The key must hold each value that drawPreview takes from the struct; one left out would let
    // an outdated picture stay on screen. The colour is added by the caller.
    return StillKey()
        .add ((int) p.wave)
        .add (p.level)
        .add (p.drift)
        .add (p.amplitude)
        .add (p.shape)
        .add (p.pulseWidth)
        .add (p.brightness)
        .add (p.warmth)
        .add (p.edge)
        .add (p.filterActive);
}

void drawPreview (juce::Graphics& g, const OscillatorPreview& p, juce::Rectangle<float> panel, juce::Colour colour)
{
    const auto px = panel.getX() + 14.0f;
    // The plot lies below the name and leaves room for the read-out. In a panel 100 high, qh is 54
    // and one unit of wave is 20.5, so even the largest amplitude, 1.18, stays within the 27 above
    // and below cy.
    const auto qw = juce::jmax (panel.getWidth() - 28.0f, 0.0f);
    const auto qt = panel.getY() + 28.0f;
    const auto qh = juce::jmax (juce::jmax (panel.getHeight() - 36.0f, 0.0f) - 10.0f, 0.0f);
    const auto cy = qt + qh / 2.0f;
    const auto mapY = [&] (float r) { return cy - r * qh * 0.38f; };

    juce::Path wave;

    for (int i = 0; i <= 128; ++i)
    {
        const auto x = px + qw * (float) i / 128.0f;
        const auto y = mapY (previewWaveAt (p, (float) i / 128.0f));

        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    juce::Path edges;

    for (const auto e : previewEdgePhases (p))
    {
        // Both ends are sampled just beside the jump through the same shape stage, so the upright
        // meets the curve. The polyline alone would slant across one of its 128 steps.
        edges.startNewSubPath (px + qw * e, mapY (previewWaveAt (p, e - 0.0015f)));
        edges.lineTo (px + qw * e, mapY (previewWaveAt (p, e + 0.0015f)));
    }

    g.setColour (juce::Colours::black.withAlpha (0.28f));
    clipped::fillRoundedRectangle (g, panel, 10.0f);
    g.setColour (colour.withAlpha (0.18f));
    clipped::drawRoundedRectangle (g, panel, 10.0f, 1.0f);

    const auto smooth = p.wave == PreviewWave::sine || p.wave == PreviewWave::triangle;
    const auto joints = smooth ? juce::PathStrokeType::curved : juce::PathStrokeType::mitered;

    // A wide faint pass makes the glow and a narrow bright one the line. The edges are stroked
    // inside each pass, so their glow stays beneath the bright curve.
    for (const auto& [alpha, width] : { std::pair { 0.20f, 6.0f }, std::pair { 0.90f, 1.8f } })
    {
        g.setColour (colour.withAlpha (alpha));
        edgefill::strokeWithCurrentFill (g, wave, juce::PathStrokeType (width, joints, juce::PathStrokeType::rounded));

        if (! edges.isEmpty())
            strokeMitered (g, edges, width);
    }

    // In a panel under 14 high this is negative; the heights then end up as 0, here or in textBox,
    // instead of giving inverted boxes.
    const auto textRoom = panel.getHeight() - 14.0f;

    g.setFont (makeFont (10.2f));
    g.setColour (juce::Colours::white.withAlpha (0.68f));
    g.drawFittedText (previewWaveName (p.wave),
                      textBox (panel.getX() + 12.0f, panel.getY() + 7.0f, panel.getWidth() - 24.0f,
                               textRoom > 0.0f ? juce::jmin (juce::roundToInt (textRoom), 18) : 0),
                      juce::Justification::centredLeft, 1);

    const auto readoutHeight = juce::jmin (textRoom, 16.0f);
    g.setFont (makeFont (9.2f));
    g.setColour (juce::Colours::white.withAlpha (0.44f));
    g.drawFittedText (oscillatorReadout (p),
                      textBox (panel.getX() + 12.0f, panel.getBottom() - 7.0f - readoutHeight, panel.getWidth() - 24.0f,
                               juce::roundToInt (readoutHeight)),
                      juce::Justification::centredRight, 1);
}
} // namespace

void drawXOscillatorPreview (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, const char* waveId, const char* levelId,
                             const char* shapeId, const char* driftId, juce::Colour colour, VisualStills* stills)
{
    const auto panel = oscillatorPreviewPanel (module);

    if (panel.isEmpty())
        return;

    // The preview follows its parameters only: all of it is one kept picture.
    const auto p = computeOscillatorPreview (in, waveId, levelId, shapeId, driftId);
    drawBelow (g, stills, panel.expanded (2.0f), keyOf (p).add (colour), [&] (juce::Graphics& w) { drawPreview (w, p, panel, colour); });
}

PwmChip computePwmChip (const PaintInputs& in, const char* pulseWidthId, const char* depthId, const char* switchId)
{
    PwmChip chip;
    chip.pulseWidth = in.unit (pulseWidthId, 0.5f) * 0.9f + 0.05f;
    chip.depth = in.unit (depthId, 0.0f);
    chip.on = in.isOn (switchId);

    // Oscillator 2 follows LFO 2 only while the mode keeps LFO 2 running; otherwise LFO 1 drives it.
    const auto mode = in.performanceMode();
    const auto lfo2Allowed = mode == 0 || mode == 1;
    chip.lfo = std::strcmp (pulseWidthId, "osc2PulseWidth") == 0 && lfo2Allowed && in.isOn ("lfo2Enabled") ? 1 : 0;

    // All three edges start at the resting width, so a chip that is not live draws one still
    // pulse.
    chip.low = chip.high = chip.current = chip.pulseWidth;

    // A chip that is off or has no depth does not look at the LFO at all, so its picture stands still.
    if (! chip.on || chip.depth <= 0.0005f)
        return chip;

    const auto& lfo = in.lfoReading();
    const auto output = lfo.output[chip.lfo];
    const auto modDepth = lfo.effectiveDepth[chip.lfo] * 0.85f;
    chip.live = lfo.active[chip.lfo] && modDepth > 0.0005f;

    if (chip.live)
    {
        // Width 0.5, depth 1 and effective depth 1 give a modDepth of 0.85 and a swing of 0.357,
        // so the edge travels from 0.143 to 0.857. From width 0.8 the upper end stops at 0.95
        // while the lower still reaches 0.443.
        const auto swing = 0.42f * chip.depth * modDepth;
        chip.low = juce::jmax (0.05f, chip.pulseWidth - swing);
        chip.high = juce::jmin (0.95f, chip.pulseWidth + swing);
        chip.current = juce::jlimit (0.05f, 0.95f, chip.pulseWidth + 0.42f * modDepth * output * chip.depth);
    }

    return chip;
}

juce::String pwmChipStatus (const PwmChip& chip)
{
    if (! chip.on)
        return "PWM OFF";

    // Live implies on, because computePwmChip returns early otherwise. The percentage is the depth
    // setting, not the swing; a chip whose LFO is inactive reads as armed.
    if (chip.live)
        return "PWM LIVE " + juce::String (juce::roundToInt (chip.depth * 100.0f)) + "%";

    return "PWM ARMED";
}

void drawXPwmChip (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<float> bounds, const char* pulseWidthId, const char* depthId,
                   const char* switchId, const juce::String& label, juce::Colour colour, VisualStills* stills)
{
    if (bounds.getWidth() <= 0.0f)
        return;

    const auto chip = computePwmChip (in, pulseWidthId, depthId, switchId);
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();

    const auto ax = x + 9.0f;
    const auto aw = juce::jmax (w - 18.0f, 0.0f);
    // The layout uses fixed offsets from the top, down to y + 71 for the status line, so the
    // height of bounds affects the body alone.
    const auto my = y + 40.5f;
    const auto top = my - 13.94f;
    const auto bottom = my + 13.94f;

    // The body depends on the colour and the switch alone, so a moving LFO leaves its picture
    // valid. The margin of 2 leaves room for the half of the outline that lies outside bounds.
    drawBelow (g, stills, bounds.expanded (2.0f), StillKey().add (colour).add (chip.on),
               [&] (juce::Graphics& s)
               {
                   s.setColour (juce::Colours::black.withAlpha (0.31f));
                   s.fillRoundedRectangle (bounds, 8.0f);
                   s.setColour (colour.withAlpha (chip.on ? 0.22f : 0.12f));
                   s.drawRoundedRectangle (bounds, 8.0f, 1.0f);

                   s.setColour (juce::Colours::white.withAlpha (0.055f));
                   s.fillRect (juce::Rectangle<float> (ax, (float) juce::roundToInt (my), aw, 1.0f));
               });

    if (chip.live)
    {
        g.setColour (colour.withAlpha (0.12f));
        // The swept band is at least 1 wide, so a very small swing remains visible.
        clipped::fillRoundedRectangle (g, { ax + chip.low * aw, y + 20.0f, juce::jmax ((chip.high - chip.low) * aw, 1.0f), 41.0f }, 4.0f);
        g.setColour (colour.withAlpha (0.24f));
        strokeMitered (g, pulsePath (ax, aw, top, bottom, chip.low), 1.0f);
        strokeMitered (g, pulsePath (ax, aw, top, bottom, chip.high), 1.0f);
    }

    g.setColour (colour.withAlpha (chip.on ? 0.88f : 0.34f));
    strokeMitered (g, pulsePath (ax, aw, top, bottom, chip.current), 1.5f);

    // Prints the resting width, not the current one, so the text does not change while the LFO
    // runs.
    drawCaption (g, stills, 0, label + " PW " + juce::String (juce::roundToInt (chip.pulseWidth * 100.0f)) + "%",
                 textBox (x + 7.0f, y + 5.0f, w - 14.0f, 14), juce::Justification::centredLeft, 8.8f,
                 juce::Colours::white.withAlpha (chip.on ? 0.66f : 0.36f));
    drawCaption (g, stills, 1, pwmChipStatus (chip), textBox (x + 7.0f, y + 58.0f, w - 14.0f, 13), juce::Justification::centredRight, 8.8f,
                 juce::Colours::white.withAlpha (chip.on ? 0.48f : 0.28f));
}
} // namespace halvane::editor::xpage
