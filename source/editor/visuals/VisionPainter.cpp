/*
 * Turns parameter readings into three colours and a phase step, and draws the orb from them.
 * phaseSpeed gives the step that advancePhase scales by the sound; computeBlends gives the colours
 * that paintOrb mixes by sines of the phase. No state is kept between calls, so equal size, blends
 * and phase give the same picture. Missing readings arrive as NaN and are settled by a default or
 * by the way a switch is compared.
 */
#include "editor/visuals/VisionPainter.h"

#include "editor/render/EdgeTableFill.h"
#include "editor/render/ClippedPaint.h"

#include <cmath>

namespace halvane::editor::vision
{
namespace
{
// Replaces infinities as well as NaN, so neither can spread through the sums into a colour or the
// phase.
float orFallback (float raw, float fallback) noexcept { return std::isfinite (raw) ? raw : fallback; }

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

bool isOn (float rawSwitch) noexcept
{
    // Off only below 0.5, so a missing switch (NaN) counts as on.
    return ! (rawSwitch < 0.5f);
}

struct Weighted
{
    juce::Colour colour;
    float weight;
};

template <size_t count>
juce::Colour weightedMean (const Weighted (&entries)[count]) noexcept
{
    float r = 0.0f, g = 0.0f, b = 0.0f, total = 0.0f;

    for (const auto& entry : entries)
    {
        const auto w = juce::jmax (0.0f, entry.weight);
        r += w * entry.colour.getFloatRed();
        g += w * entry.colour.getFloatGreen();
        b += w * entry.colour.getFloatBlue();
        total += w;
    }

    // Avoids dividing by a total of zero or nearly zero; a fixed violet stands in.
    if (total <= 0.0001f)
        return { 128, 110, 210 };

    return juce::Colour::fromFloatRGBA (r / total, g / total, b / total, 1.0f);
}

constexpr float pi = 3.1415927f;

// Angles are in degrees, clockwise from the top as JUCE measures them. The final true starts a new
// sub-path, so no line is drawn from the origin to the arc.
juce::Path centredArc (float cx, float cy, float radius, float fromDegrees, float toDegrees)
{
    juce::Path path;
    path.addCentredArc (cx, cy, radius, radius, 0.0f, fromDegrees * pi / 180.0f, toDegrees * pi / 180.0f, true);
    return path;
}

void strokeArc (juce::Graphics& g, const juce::Path& arc, juce::Colour colour, float thickness)
{
    edgefill::strokePath (g, arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded), colour);
}

// g.fillEllipse in a plain colour, its inside blended four pixels at a time: the same pixels.
void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    juce::Path ellipse;
    ellipse.addEllipse (area);
    edgefill::fillPath (g, ellipse, colour);
}

// g.fillEllipse in a radial gradient, its inside blended four pixels at a time: the same pixels.
void fillEllipse (juce::Graphics& g, juce::Rectangle<float> area, const juce::ColourGradient& gradient)
{
    juce::Path ellipse;
    ellipse.addEllipse (area);
    edgefill::fillPathWithRadialGradient (g, ellipse, gradient);
}

// A negative diameter becomes an empty square at the centre, so a component smaller than the
// margins does not produce an inverted rectangle.
juce::Rectangle<float> square (float cx, float cy, float diameter) noexcept
{
    const auto d = juce::jmax (0.0f, diameter);
    return { cx - d * 0.5f, cy - d * 0.5f, d, d };
}
} // namespace

