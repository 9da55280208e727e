/*
 * Paints two animated displays as functions of the current inputs. Each display first paints its
 * screen and gets the well back, turns the inputs into a small state struct, clips to the well and
 * then lays its shapes over one another from back to front, ending with the shared footer. Motion
 * comes from multiplying the clock by a strength, so no positions are stored from frame to frame.
 * VisualStills, when given, keeps finished pictures for reuse; without it the glows are filled
 * afresh.
 */
#include "editor/pages/generic/DriftCloudVisuals.h"

#include "editor/render/ClippedPaint.h"
#include "editor/pages/generic/DriftVisuals.h"
#include "editor/render/RadialFill.h"
#include "editor/render/XPageCompose.h"
#include "editor/pages/generic/XPagePrimitives.h"
#include "editor/render/XPageRaster.h"

#include <cmath>

namespace halvane::editor::xpage
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;

const juce::Colour ice (66, 224, 255);
const juce::Colour deepBlue (54, 92, 255);
const juce::Colour orchid (226, 72, 246);
const juce::Colour indigo (126, 76, 255);
const juce::Colour mint (72, 236, 164);
const juce::Colour sky (70, 222, 255);
const juce::Colour green (64, 236, 146);
const juce::Colour rose (224, 66, 236);

// A soft disc of colour c around (cx, cy), fading to nothing toward (cx + r, cy + r). With a layer to keep
// it in, it is kept at full alpha and laid over at c's alpha (its premultiplied pixels scale with the
// alpha), placed on whole device pixels so that a moving disc reuses it: the centre moves by less than half
// a pixel, which a disc this soft does not show. Filling the gradient again costs several times the copy.
//
// Only the part of the disc that can show under `shown` (the clip it is drawn under) while its centre stays
// within `centres` is kept: the same pixels, and a fraction of the gradient to fill, as the disc is several
// times taller than the well.
void radialGlow (juce::Graphics& g, juce::Colour c, float cx, float cy, float r, StillLayer* kept, juce::Rectangle<float> centres,
                 juce::Rectangle<float> shown)
{
    // The gradient ends at (x + r, y + r), which is 1.41 r from the centre, while the ellipse
    // stops at r. With r = 100 the gradient runs to 141, so about 29% of the alpha is left at the
    // rim.
    const auto paint = [r] (juce::Graphics& s, juce::Colour colour, float x, float y)
    {
        radialfill::fillEllipse (s, { x - r, y - r, 2.0f * r, 2.0f * r },
                                 juce::ColourGradient (colour, x, y, juce::Colours::transparentBlack, x + r, y + r, true));
    };

    const auto device = kept != nullptr && ! StillLayer::isBypassed() ? StillLayer::deviceTransformOf (g) : std::nullopt;

    // Without a layer or a transform the disc is painted directly at its own alpha. Written as a
    // negation, the radius test also catches a value that is not a number.
    if (! device || ! (r > 0.0f))
    {
        paint (g, c, cx, cy);
        return;
    }

    const auto& t = *device;
    // Goes to device pixels, rounds, and goes back. At scale 1.5 with no offset, cx = 101 is 151.5
    // on the device, rounds to 152 and returns as 101.33. Just the scale and offset terms are
    // used, so this holds for a transform without rotation or shear, and with a scale other than
    // zero.
    const auto x = (std::round (t.mat00 * cx + t.mat02) - t.mat02) / t.mat00;
    const auto y = (std::round (t.mat11 * cy + t.mat12) - t.mat12) / t.mat11;
    const auto opaque = c.withAlpha ((juce::uint8) 255);

    // Around the centre; a little wider than the centres reach, for the centre's rounding to whole pixels.
    const auto reach = juce::Rectangle<float>::leftTopRightBottom (shown.getX() - centres.getRight(), shown.getY() - centres.getBottom(),
                                                                   shown.getRight() - centres.getX(), shown.getBottom() - centres.getY());
    // This is measured from the centre, so it stays the same while the disc swings. With shown
    // from 0 to 300, centres from 63 to 81 and r = 100, reach is -81 to 237, widened to -83 to
    // 239, and the part kept runs from -83 to 101.
    const auto part =
        juce::Rectangle<float> (-r - 1.0f, -r - 1.0f, 2.0f * r + 2.0f, 2.0f * r + 2.0f).getIntersection (reach.expanded (2.0f));

    if (part.isEmpty())
        return;

    const auto area = part.translated (x, y);
    // The position and the alpha of c are left out because they change from frame to frame, and
    // with them in the key the picture would be made again each time. Colour, radius and part do
    // change the pixels, so they have to be in.
    const auto key = StillKey().add (opaque).add (r).add (part).get();
    const auto make = [&] (juce::Graphics& s) { paint (s, opaque, x, y); };

    {
        // Made (or found kept) without copying it, then laid over row by row.
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (juce::Rectangle<int>());
        kept->draw (g, area, key, make);
    }

    if (! kept->holdsImage() || ! compose::layOver (g, kept->heldImage(), area, c.getFloatAlpha()))
        kept->draw (g, area, key, make, c.getFloatAlpha());
}

