#include "host/HostHarness.h"

#include <cmath>

using namespace halvane::host;

using HostStereoImage = HostTest;

// The voices are mono; the effects chain is what makes a held chord stereo.
TEST_F (HostStereoImage, AHeldChordAtDefaultSettingsGivesDifferentLeftAndRight)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int length = (int) (rate * 3.0);

    auto instance = createInstance (rate, blockSize);
    ASSERT_NE (instance, nullptr);

    std::vector<ScheduledEvent> events;
    for (const auto note : { 48, 55, 60, 64, 67 })
        events.push_back ({ 0, juce::MidiMessage::noteOn (1, note, (juce::uint8) 100) });

    const auto audio = render (*instance, length, blockSize, events);
    ASSERT_TRUE (allFinite (audio));

    // The last second, well into the sustain and the reverb's build-up.
    const auto start = length - (int) rate;
    double sideEnergy = 0.0, midEnergy = 0.0;

    for (int i = start; i < length; ++i)
    {
        const auto l = (double) audio.getSample (0, i);
        const auto r = (double) audio.getSample (1, i);
        sideEnergy += (l - r) * (l - r);
        midEnergy += (l + r) * (l + r);
    }

    EXPECT_GT (peakLevel (audio, start, (int) rate), 0.001f);
    EXPECT_GT (std::sqrt (sideEnergy / midEnergy), 0.01) << "left and right should differ audibly";
}