// The phase step for one tick at full activity, between 0.01 and 0.082. With the defaults, mode 1
// and a filter on, the sum is 0.17 + 0.06 + 0.049 + 0.014 + 0.028 = 0.321, which gives a step of
// about 0.033.
float phaseSpeed (const PhaseInputs& in) noexcept
{
    const auto mode = juce::jlimit (0, 3, in.mode);
    // Modes 2 and 3 weaken the slow drift and filter motion terms but leave the three macro terms
    // at full weight.
    const auto layerScale = mode <= 1 ? 1.0f : (mode == 2 ? 0.42f : 0.12f);

    // Here a switch counts only when it reads on, so a missing one is off.
    const auto on = [] (float rawSwitch) { return rawSwitch >= 0.5f; };
    // The higher the mode, the fewer switches count: mode 2 ignores filter 2, and mode 3 looks at
    // filter 1 alone.
    const auto filterActive = mode <= 1   ? (on (in.filter1Enabled) || on (in.filter2Enabled) || on (in.filterEnvEnabled))
                              : mode == 2 ? (on (in.filter1Enabled) || on (in.filterEnvEnabled))
                                          : on (in.filter1Enabled);

    const auto read = [] (float raw, float fallback) { return clamp01 (orFallback (raw, fallback)); };

    auto sum = 0.34f * read (in.motion, 0.5f) + 0.24f * read (in.drift, 0.25f) + 0.14f * read (in.halvane, 0.35f)
               + 0.14f * layerScale * read (in.slowDriftAmount, 0.1f);

    if (filterActive)
        sum += 0.14f * layerScale * read (in.filterMotion, 0.2f);

    // The five weights add up to 1, so the cap only guards against rounding or later changes to
    // them. The 0.01 keeps the orb moving during sound even with all settings at zero.
    return 0.01f + 0.072f * juce::jmin (sum, 1.0f);
}

float advancePhase (float phase, float speed, float activity) noexcept
{
    // An activity that is not finite counts as silence, so it cannot turn the phase into NaN,
    // which later steps could not undo.
    const auto a = std::isfinite (activity) ? clamp01 (activity) : 0.0f;
    const auto next = phase + speed * a;
    // Past phaseWrap the phase restarts at exactly 0 and the excess is dropped; a phase equal to
    // phaseWrap is kept.
    return next > phaseWrap ? 0.0f : next;
}

Blends computeBlends (const ColourInputs& in) noexcept
{
    // Rounded before clamping, with halves going to the even number in the default rounding mode,
    // so 2.5 counts as mode 2. A missing mode reads as 1 and gives full effects.
    const auto modeRaw = orFallback (in.performanceMode, 1.0f);
    const auto mode = (int) juce::jlimit (0.0f, 3.0f, std::nearbyint (modeRaw));
    const auto fullEffects = mode <= 1;
    // These scale the chorus and the reverb down in mode 2 and to zero in mode 3.
    const auto e = fullEffects ? 1.0f : (mode == 2 ? 0.42f : 0.0f);
    const auto r = fullEffects ? 1.0f : (mode == 2 ? 0.3f : 0.0f);

    const auto halvane = orFallback (in.halvane, 0.35f);
    const auto drift = orFallback (in.drift, 0.25f);
    const auto tone = orFallback (in.tone, 0.5f);
    const auto motion = orFallback (in.motion, 0.5f);
    const auto depth = orFallback (in.depth, 0.5f);
    const auto width = orFallback (in.width, 0.5f);
    const auto space = orFallback (in.space, 0.5f);
    const auto air = orFallback (in.air, 0.5f);
    const auto warmth = orFallback (in.warmth, 0.5f);

    // Glow, sparkle, ensemble and dimension count only in modes 0 and 1. In mode 2 a default
    // chorus still adds 0.36 * 0.42, about 0.15.
    const auto glow = fullEffects ? orFallback (in.glowAmount, 0.28f) : 0.0f;
    const auto sparkle = fullEffects ? orFallback (in.sparkleAmount, 0.22f) : 0.0f;
    const auto chorus = isOn (in.chorus) ? orFallback (in.chorusAmount, 0.36f) * e : 0.0f;
    const auto ensemble = fullEffects && isOn (in.ensemble) ? orFallback (in.ensembleAmount, 0.3f) * e : 0.0f;
    const auto dimension = fullEffects && isOn (in.dimension) ? orFallback (in.dimensionAmount, 0.26f) * e : 0.0f;
    const auto reverb = isOn (in.reverb) ? orFallback (in.reverbAmount, 0.46f) * r : 0.0f;

    const juce::Colour warmthColour (255, 80, 175), spaceColour (255, 170, 70), sparkleColour (255, 212, 96), driftColour (255, 90, 220),
        reverbColour (255, 108, 190), motionColour (70, 140, 255), depthColour (40, 210, 255), widthColour (30, 230, 220),
        airColour (255, 125, 95), iceColour (180, 235, 255), halvaneColour (85, 190, 255), sustainColour (70, 214, 255),
        toneColour (150, 100, 255), attackColour (115, 124, 255), decayColour (172, 112, 255);

    Blends blends;

    // The constant part of each weight keeps its colour in the mix when the setting is 0. With all
    // five at 0 the total is still 0.9 + 0.72 + 0.45 + 0.3 + 0.2 = 2.57, well clear of the
    // fallback in weightedMean.
    const Weighted warm[] { { warmthColour, 1.8f * warmth + 0.9f },
                            { spaceColour, 1.55f * space + 0.72f },
                            { sparkleColour, 1.4f * sparkle + 0.45f },
                            { driftColour, 0.9f * drift + 0.3f },
                            { reverbColour, 0.85f * reverb + 0.2f } };
    blends.warm = weightedMean (warm);

    const Weighted cool[] { { motionColour, 1.75f * motion + 0.85f },   { depthColour, 1.55f * depth + 0.8f },
                            { widthColour, 1.4f * width + 0.72f },      { airColour, 1.25f * air + 0.5f },
                            { iceColour, 1.55f * glow + 0.42f },        { halvaneColour, 1.05f * halvane + 0.3f },
                            { sustainColour, 0.9f * dimension + 0.16f } };
    blends.cool = weightedMean (cool);

    // Has to come after the other two blends, which enter it with a fixed weight of 0.6 each.
    // Changing a warm or cool setting therefore shifts the core as well.
    const Weighted core[] { { toneColour, 1.4f * tone + 0.9f },
                            { attackColour, 1.05f * chorus + 0.35f },
                            { decayColour, 0.95f * ensemble + 0.22f },
                            { iceColour, 1.15f * glow + 0.28f },
                            { blends.warm, 0.6f },
                            { blends.cool, 0.6f } };
    blends.core = weightedMean (core);

    return blends;
}