StillLayer* glowLayer (VisualStills* stills, size_t slot)
{
    return stills != nullptr && slot < stills->glows.size() ? &stills->glows[slot] : nullptr;
}

// Samples pointAt at evenly spaced t from 0 to 1, both ends included. It needs at least two
// points, as one would divide zero by zero.
template <typename PointAt>
std::vector<juce::Point<float>> polyline (int points, PointAt pointAt)
{
    std::vector<juce::Point<float>> line ((size_t) points);

    for (int j = 0; j < points; ++j)
        line[(size_t) j] = pointAt ((float) j / (float) (points - 1));

    return line;
}

void glowAndLine (juce::Graphics& g, const std::vector<juce::Point<float>>& line, juce::Colour colour, float glowAlpha, float glowWidth,
                  float lineAlpha, float lineWidth)
{
    strokeGlowAndCore (g, line, glowWidth, colour.withAlpha (glowAlpha), lineWidth, colour.withAlpha (lineAlpha));
}

void drawCloudNebula (juce::Graphics& g, const UnisonCloudState& s, juce::Rectangle<float> j, juce::Rectangle<float> shown,
                      VisualStills* stills)
{
    const auto w = j.getWidth();
    const auto h = j.getHeight();
    const auto pe = s.cloudPhase;

    // Where a centre at (x, y) of j, swinging by up to (dx, dy) of it, can be.
    const auto centres = [&] (float x, float dx, float y, float dy)
    {
        return juce::Rectangle<float>::leftTopRightBottom (j.getX() + w * (x - dx), j.getY() + h * (y - dy), j.getX() + w * (x + dx),
                                                           j.getY() + h * (y + dy));
    };

    radialGlow (g, ice.withAlpha (0.07f + 0.06f * s.live), j.getX() + w * (0.24f + 0.03f * std::sin (0.1f * pe + 2.4f * s.phase)),
                j.getY() + h * (0.4f + 0.035f * std::cos (0.08f * pe)), (0.34f + 0.1f * s.spread) * w, glowLayer (stills, 0),
                centres (0.24f, 0.03f, 0.4f, 0.035f), shown);
    radialGlow (g, orchid.withAlpha (0.07f + 0.07f * s.live), j.getX() + w * (0.72f + 0.035f * std::sin (0.075f * pe + 1.8f)),
                j.getY() + h * (0.61f + 0.035f * std::sin (0.09f * pe + 3.0f * s.phase)), (0.38f + 0.1f * s.variation) * w,
                glowLayer (stills, 1), centres (0.72f, 0.035f, 0.61f, 0.035f), shown);
    radialGlow (g, deepBlue.interpolatedWith (indigo, 0.45f).withAlpha (0.04f + 0.045f * s.live),
                j.getX() + w * (0.5f + 0.025f * std::sin (1.8f * s.glide + 0.055f * pe)), j.getCentreY(), 0.5f * w, glowLayer (stills, 2),
                centres (0.5f, 0.025f, 0.5f, 0.0f), shown);
}

