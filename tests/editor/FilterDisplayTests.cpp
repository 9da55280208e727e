// The Filter page's two displays as plain functions and pictures: the response display's model curve,
// resonance bump per model, performance-mode rules, live overlay, envelope band and captions; the
// character display's gate, curves, particles and markers, and its standing still when gated off.

#include "editor/pages/FilterCharacterDisplay.h"
#include "editor/pages/FilterResponseDisplay.h"
#include "editor/support/EditorHarness.h"

#include <cmath>
#include <functional>

using namespace halvane::test::editor;
using halvane::editor::VoiceTelemetryFrame;
namespace response = halvane::editor::filterresponse;
namespace character = halvane::editor::filtercharacter;

namespace
{
const juce::Colour background (10, 12, 18);
// The same 542 x 91 as the images the two paint helpers render, so picture coordinates in the
// tests are display coordinates too.
const juce::Rectangle<int> displayArea { 0, 0, 542, 91 };

// The fixed values come back as numbers in the tests: cutoff 0.5 is 1200 Hz and the middle of the
// plot, resonance 0.4 gives the height of the handle, and depth 0.8 goes into the envelope
// marker's shift.
response::ParameterInputs inputs (int mode, int slope, int model, int performanceMode, bool enabled = true)
{
    response::ParameterInputs in;
    in.cutoff = 0.5f;
    in.resonance = 0.4f;
    in.mode = mode;
    in.slope = slope;
    in.model = model;
    in.performanceMode = performanceMode;
    in.enabled = enabled;
    in.envelopeSwitch = true;
    in.envelopeDepth = 0.8f;
    return in;
}

// Fills voices from slot 0 up in the order of the list, with one tuple per voice; the list must
// not hold more entries than the frame has slots. Slots beyond the list keep their default state.
VoiceTelemetryFrame voices (std::initializer_list<std::tuple<float, float, float, float, float>> ampVelocityCutoffResonanceEnv)
{
    VoiceTelemetryFrame frame;
    size_t k = 0;

    for (const auto& [amp, velocity, cutoff, resonance, env] : ampVelocityCutoffResonanceEnv)
    {
        auto& v = frame.voices[k++];
        v.active = true;
        v.note = 60;
        v.velocity = velocity;
        // The first level is the one that weighs a voice in computeLiveValues, the last the one
        // reported as envelopeLevel; the three between stay at 0.
        v.level = { amp, 0.0f, 0.0f, 0.0f, env };
        // The second filter gets twice the cutoff of the first, so that a reading taken from the
        // wrong filter shows up as a factor of 2.
        v.filterCutoff = { cutoff, cutoff * 2.0f };
        v.filterResonance = { resonance, resonance };
    }

    return frame;
}

juce::Image paintResponse (const response::DisplayModel& model)
{
    return renderWith (542, 91, background, 1.0f, [&model] (juce::Graphics& g) { response::draw (g, displayArea, model); });
}

juce::Image paintCharacter (const character::Inputs& in, float phase)
{
    return renderWith (542, 91, background, 1.0f, [&] (juce::Graphics& g) { character::draw (g, displayArea, in, phase); });
}

} // namespace

