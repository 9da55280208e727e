// Rows of the still-picture table for the Env, Motion Env and Filter pages: module panels, envelope
// graphs (panel, envelope, handles, live markers, title), the filter response displays and the spectral
// character display.

#include "editor/support/StillPictures.h"

using namespace halvane::test::editor;
using Editor = HalvaneStrellAudioProcessorEditor;

namespace
{
// The pages' timers work only while the page is on screen: a window under the X display lets the ticks
// of the table's settling feed the live markers and read-outs. Without a display the pages are drawn at
// rest, still a valid comparison. The editor leaves the desktop when it is deleted.
void showOnScreen (OpenEditor& open)
{
    if (! displayAvailable())
        return;

    open.editor().addToDesktop (juce::ComponentPeer::windowIsTemporary);
    open.editor().setVisible (true);
}

// Text the pages paint themselves, in main-area units: module headers, graph titles and handle letters.
std::vector<juce::Rectangle<int>> envelopePageTexts()
{
    std::vector<juce::Rectangle<int>> areas;

    for (const auto origin : { juce::Point<int> (18, 18), { 596, 18 }, { 18, 366 }, { 596, 366 } })
    {
        areas.push_back ({ origin.x + 12, origin.y, 542, 25 });           // title and subtitle
        areas.push_back ({ origin.x + 18, origin.y + 41 + 93, 530, 15 }); // handle letters
        areas.push_back ({ origin.x + 30, origin.y + 41 + 99, 506, 20 }); // graph title
    }

    return areas;
}

std::vector<juce::Rectangle<int>> filterPageTexts()
{
    return {
        // Module headers.
        { 30, 18, 542, 26 },
        { 608, 18, 542, 26 },
        { 30, 366, 542, 26 },
        { 608, 366, 542, 26 },
        // Captions above the combo boxes.
        { 30, 64, 542, 13 },
        { 608, 64, 542, 13 },
        { 774, 412, 210, 13 },
        // Response captions, "LIVE" and the envelope labels.
        { 40, 118, 522, 14 },
        { 618, 118, 522, 14 },
        { 500, 133, 60, 12 },
        { 1078, 133, 60, 12 },
        { 500, 166, 60, 18 },
        { 1078, 166, 60, 18 },
        // Character labels.
        { 618, 530, 522, 16 },
        // Envelope graph: handle letters and title.
        { 38, 413 + 82, 526, 15 },
        { 50, 413 + 88, 502, 20 },
    };
}

void turnEnvelopePage (OpenEditor& open)
{
    // The amplitude curve reshapes all four graphs; the gesture attack moves one handle.
    setAll (open, { { "envAmpCurve", 0.8f }, { "envGestureAttack", 0.6f }, { "sustain", 0.3f } });
    fireRunningTimers (open.editor());
}

void prepareMotionEnvelopes (OpenEditor& open)
{
    setAll (open, { { "modEnv1Enabled", 1.0f }, { "modEnv2Enabled", 1.0f }, { "modEnv3Enabled", 0.0f }, { "performanceMode", 0.0f } });
    showOnScreen (open);
}

void turnMotionEnvelopePage (OpenEditor& open)
{
    // Dims envelopes 2 to 4 (CPU Saver), reshapes envelope 1's graph.
    setAll (open, { { "performanceMode", 2.0f / 3.0f }, { "modEnv1Curve", 0.1f }, { "modEnv1Decay", 0.8f } });
    fireRunningTimers (open.editor());
}

void prepareFilters (OpenEditor& open)
{
    setAll (open, { { "filter1Enabled", 1.0f },
                    { "filter2Enabled", 1.0f },
                    { "filterMotion", 1.0f },
                    { "filterAirDamping", 0.8f },
                    { "performanceMode", 0.0f } });
    showOnScreen (open);
}

void turnFilterPage (OpenEditor& open)
{
    // Filter 2 off (its frame and curve dim), filter 1 to a 24 dB band pass further up, the formant
    // and the envelope curve moved.
    setAll (open, { { "filter2Enabled", 0.0f },
                    { "filter1Mode", 1.0f / 3.0f },
                    { "filter1Slope", 1.0f },
                    { "filter1Cutoff", 0.7f },
                    { "filterFormantShift", 0.9f },
                    { "filterEnvCurve", 0.2f } });
    fireRunningTimers (open.editor());
}

const int added = addStillPageRows ({
    { "Env", Editor::pageEnv, showOnScreen, envelopePageTexts(), turnEnvelopePage },
    { "Motion Env", Editor::pageMotionEnv, prepareMotionEnvelopes, envelopePageTexts(), turnMotionEnvelopePage },
    { "Filter", Editor::pageFilter, prepareFilters, filterPageTexts(), turnFilterPage },
});
} // namespace