void drawCloudLobes (juce::Graphics& g, const UnisonCloudState& s, juce::Rectangle<float> j)
{
    for (const auto d : { -1.0f, 1.0f })
    {
        const auto path = polyline (
            97,
            [&] (float t)
            {
                // The factor sin (pi * t) is 0 at both ends and 1 halfway, so a lobe leaves the
                // centre, reaches out to its side and comes back. The reach is 0.07 of the width
                // at spread 0 and 0.47 at spread 1, just short of the edge.
                const auto x = j.getCentreX() + d * std::sin (pi * t) * (0.07f + 0.4f * s.spread) * j.getWidth();
                const auto wave = std::sin (
                    twoPi * ((1.4f + 2.3f * s.phase) * t + (0.04f + 0.075f * s.variation + 0.03f * s.glide) * s.cloudPhase + 0.17f * d));
                const auto y = j.getY() + j.getHeight() * (0.5f + 0.02f * d + (0.04f + 0.07f * s.variation + 0.025f * s.live) * wave);
                return juce::Point<float> (x, y);
            });

        const auto colour = (d < 0.0f ? ice : orchid).interpolatedWith (indigo, 0.18f);
        glowAndLine (g, path, colour, 0.045f + 0.045f * s.spread + 0.055f * s.live, 10.0f + 6.0f * s.spread,
                     0.17f + 0.11f * s.spread + 0.14f * s.live, 1.2f + s.spread);
    }
}

void drawCloudStrands (juce::Graphics& g, const UnisonCloudState& s, juce::Rectangle<float> j)
{
    const auto drift = s.cloudPhase * (0.02f + 0.09f * s.variation + 0.024f * s.glide);

    for (int i = 0; i <= 6; ++i)
    {
        const auto u = (float) i / 6.0f;
        const auto path = polyline (133,
                                    [&] (float t)
                                    {
                                        // The base heights run from 0.26 to 0.74. With variation,
                                        // live and phase at 1 the two waves add at most 0.13 +
                                        // 0.04 = 0.17, so a strand stays between 0.09 and 0.91 of
                                        // the height. The second wave takes drift with a minus
                                        // sign and so travels against the first.
                                        const auto y = 0.26f + 0.48f * u
                                                       + (0.03f + 0.07f * s.variation + 0.03f * s.live)
                                                             * std::sin (twoPi * (0.37f * u + (1.5f + 2.6f * s.spread) * t + drift))
                                                       + (0.01f + 0.03f * s.phase)
                                                             * std::sin (twoPi * ((3.0f + 4.8f * s.phase) * t - 0.7f * drift + 1.31f * u));
                                        return juce::Point<float> (j.getX() + t * j.getWidth(), j.getY() + j.getHeight() * y);
                                    });

        const auto colour = ice.interpolatedWith (orchid, u).interpolatedWith (mint, 0.1f + 0.15f * s.voiceFraction);
        glowAndLine (g, path, colour, 0.035f + 0.04f * s.live + 0.02f * s.variation, 6.0f + 4.0f * s.spread,
                     0.18f + 0.2f * s.live + 0.065f * s.variation, 0.95f + 0.75f * s.brightness);
    }
}