//==============================================================================
TEST (FilterResponseDisplay, EachModeHasItsShapeAndEachModelItsBump)
{
    // The axis is exponential, 80 Hz * 225^x: 80 * 15 = 1200 Hz in the middle and 80 * 225 = 18000
    // Hz at the right end.
    const auto fc = response::frequencyAt (0.5f);
    EXPECT_NEAR (fc, 1200.0f, 0.01f);
    EXPECT_FLOAT_EQ (response::frequencyAt (0.0f), 80.0f);
    EXPECT_NEAR (response::frequencyAt (1.0f), 18000.0f, 0.1f);

    response::CurveSettings s;
    s.cutoff = 0.5f;
    s.resonance = 0.0f;

    struct Case
    {
        int mode;
        int order;
        float hz;
        float expected;
    };
    // Low pass is 1 / sqrt (1 + (hz / fc)^(2 * order)): an octave up, order 2 gives 1 + 2^4 = 17
    // under the root and order 4 gives 1 + 2^8 = 257. High pass mirrors it with fc / hz. Band pass
    // is 1 at the cutoff and falls off to both sides, notch rises from 0.12 towards 1. Resonance
    // is 0 here, so no bump is added to these values.
    const Case cases[] = {
        { 0, 2, fc, 1.0f / std::sqrt (2.0f) },
        { 0, 2, fc * 2.0f, 1.0f / std::sqrt (17.0f) },
        { 0, 4, fc * 2.0f, 1.0f / std::sqrt (257.0f) },
        { -3, 2, fc * 2.0f, 1.0f / std::sqrt (17.0f) }, // below 0: low pass
        { 1, 2, fc, 1.0f },
        { 1, 2, fc * 2.0f, std::exp (-2.3f) },
        { 1, 4, fc * 0.5f, std::exp (-2.8f) },
        { 2, 2, fc * 0.5f, 1.0f / std::sqrt (17.0f) },
        { 2, 2, fc * 8.0f, 1.0f / std::sqrt (1.0f + std::pow (0.125f, 4.0f)) },
        { 3, 2, fc, 0.12f },
        { 3, 2, fc * 2.0f, 1.0f - 0.88f * std::exp (-3.3f) },
        { 7, 4, fc, 0.12f }, // above 3: notch
    };

    for (const auto& c : cases)
    {
        s.mode = c.mode;
        s.order = c.order;
        EXPECT_NEAR (response::magnitude (s, c.hz), c.expected, 1.0e-5f) << c.mode << " " << c.order << " " << c.hz;
    }

    // Full resonance adds 0.34 (Silk), 0.42 (Ladder), 0.5 (Ripple) at the cutoff, less an octave away.
    s.mode = 0;
    s.order = 2;
    const float bumps[] = { 0.34f, 0.42f, 0.5f };

    for (int model = 0; model < 3; ++model)
    {
        s.model = model;
        s.resonance = 1.0f;
        const auto withBump = response::magnitude (s, fc);
        const auto octaveUp = response::magnitude (s, 2.0f * fc);
        // Only the resonance changes between the two readings, so their difference is the bump
        // alone. An octave away exp (-6), about 0.0025 of it, is left: 0.34 becomes 0.00084, still
        // far above the tolerance of 0.00001.
        s.resonance = 0.0f;
        EXPECT_NEAR (withBump - response::magnitude (s, fc), bumps[model], 1.0e-5f) << model;
        EXPECT_NEAR (octaveUp - response::magnitude (s, 2.0f * fc), bumps[model] * std::exp (-6.0f), 1.0e-5f) << model;
    }

    // Drawn heights: magnitude 1.35 is the top; more stays flat along it, less than 0 on the bottom.
    EXPECT_FLOAT_EQ (response::heightOf (1.35f, 55.0f), 55.0f);
    EXPECT_FLOAT_EQ (response::heightOf (2.0f, 55.0f), 55.0f);
    EXPECT_FLOAT_EQ (response::heightOf (-0.2f, 55.0f), 0.0f);
    EXPECT_FLOAT_EQ (response::heightOf (0.675f, 55.0f), 27.5f);

    // The curve has to reach both plot edges without a gap or an overshoot: from 14 to 14 + 514 =
    // 528.
    const auto curve = response::createCurve (s, { 14.0f, 18.0f, 514.0f, 55.0f });
    EXPECT_NEAR (curve.getBounds().getX(), 14.0f, 1.0e-4f);
    EXPECT_NEAR (curve.getBounds().getRight(), 528.0f, 1.0e-4f);
}