// The first sine swings the colour over the full range from warm to cool, with 0 meaning halfway.
// The second moves it toward the core by k plus or minus 0.25, clamped: k = 0.22 gives 0 to 0.47.
juce::Colour paletteMix (const Blends& blends, float phase, float f1, float o1, float f2, float o2, float k) noexcept
{
    const auto c = blends.warm.interpolatedWith (blends.cool, clamp01 (0.5f + 0.5f * std::sin (f1 * phase + o1)));
    return c.interpolatedWith (blends.core, clamp01 (k + 0.25f * std::sin (f2 * phase + o2)));
}

void paintOrb (juce::Graphics& g, float width, float height, const Blends& blends, float phase)
{
    const auto mix = [&] (float f1, float o1, float f2, float o2, float k) { return paletteMix (blends, phase, f1, o1, f2, o2, k); };
    const auto cx = width * 0.5f;
    const auto cy = height * 0.5f;
    // Leaves 12 pixels on each side of the shorter dimension: 200 gives a diameter of 176.
    const auto diameter = juce::jmin (width, height) - 24.0f;
    const auto radius = diameter * 0.5f;
    const auto orb = square (cx, cy, diameter);

    // A point on an ellipse around the centre. The four points below serve as gradient ends and
    // turn at different rates, so the shading keeps changing its shape instead of rotating as a
    // whole.
    const auto moving = [&] (float rx, float ry, float rate, float offset) {
        return juce::Point<float> (cx + rx * radius * std::cos (rate * phase + offset),
                                   cy + ry * radius * std::sin (rate * phase + offset));
    };

    const auto p1 = moving (0.46f, 0.42f, 0.34f, 1.15f);
    const auto p2 = moving (0.52f, 0.48f, 0.28f, 4.05f);
    const auto p3 = moving (0.21f, 0.19f, 0.58f, 2.1f);
    const auto p4 = moving (0.23f, 0.21f, 0.51f, 5.0f);

    // Painted from back to front: the halo must come first, or it would tint the orb's body.
    fillEllipse (g, square (cx, cy, diameter + 32.0f), mix (0.63f, 0.0f, 0.47f, 0.0f, 0.22f).withAlpha (0.18f));

    juce::ColourGradient body (mix (0.52f, 0.6f, 0.41f, 1.8f, 0.34f).darker (0.8f).withAlpha (0.94f), p1,
                               juce::Colour (8, 12, 24).withAlpha (0.985f), p2, true);
    body.addColour (0.27, mix (0.71f, 2.2f, 0.57f, 0.9f, 0.28f).withAlpha (0.34f));
    body.addColour (0.58, mix (0.49f, 4.1f, 0.66f, 1.7f, 0.38f).darker (0.82f).withAlpha (0.86f));
    fillEllipse (g, orb, body);

    g.setColour (juce::Colours::black.withAlpha (0.36f));
    clipped::drawEllipse (g, orb, 3.2f);

    // From the inside out, t runs from 0 to 1: the radius grows from about 0.3 to 0.8 of the
    // orb's, the opacity falls from 0.35 to 0.11 and the thickness from 2.6 to 1.5. The sweep
    // varies between 22 and 118 degrees, so an arc never closes or vanishes.
    for (int i = 0; i < 26; ++i)
    {
        const auto t = (float) i / 25.0f;
        const auto rho = radius * (0.3f + 0.5f * t + 0.025f * std::sin (1.4f * phase + 11.0f * t));
        const auto start = 332.0f * t - 144.0f + 18.0f * std::sin (7.0f * t + phase);
        const auto sweep = 70.0f + 48.0f * std::sin (0.7f * phase + 8.7f * t);
        const auto towardCool = clamp01 (0.5f + 0.5f * std::sin (10.0f * t + 0.82f * phase));
        // The sum can range from -0.17 to 0.61, so the clamp matters at the lower end, where the
        // arc keeps its pure warm and cool mix.
        const auto towardCore = clamp01 (0.22f + 0.14f * std::sin (0.31f * phase + 9.0f * t) + 0.25f * std::sin (0.57f * phase + 6.6f * t));
        const auto colour = blends.warm.interpolatedWith (blends.cool, towardCool).interpolatedWith (blends.core, towardCore);

        strokeArc (g, centredArc (cx, cy, rho, start, start + sweep), colour.withAlpha (0.11f + 0.24f * (1.0f - t)), 2.6f - 1.1f * t);
    }

    // Start and end swing separately, yet the sweep stays between 134 and 206 degrees here and
    // between 140 and 208 in the next arc, so neither can turn inside out.
    strokeArc (g, centredArc (cx, cy, 0.43f * radius, 16.0f * std::sin (0.8f * phase) - 142.0f, 20.0f * std::cos (0.6f * phase) + 28.0f),
               mix (1.14f, 0.2f, 0.63f, 1.6f, 0.16f).withAlpha (0.54f), 5.8f);
    strokeArc (g, centredArc (cx, cy, 0.33f * radius, 20.0f * std::cos (0.9f * phase) + 22.0f, 14.0f * std::sin (0.7f * phase) + 196.0f),
               mix (0.93f, 2.7f, 0.74f, 0.5f, 0.18f).withAlpha (0.56f), 5.2f);

    // Equals 1.28 times the orb's radius, so the disc reaches 0.64 of it and covers the two broad
    // arcs at 0.43 and 0.33. They show through because the gradient is translucent.
    const auto coreDiameter = diameter - 0.72f * radius;
    juce::ColourGradient core (mix (0.77f, 1.0f, 0.48f, 2.2f, 0.24f).brighter (0.12f).withAlpha (0.48f), p3,
                               mix (0.68f, 3.9f, 0.58f, 4.8f, 0.2f).brighter (0.06f).withAlpha (0.46f), p4, true);
    core.addColour (0.35, mix (0.59f, 5.4f, 0.43f, 1.4f, 0.3f).withAlpha (0.26f));
    core.addColour (0.52, mix (0.86f, 2.9f, 0.69f, 3.5f, 0.42f).darker (1.04f).withAlpha (0.84f));
    fillEllipse (g, square (cx, cy, coreDiameter), core);

    fillEllipse (g, square (cx, cy, 0.32f * coreDiameter), mix (1.02f, 0.9f, 0.88f, 2.6f, 0.26f).withAlpha (0.2f));

    // The thin outlines come last so that no fill dulls them.
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    clipped::drawEllipse (g, square (cx, cy, diameter - 32.0f), 1.0f);

    g.setColour (mix (0.94f, 4.4f, 0.67f, 0.8f, 0.24f).withAlpha (0.44f));
    clipped::drawEllipse (g, square (cx, cy, diameter - 4.0f), 2.0f);
}
} // namespace halvane::editor::vision