void drawCloudParticles (juce::Graphics& g, const UnisonCloudState& s, juce::Rectangle<float> j)
{
    const auto w = j.getWidth();
    const auto h = j.getHeight();
    const auto cx = j.getCentreX();
    const auto cy = j.getCentreY();

    for (int k = 0; k < s.particles; ++k)
    {
        // The seed depends on the index and phase, so hash gives a particle the same values in
        // every frame until phase changes, and no particle needs stored state.
        const auto seed = 10.137f * (float) k + 6.1f * s.phase;
        const auto h1 = hash (seed + 0.22f);
        const auto h2 = hash (seed + 1.91f);
        const auto orbit = (h1 + 0.55f) * (0.03f + 0.125f * s.variation + 0.03f * s.glide) * s.cloudPhase + 0.115f * seed + 0.035f * s.live;
        const auto angle = twoPi * orbit;

        const auto x = cx + (0.45f + 0.75f * h1) * (0.12f + 0.36f * s.spread) * w * std::cos (angle);
        const auto y = cy + (h2 - 0.5f) * h * (0.34f + 0.28f * s.variation)
                       + (0.55f + 0.8f * h2) * (0.05f + 0.2f * s.variation) * h * std::sin (angle * (0.75f + 0.4f * s.phase));

        const auto twinkle = wrap (0.5f + 0.5f * std::sin (seed + 1.7f * orbit));
        const auto q = 0.35f + 0.65f * twinkle;
        const auto r = (1.25f + 1.1f * s.live) * q + 0.75f;
        const auto colour = ice.interpolatedWith (orchid, h2)
                                .interpolatedWith (mint, 0.08f + 0.16f * s.voiceFraction)
                                .interpolatedWith (juce::Colours::white, 0.16f * q);
        const auto alpha = juce::jlimit (0.035f, 0.62f, 0.07f + 0.14f * q + 0.26f * s.live + 0.05f * s.variation);

        fillDot (g, x, y, 3.6f * r, colour.withAlpha (0.18f * alpha));
        fillDot (g, x, y, r, colour.withAlpha (alpha));
    }
}

void drawGlideBar (juce::Graphics& g, const UnisonCloudState& s, juce::Rectangle<float> j)
{
    const juce::Rectangle<float> track (j.getX(), j.getBottom() - 7.0f, j.getWidth(), 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    clipped::fillRoundedRectangle (g, track, 2.0f);

    // The gradient spans the full track, not the filled part, so the colour at the tip also shows
    // how far glide is turned up. The fill is 12% of the track at glide 0 and 94% at 1.
    g.setGradientFill (juce::ColourGradient (ice.withAlpha (0.24f + 0.2f * s.live), track.getX(), track.getY(),
                                             orchid.withAlpha (0.28f + 0.24f * s.live), track.getRight(), track.getY(), false));
    clipped::fillRoundedRectangle (g, track.withWidth ((0.12f + 0.82f * s.glide) * track.getWidth()), 2.0f);
}

void drawTerrainLines (juce::Graphics& g, const TerrainState& s, juce::Rectangle<float> inner)
{
    for (int i = 0; i <= 7; ++i)
    {
        const auto u = (float) i / 7.0f;
        const auto path = polyline (129,
                                    [&] (float t) {
                                        return juce::Point<float> (inner.getX() + t * inner.getWidth(),
                                                                   inner.getY() + terrainHeight (s, u, t) * inner.getHeight());
                                    });

        const auto colour = green.interpolatedWith (sky, u).interpolatedWith (rose, 0.3f * s.tracking);
        glowAndLine (g, path, colour, 0.034f + 0.03f * s.tracking + 0.036f * s.live, 4.0f + 2.0f * s.lowFocus,
                     0.13f + 0.12f * s.tracking + 0.12f * s.live, 0.85f);
    }
}

void drawHarmonicBars (juce::Graphics& g, const TerrainState& s, juce::Rectangle<float> inner)
{
    for (int k = 0; k <= 8; ++k)
    {
        const auto h = (float) (k + 1) / 9.0f;
        const auto x = inner.getX() + h * inner.getWidth();
        const auto y0 = inner.getBottom() - 5.0f;
        // Bars get shorter to the right. At tracking 0 the first, h = 1/9, is 0.26 * 0.93 = 0.24
        // of the inner height and the last, h = 1, is 0.26 * 0.44 = 0.11; full tracking raises the
        // 0.26 to 0.84.
        const auto y1 = y0 - (0.26f + 0.58f * s.tracking) * std::pow (1.0f - 0.42f * h, 1.5f) * inner.getHeight();
        const auto colour = rose.interpolatedWith (sky, h).interpolatedWith (juce::Colours::white, 0.16f);

        g.setColour (colour.withAlpha (0.08f + 0.12f * s.tracking + 0.08f * s.live));
        clipped::drawLine (g, { x, y0, x, y1 }, 0.8f + 1.1f * s.motion);
        fillDot (g, x, y1, 1.7f, colour.withAlpha (0.3f + 0.22f * s.tracking + 0.16f * s.live));
    }
}
} // namespace