TEST (FilterResponseDisplay, PerformanceModesShapeWhatIsShown)
{
    struct Case
    {
        int filter, performanceMode;
        bool active, envelopeBand;
        const char* caption;
    };

    // The inputs ask for Ladder, high pass and 24 dB throughout, so a caption that says otherwise
    // shows what the mode overrides. Modes 0 and 1 override nothing. Mode 2 forces 12 dB and makes
    // the second filter inactive. Mode 3 does the same, turns the first filter's model into Silk
    // and hides the band.
    const Case cases[] = {
        { 0, 0, true, true, "LADDER  /  HP  /  24 dB" }, { 1, 1, true, true, "LADDER  /  HP  /  24 dB" },
        { 0, 2, true, true, "LADDER  /  HP  /  12 dB" }, { 1, 2, false, false, "LADDER  /  HP  /  12 dB" },
        { 0, 3, true, false, "SILK  /  HP  /  12 dB" },  { 1, 3, false, false, "LADDER  /  HP  /  12 dB" },
    };

    for (const auto& c : cases)
    {
        const auto model = response::resolve (inputs (2, 1, 1, c.performanceMode), {}, c.filter);
        EXPECT_EQ (model.active, c.active) << c.filter << " " << c.performanceMode;
        EXPECT_EQ (model.envelopeBandShown, c.envelopeBand) << c.filter << " " << c.performanceMode;
        EXPECT_EQ (model.getCaption(), c.caption) << c.filter << " " << c.performanceMode;
        // order is the exponent the magnitude formula takes: 4 for the 24 dB slope asked for, 2
        // where the mode forces 12 dB.
        EXPECT_EQ (model.curve.order, c.performanceMode >= 2 ? 2 : 4);
    }

    EXPECT_EQ (response::resolve (inputs (3, 0, 2, 1), {}, 0).getCaption(), "RIPPLE  /  NOTCH  /  12 dB");
    // Modes off either end of the list are pinned to its nearest entry, as magnitude does with -3
    // and 7: 9 reads as notch and -1 as low pass.
    EXPECT_EQ (response::resolve (inputs (9, 0, 0, 1), {}, 0).getCaption(), "SILK  /  NOTCH  /  12 dB");
    EXPECT_EQ (response::resolve (inputs (-1, 0, 0, 1), {}, 0).getCaption(), "SILK  /  LP  /  12 dB");
    EXPECT_EQ (response::resolve (inputs (1, 0, 0, 1), {}, 0).getCaption(), "SILK  /  BP  /  12 dB");

    // A switched-off filter is dimmed and never live, but keeps its envelope band.
    const auto off = response::resolve (inputs (0, 0, 0, 1, false), { 5.0f, 2000.0f, 0.5f, 0.6f }, 0);
    EXPECT_FALSE (off.active);
    EXPECT_FALSE (off.live);
    EXPECT_TRUE (off.envelopeBandShown);
}

TEST (FilterResponseDisplay, LiveValuesAreWeightedByLevelAndVelocity)
{
    // Weights 0.5 * (0.35 + 0.65) = 0.5 and 1 * (0.35 + 0.65 * 0) = 0.35; a silent voice still weighs 0.01.
    const auto frame =
        voices ({ { 0.5f, 1.0f, 1000.0f, 0.5f, 0.2f }, { 1.0f, 0.0f, 2000.0f, 1.5f, 0.7f }, { 0.0f, 0.0f, 4000.0f, 2.0f, 0.1f } });
    const auto live = response::computeLiveValues (frame, 0);

    // The sum is 0.86, so the mean cutoff is (500 + 700 + 40) / 0.86, about 1441.9 Hz, and the
    // mean resonance (0.25 + 0.525 + 0.02) / 0.86, about 0.924. The loudest voice does not win by
    // itself: velocity 0 cuts its weight to 0.35.
    const auto sum = 0.5f + 0.35f + 0.01f;
    EXPECT_NEAR (live.weightSum, sum, 1.0e-6f);
    EXPECT_NEAR (live.meanCutoffHz, (0.5f * 1000.0f + 0.35f * 2000.0f + 0.01f * 4000.0f) / sum, 1.0e-3f);
    EXPECT_NEAR (live.meanResonance, (0.5f * 0.5f + 0.35f * 1.5f + 0.01f * 2.0f) / sum, 1.0e-5f);
    // The envelope level is the highest of the voices, not a weighted mean, which would be about
    // 0.40 here.
    EXPECT_FLOAT_EQ (live.envelopeLevel, 0.7f);
    EXPECT_NEAR (response::computeLiveValues (frame, 1).meanCutoffHz, 2.0f * live.meanCutoffHz, 1.0e-2f);

    const auto model = response::resolve (inputs (0, 0, 0, 1), live, 0);
    ASSERT_TRUE (model.live);
    // The inverse of frequencyAt: about 1441.9 Hz sits at log (18.02) / log (225), or 0.534 along
    // the axis. Resonance goes from its range of 0.01 to 2.35 back to 0 to 1, which makes 0.924
    // about 0.391.
    EXPECT_NEAR (model.liveCutoff, std::log (live.meanCutoffHz / 80.0f) / std::log (225.0f), 1.0e-5f);
    EXPECT_NEAR (model.liveResonance, (live.meanResonance - 0.01f) / 2.34f, 1.0e-5f);

    // Out-of-axis cutoffs are pinned to its ends.
    EXPECT_FLOAT_EQ (
        response::resolve (inputs (0, 0, 0, 1), response::computeLiveValues (voices ({ { 1.0f, 1.0f, 30000.0f, 3.0f, 0.0f } }), 0), 0)
            .liveCutoff,
        1.0f);
    // The other end of the axis: 20 Hz lies below its first frequency of 80 Hz, and the logarithm
    // would be negative without the pin.
    EXPECT_FLOAT_EQ (
        response::resolve (inputs (0, 0, 0, 1), response::computeLiveValues (voices ({ { 1.0f, 1.0f, 20.0f, 0.01f, 0.0f } }), 0), 0)
            .liveCutoff,
        0.0f);

    // No voice: not live, the envelope marker at the parameter cutoff.
    const auto idle = response::resolve (inputs (0, 0, 0, 1), response::computeLiveValues (VoiceTelemetryFrame {}, 0), 0);
    EXPECT_FALSE (idle.live);
    const juce::Rectangle<float> plot { 14.0f, 18.0f, 514.0f, 55.0f };
    EXPECT_FLOAT_EQ (response::envelopeMarkerX (idle, plot), 14.0f + 0.5f * 514.0f);

    // An envelope without a live curve moves the marker by level * depth * 1.1 octaves.
    auto moved = idle;
    moved.envelopeLevel = 0.5f;
    // 0.5 * 0.8 * 1.1 = 0.44 octaves out of the axis's log2 (225), about 7.81, is 0.056 of the
    // width. The marker moves from 271 to about 299.9.
    EXPECT_NEAR (response::envelopeMarkerX (moved, plot), 14.0f + 514.0f * (0.5f + 0.5f * 0.8f * 1.1f / std::log2 (225.0f)), 1.0e-3f);

    EXPECT_EQ (response::envelopeLabel (0.0f), "ENV");
    // Small depths count as none: 0.02 still gets the plain label, while 0.05 already gets a sign.
    EXPECT_EQ (response::envelopeLabel (0.02f), "ENV");
    EXPECT_EQ (response::envelopeLabel (0.05f), "ENV +");
    EXPECT_EQ (response::envelopeLabel (-0.85f), "ENV -");
}