UnisonCloudState computeUnisonCloud (const PaintInputs& in)
{
    UnisonCloudState s;
    s.modeIndex = juce::jlimit (0, 3, in.performanceMode());

    static constexpr float spreadScales[] = { 1.0f, 1.0f, 0.58f, 0.35f };
    static constexpr float variationScales[] = { 1.0f, 1.0f, 0.42f, 0.15f };

    s.variation = in.unit ("voiceVariation", 0.12f) * variationScales[s.modeIndex];
    // The mode scales just the unisonSpread share. With every parameter at the number given beside
    // it, mode 1 sums to 14.4 + 12 + 12 + 5.5 + 4 = 47.9 and spread is nearly 1; mode 3 has 5.04
    // in place of 14.4 and gives 0.80.
    const auto spreadSum = 48.0f * spreadScales[s.modeIndex] * in.unit ("unisonSpread", 0.3f) + 24.0f * in.unit ("depth", 0.5f)
                           + 24.0f * in.unit ("width", 0.5f) + 22.0f * in.unit ("drift", 0.25f) + 8.0f * in.unit ("motion", 0.5f);
    s.spread = juce::jlimit (0.0f, 1.0f, spreadSum / 48.0f);
    s.phase = in.unit ("unisonPhase", 0.42f);
    s.glide = in.isOn ("glideEnabled") ? in.unit ("glideTime", 0.0f) : 0.0f;

    // With unisonVoices at 0.36 this is 6.4, rounded to 6. Mode 1 caps it at 5, so voiceFraction
    // is 4/15 = 0.27 and particles comes to 7 + 46 = 53.
    const auto voices = juce::jlimit (1, 16, (int) std::lround (15.0f * in.unit ("unisonVoices", 0.36f) + 1.0f));
    s.voices = juce::jmin (voices, performanceUnisonCaps[(size_t) s.modeIndex]);
    s.voiceFraction = (float) (s.voices - 1) / 15.0f;

    s.energy =
        juce::jlimit (0.0f, 1.0f, 0.42f * s.variation + 0.24f * s.spread + 0.12f * s.phase + 0.12f * s.glide + 0.1f * s.voiceFraction);
    // Energy acts as the speed of the clock: at 0 the cloud stands still. The live value needs
    // both activity and energy, so it is 0 when either is.
    s.cloudPhase = s.energy * in.clock();
    s.live = in.clampedActivity() * s.energy;
    s.brightness = juce::jlimit (0.0f, 1.0f, 0.18f + 0.82f * s.live + 0.16f * s.variation);
    s.particles = (int) std::lround (26.0f * s.voiceFraction) + 46;
    return s;
}

TerrainState computeTerrain (const PaintInputs& in)
{
    TerrainState s;
    s.mode = juce::jlimit (0, 3, in.performanceMode());
    const auto factor = s.mode <= 1 ? 1.0f : (s.mode == 2 ? 0.42f : 0.12f);

    const auto filter1 = in.isOn ("filter1Enabled");
    const auto filter2 = in.isOn ("filter2Enabled");
    const auto filterEnv = in.isOn ("filterEnvEnabled");
    // Filter 1 counts in every mode, the filter envelope in modes 0 to 2 and filter 2 in modes 0
    // and 1. In mode 3, then, filter 2 alone leaves the terrain still.
    s.filterRunning = filter1 || (s.mode <= 1 && (filter2 || filterEnv)) || (s.mode == 2 && filterEnv);

    // When this is skipped the fields keep their zero defaults, so energy, live and terrainPhase
    // below come out as 0 and the terrain lines are drawn without motion.
    if (s.filterRunning)
    {
        s.motion = in.unit ("filterMotion", 0.2f) * factor;
        s.tracking = in.unit ("filterHarmonicTracking", 0.25f);
        s.airDamping = in.unit ("filterAirDamping", 0.35f);
        s.lowFocus = in.unit ("filterLowFocus", 0.42f);
        s.energy = juce::jlimit (0.0f, 1.0f, 0.46f * s.motion + 0.22f * s.tracking + 0.16f * s.airDamping + 0.16f * s.lowFocus);
    }

    s.live = in.clampedActivity() * s.energy;
    s.terrainPhase = in.clock() * s.motion * (0.18f + 0.82f * s.motion);
    return s;
}

float terrainHeight (const TerrainState& s, float u, float t) noexcept
{
    const auto lf = s.lowFocus;
    // The hump is centred at t = 0.14 with lowFocus at 0 and at 0.36 with it at 1; a higher
    // lowFocus also makes it narrower and taller.
    const auto offset = (t - (0.14f + 0.22f * lf)) * (4.2f + 2.0f * lf);
    const auto hump = std::exp (-offset * offset);
    // Here y counts downward, so subtracting raises the line. With all of s at 0, u = 0 and t =
    // 0.14, the hump is 1 and y is 0.76 - 0.18 - 0.027 + 0.011 = 0.56. Air damping sinks the right
    // end, and a higher u lifts the whole line.
    const auto y = 0.76f - (0.18f + 0.33f * lf) * hump
                   - (0.03f + 0.07f * s.motion) * std::sin (twoPi * (0.65f * u + (2.3f + 6.0f * s.tracking) * t + s.terrainPhase))
                   + (0.08f + 0.24f * s.airDamping) * t - (0.2f + 0.1f * s.tracking) * u;
    return juce::jlimit (0.08f, 0.92f, y);
}

void drawXUnisonPhaseCloud (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                            VisualStills* stills)
{
    const auto well = drawXVisualScreen (g, in, module, colour, stills);

    if (well.isEmpty())
        return;

    const auto s = computeUnisonCloud (in);
    const juce::Rectangle<float> j (well.getX() + 12.0f, well.getY() + 11.0f, juce::jmax (well.getWidth() - 24.0f, 0.0f),
                                    juce::jmax (well.getHeight() - 33.0f, 0.0f));

    // Glows and particles can reach past j, so the clip has to be in place before the first of
    // them; it lasts until the function returns.
    const raster::ScopedClip clip (g, well.toNearestInt());

    drawCloudNebula (g, s, j, well.toNearestInt().toFloat(), stills);
    drawCloudLobes (g, s, j);
    drawCloudStrands (g, s, j);
    drawCloudParticles (g, s, j);
    drawGlideBar (g, s, j);
    drawDriftFooter (g, well, colour, s.live, "UNISON PHASE CLOUD", 0.46f, stills);
}

void drawXSpectralDriftTerrain (juce::Graphics& g, const PaintInputs& in, juce::Rectangle<int> module, juce::Colour colour,
                                VisualStills* stills)
{
    const auto well = drawXVisualScreen (g, in, module, colour, stills);

    if (well.isEmpty())
        return;

    const auto s = computeTerrain (in);
    const auto inner = driftInnerArea (well);

    const raster::ScopedClip clip (g, well.toNearestInt());

    // Damping moves the left edge from 48% to 78% of the inner width while the alpha below grows,
    // so the zone gets narrower and stronger together.
    const auto zoneX = inner.getX() + inner.getWidth() * (0.48f + 0.3f * s.airDamping);
    g.setColour (sky.withAlpha (0.03f + 0.095f * s.airDamping + 0.025f * s.live));
    clipped::fillRoundedRectangle (g, { zoneX, inner.getY(), inner.getRight() - zoneX, inner.getHeight() }, 5.0f);

    drawTerrainLines (g, s, inner);
    drawHarmonicBars (g, s, inner);
    drawSparkField (g, in, inner,
                    { 18, s.tracking, 0.2f + 0.55f * s.motion, s.motion, colour.interpolatedWith (sky, 0.4f), 0.0288f, 0.7688f }, s.live);
    drawDriftFooter (g, well, colour, s.live, "SPECTRAL DRIFT TERRAIN", 0.44f, stills);
}
} // namespace halvane::editor::xpage