// TreeHost's tree has none of the filter parameters, so each reading falls back. Cutoff and
// resonance have a fallback per filter; performanceMode falls back to 1, not 0, so no override of
// the saver modes applies.
TEST (FilterResponseDisplay, MissingParametersTakeTheirFallbacks)
{
    TreeHost host;
    const auto first = response::readParameters (host.tree, 0);
    const auto second = response::readParameters (host.tree, 1);

    EXPECT_FLOAT_EQ (first.cutoff, 0.58f);
    EXPECT_FLOAT_EQ (second.cutoff, 0.5f);
    EXPECT_FLOAT_EQ (first.resonance, 0.06f);
    EXPECT_FLOAT_EQ (second.resonance, 0.03f);
    EXPECT_EQ (first.mode, 0);
    EXPECT_EQ (first.slope, 0);
    EXPECT_EQ (first.model, 0);
    EXPECT_EQ (first.performanceMode, 1);
    EXPECT_FALSE (first.enabled);
    EXPECT_TRUE (first.envelopeSwitch); // a missing envelope switch counts as on
    EXPECT_FLOAT_EQ (first.envelopeDepth, 0.0f);
}

TEST (FilterResponseDisplay, ReadsTheProcessorsParameters)
{
    LiveProcessor live;
    // Parameters are set by their normalised value, so the index goes through the parameter's own
    // range first; a change in the number of choices then needs no change here.
    const auto choice = [&live] (const char* id, int index)
    { live.setParameter (id, live.tree().getParameter (id)->convertTo0to1 ((float) index)); };
    choice ("filter2Mode", 3);
    choice ("filter2Slope", 1);
    choice ("filter2Model", 2);
    choice ("performanceMode", 0);
    live.setParameter ("filter2Cutoff", 0.25f);
    live.setParameter ("filter2EnvAmount", 0.0f);
    live.setParameter ("filter2Enabled", 1.0f);

    const auto in = response::readParameters (live.tree(), 1);
    EXPECT_FLOAT_EQ (in.cutoff, 0.25f);
    EXPECT_EQ (in.mode, 3);
    EXPECT_EQ (in.slope, 1);
    EXPECT_EQ (in.model, 2);
    EXPECT_EQ (in.performanceMode, 0);
    EXPECT_TRUE (in.enabled);
    // The depth runs linearly from -0.85 at 0 to 1.65 at 1, a span of 2.5. It crosses zero at 0.85
    // / 2.5 = 0.34, the value checked last, so a normalised 0.5 is not a neutral envelope amount.
    EXPECT_FLOAT_EQ (in.envelopeDepth, -0.85f);

    live.setParameter ("filter2EnvAmount", 1.0f);
    EXPECT_FLOAT_EQ (response::readParameters (live.tree(), 1).envelopeDepth, 1.65f);
    live.setParameter ("filter2EnvAmount", 0.34f);
    EXPECT_NEAR (response::readParameters (live.tree(), 1).envelopeDepth, 0.0f, 1.0e-5f);
}

TEST (FilterResponseDisplay, PicturesOfTheCurveTheOverlayAndTheBand)
{
    const juce::Colour liveColour (106, 238, 226);
    // The plot is inset by 14 at the sides and by 18 above and below: 542 - 28 = 514 and 91 - 36 =
    // 55.
    const auto plotArea = response::plotBounds (displayArea).toNearestInt();
    EXPECT_EQ (plotArea, juce::Rectangle<int> (14, 18, 514, 55));

    // Active, live, with the envelope band: a bright filter-coloured curve, the teal live curve and text.
    auto liveModel =
        response::resolve (inputs (0, 1, 1, 1), response::computeLiveValues (voices ({ { 0.8f, 1.0f, 600.0f, 0.6f, 0.5f } }), 0), 0);
    ASSERT_TRUE (liveModel.live);
    const auto shown = paintResponse (liveModel);
    savePicture (shown, "filter-response-live");
    EXPECT_GT (countNear (shown, plotArea, liveColour, 40), 200);
    EXPECT_GT (countBrightPixels (shown, { 150, 3, 242, 14 }, 0.45f), 20); // caption
    EXPECT_GT (countBrightPixels (shown, plotArea, 0.7f), 300);

    // Not live: no teal curve; the handle still marks the parameter cutoff and resonance.
    auto idleModel = liveModel;
    // The models below are copies with single fields changed, so a difference between two pictures
    // can be laid to those fields alone.
    idleModel.live = false;
    const auto idle = paintResponse (idleModel);
    // The bottom 18 rows are left out because the envelope band there is drawn in nearly the same
    // teal; rows 18 to 54 remain, and the band's area starts at 56.
    EXPECT_LT (countNear (idle, plotArea.withTrimmedBottom (18), liveColour, 40), 10);
    // The plot's bottom is at 73 and resonance counts upwards from it: 73 - 55 * 0.4 = 51, and 14
    // + 514 * 0.5 = 271 across.
    const auto handle = juce::Point<int> (juce::roundToInt (14.0f + 514.0f * 0.5f), juce::roundToInt (73.0f - 55.0f * 0.4f));
    EXPECT_GT (idle.getPixelAt (handle.x, handle.y).getBrightness(), 0.75f);

    // Dimmed when switched off.
    auto offModel = idleModel;
    offModel.active = false;
    const auto off = paintResponse (offModel);
    EXPECT_LT (countBrightPixels (off, plotArea, 0.7f), countBrightPixels (idle, plotArea, 0.7f) / 4);

    // Ultra Saver: "ENV OFF" in the corner instead of the band.
    const auto ultra = paintResponse (response::resolve (inputs (0, 1, 1, 3), {}, 0));
    savePicture (ultra, "filter-response-ultra-saver");
    const juce::Rectangle<int> band { 16, 56, 510, 17 };
    // Compared with the idle picture instead of with zero, as the curve's own colours may come
    // near the teal within so wide a tolerance.
    EXPECT_LT (countNear (ultra, band, juce::Colour (105, 238, 226), 60), countNear (idle, band, juce::Colour (105, 238, 226), 60) / 4);
    EXPECT_GT (countBrightPixels (ultra, { 470, 60, 56, 12 }, 0.2f), 5);

    // A negative depth turns the band rose.
    auto negative = idleModel;
    negative.envelopeDepth = -0.6f;
    negative.envelopeLevel = 0.8f;
    // Counts the pixels whose red leads green by more than 50. In the teal band green leads, so
    // the idle picture gives exactly 0 and any count comes from the changed depth.
    const auto roseish = [&band] (const juce::Image& image)
    {
        const PixelReader pixels (image);
        int n = 0;

        for (int y = band.getY(); y < band.getBottom(); ++y)
            for (int x = band.getX(); x < band.getRight(); ++x)
                n += pixels (x, y).getRed() > pixels (x, y).getGreen() + 50 ? 1 : 0;

        return n;
    };

    EXPECT_GT (roseish (paintResponse (negative)), 100);
    EXPECT_EQ (roseish (idle), 0);

    // Nothing at all in an empty area.
    const auto nothing = renderWith (20, 20, background, 1.0f, [&] (juce::Graphics& g) { response::draw (g, {}, liveModel); });
    EXPECT_TRUE (colourNear (averageColour (nothing, { 0, 0, 20, 20 }), background, 0));
}

//==============================================================================
TEST (FilterCharacterDisplay, TheGateFollowsTheSwitchesAndThePerformanceMode)
{
    struct Case
    {
        float mode;
        bool filter1, filter2, envelope;
        float scale; // 0: not animated
    };

    // The scale depends on the mode alone: 1 in modes 0 and 1, 0.42 in 2 and 0.12 in 3. The
    // switches decide whether it applies. The second filter does not count from mode 2 on, and the
    // envelope does not count in mode 3, so that row with both of them on still gives 0.
    const Case cases[] = {
        { 0.0f, true, false, false, 1.0f }, { 2.0f, true, false, false, 0.42f }, { 3.0f, true, false, false, 0.12f },
        { 1.0f, false, true, false, 1.0f }, { 2.0f, false, true, false, 0.0f },  { 2.0f, false, false, true, 0.42f },
        { 0.0f, false, false, true, 1.0f }, { 3.0f, false, true, true, 0.0f },   { 1.0f, false, false, false, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh processor per case, so no switch or mode carries over from the row before.
        LiveProcessor live;
        live.setParameter ("performanceMode", live.tree().getParameter ("performanceMode")->convertTo0to1 (c.mode));
        live.setParameter ("filter1Enabled", c.filter1 ? 1.0f : 0.0f);
        live.setParameter ("filter2Enabled", c.filter2 ? 1.0f : 0.0f);
        live.setParameter ("filterEnvEnabled", c.envelope ? 1.0f : 0.0f);
        live.setParameter ("filterMotion", 0.5f);

        const auto scale = character::motionScale (live.tree());
        // A closed gate is an empty optional, not a scale of 0; value_or then turns it into the 0
        // that the table uses.
        EXPECT_EQ (scale.has_value(), c.scale > 0.0f) << c.mode << c.filter1 << c.filter2 << c.envelope;
        EXPECT_FLOAT_EQ (scale.value_or (0.0f), c.scale);

        const auto in = character::readInputs (live.tree(), 0.7f);
        // The scale goes into motion, 0.5 * 0.42 = 0.21 in mode 2, but not into activity, which is
        // passed through whole or set to 0.
        EXPECT_NEAR (in.motion, 0.5f * c.scale, 1.0e-6f);
        EXPECT_FLOAT_EQ (in.activity, c.scale > 0.0f ? 0.7f : 0.0f);
    }

    // Missing parameters: the neutral picture, not animated.
    TreeHost host;
    const auto neutral = character::readInputs (host.tree, 1.0f);
    EXPECT_EQ (neutral.formant, 0.0f);
    EXPECT_EQ (neutral.air, 0.5f);
    EXPECT_EQ (neutral.low, 0.5f);
    EXPECT_EQ (neutral.harmonic, 0.5f);
    EXPECT_EQ (neutral.stereo, 0.5f);
    EXPECT_EQ (neutral.motion, 0.0f);
    EXPECT_EQ (neutral.activity, 0.0f);
}

TEST (FilterCharacterDisplay, CurvesParticlesAndMarkersFollowTheControls)
{
    // Insets of 13 at the sides and 11 above and below, not the 14 and 18 of the response display:
    // 542 - 26 = 516 and 91 - 22 = 69.
    const auto plot = character::plotBounds ({ 608, 459, 542, 91 });
    EXPECT_EQ (plot, juce::Rectangle<float> (621.0f, 470.0f, 516.0f, 69.0f));

    character::Inputs in;
    in.formant = 0.0f;

    // Curve 0 runs near the top, curve 5 near the bottom.
    EXPECT_LT (character::layerY (0, 0.5f, in, 0.0f, plot), character::layerY (5, 0.5f, in, 0.0f, plot));

    // The formant marker: the middle at F = 0, 36 % of the width either side at the ends.
    EXPECT_FLOAT_EQ (character::formantMarkerX (in, plot), 621.0f + 258.0f);
    in.formant = 1.0f;
    EXPECT_FLOAT_EQ (character::formantMarkerX (in, plot), 621.0f + 258.0f + 0.36f * 516.0f);
    in.formant = -1.0f;
    EXPECT_FLOAT_EQ (character::formantMarkerX (in, plot), 621.0f + 258.0f - 0.36f * 516.0f);

    // Particle 0 sits at 0.1 + 0.09 F (plus its stereo wobble) on the top row.
    for (const auto f : { -0.5f, 0.0f, 0.6f })
    {
        character::Inputs p;
        p.formant = f;
        // Stereo at 0 takes the wobble out, so the position can be checked exactly although the
        // phase is 0.3.
        p.stereo = 0.0f;
        p.low = 0.0f;
        const auto position = character::particlePosition (0, p, 0.3f);
        EXPECT_NEAR (position.x, 0.1f + 0.09f * f, 1.0e-6f);
        EXPECT_NEAR (position.y, 0.08f, 1.0e-6f);
    }

    // Particles stay inside the plot whatever the controls.
    character::Inputs extreme { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

    // Positions are fractions of the plot, held to 0.02 to 0.98 across and 0.06 to 0.94 down,
    // which leaves room at the edges for the particle's own size. Diameters grow with the
    // controls, so each is compared with the one for default inputs.
    for (int i = 0; i < 46; ++i)
    {
        const auto p = character::particlePosition (i, extreme, 0.77f);
        EXPECT_GE (p.x, 0.02f);
        EXPECT_LE (p.x, 0.98f);
        EXPECT_GE (p.y, 0.06f);
        EXPECT_LE (p.y, 0.94f);
        EXPECT_GT (character::particleDiameter (i, extreme), character::particleDiameter (i, {}));
    }

    // Layer colours blend the palette as listed.
    EXPECT_EQ (character::layerColour (0), juce::Colour (92, 140, 255));
    // The last layer lies 1.8 * 0.34 = 0.612 of the way from the first of these colours to the
    // second.
    EXPECT_EQ (character::layerColour (5),
               juce::Colour (202, 124, 246).interpolatedWith (juce::Colour (246, 108, 146), 1.8f * (1.0f - 0.66f)));
}

TEST (FilterCharacterDisplay, StandsStillWhenGatedOffAndMovesWithThePhase)
{
    LiveProcessor live;
    live.setParameter ("filter1Enabled", 0.0f);
    live.setParameter ("filter2Enabled", 0.0f);
    live.setParameter ("filterEnvEnabled", 0.0f);
    // Motion is at its maximum, so the standstill below comes from the closed gate and not from
    // the knob.
    live.setParameter ("filterMotion", 1.0f);

    // Gated off, the output level has no say: two frames with different activity are the same.
    const auto quiet = character::readInputs (live.tree(), 0.0f);
    const auto loud = character::readInputs (live.tree(), 0.9f);
    const auto still = paintCharacter (quiet, 0.25f);
    EXPECT_TRUE (imagesIdentical (still, paintCharacter (loud, 0.25f)));
    savePicture (still, "filter-character-still");

    // Animated: a new phase moves the curves; the output level brightens them.
    live.setParameter ("filter1Enabled", 1.0f);
    // Read again after the switch: inputs are a snapshot, and quiet and loud still hold the
    // gated-off values.
    const auto animated = character::readInputs (live.tree(), 0.9f);
    const auto a = paintCharacter (animated, 0.25f);
    const auto b = paintCharacter (animated, 0.55f);
    savePicture (a, "filter-character-animated");
    EXPECT_GT (countDifferentPixels (a, b, displayArea), 200);
    EXPECT_GT (countBrightPixels (a, displayArea, 0.6f), countBrightPixels (still, displayArea, 0.6f));

    // The labels are drawn at the bottom corners.
    EXPECT_GT (countBrightPixels (a, { 10, 74, 60, 12 }, 0.35f), 10);
    EXPECT_GT (countBrightPixels (a, { 460, 74, 72, 12 }, 0.35f), 10);

    // The air shade: above 0.04 the right side of the plot turns teal.
    auto dry = animated;
    dry.air = 0.04f;
    auto airy = animated;
    airy.air = 1.0f;
    const juce::Rectangle<int> right { 470, 15, 50, 50 };
    EXPECT_GT (averageColour (paintCharacter (airy, 0.25f), right).getGreen(),
               averageColour (paintCharacter (dry, 0.25f), right).getGreen());
}

TEST (FilterDisplays, OnAPageTheirCurvesStayWithinAFewLevelsOfJuces)
{
    // On a page (pictures given) the character display's layers and particles and the response display's
    // curves are stroked by the column raster, straight into the pixels or into the kept pictures; they
    // may differ from JUCE's along their edges by a few levels, never by more than 24.
    using Paint = std::function<void (juce::Graphics&, juce::Rectangle<int>, bool onPage)>;

    const auto characterOf = [] (character::Inputs in, float phase) -> Paint
    {
        // Captured by copy, since the returned function outlives this call's arguments. The
        // pictures start empty on each call, so nothing kept from one scale or display can reach
        // the next; a null pointer selects JUCE's own stroking.
        return [=] (juce::Graphics& g, juce::Rectangle<int> area, bool onPage)
        {
            character::Pictures pictures;
            character::drawBackground (g, area);
            character::drawForeground (g, area, in, phase, onPage ? &pictures : nullptr);
        };
    };

    const auto responseOf = [] (response::DisplayModel model) -> Paint
    {
        return [=] (juce::Graphics& g, juce::Rectangle<int> area, bool onPage)
        {
            response::Pictures pictures;
            response::drawBackground (g, area, model.filterIndex, model.active);
            response::drawForeground (g, area, model, onPage ? &pictures : nullptr);
        };
    };

    const auto sounding = response::computeLiveValues (voices ({ { 0.8f, 0.9f, 2400.0f, 0.6f, 0.7f } }), 0);
    const struct
    {
        const char* what;
        Paint paint;
    } displays[] = {
        { "character at rest", characterOf ({}, 0.0f) },
        { "character, every control up", characterOf ({ 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }, 0.37f) },
        { "character, every control down", characterOf ({ -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f }, 0.81f) },
        { "response, live, ladder low pass", responseOf (response::resolve (inputs (0, 1, 1, 0), sounding, 0)) },
        { "response, at rest, ripple band pass", responseOf (response::resolve (inputs (1, 0, 2, 1), {}, 0)) },
    };

    // Inside a larger image, as on a page: the straight drawing needs all of its area's pixels.
    const juce::Rectangle<int> area { 10, 10, 542, 91 };

    for (const auto scale : { 1.0f, 2.0f, 1.5f })
    {
        // Rounded outwards, so partly covered edge pixels are compared too: at 1.5x the area ends
        // at 151.5 down and the last row taken in is 151.
        const auto all = (area.toFloat() * scale).getSmallestIntegerContainer();

        for (const auto& d : displays)
        {
            SCOPED_TRACE (juce::String (d.what) + " at " + juce::String (scale) + "x");
            const auto juces = renderWith (562, 111, background, scale, [&] (juce::Graphics& g) { d.paint (g, area, false); });
            const auto onPage = renderWith (562, 111, background, scale, [&] (juce::Graphics& g) { d.paint (g, area, true); });

            // Guards the two checks below: if both pictures went down the same path they would be
            // equal and the limits would hold without testing anything.
            EXPECT_GT (countDifferentPixels (juces, onPage, all, 2), 0) << "the raster was not used";

            // The page's measure allows 1 % of the pixels off by more than 24 levels; here none is, and
            // edges off by more than 8 are rare (a tenth of that at most where every control is up).
            EXPECT_EQ (countDifferentPixels (juces, onPage, all), 0);
            // At most one pixel in 200: at 1x the area has 542 * 91 = 49322 pixels, so up to 246
            // may be off by more than 8 levels.
            EXPECT_LE (countDifferentPixels (juces, onPage, all, 8) * 200, all.getWidth() * all.getHeight());

            if (scale == 2.0f)
                savePicture (onPage, "filter-display-on-page-2x-" + juce::String (d.what).retainCharacters ("abcdefghijklmnopqrstuvwxyz"));
        }
    }
}
