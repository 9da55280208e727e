/*
 * Runs the processor's audio callback on a second thread while the main thread drives an open
 * editor and a set of bound widgets as fast as it can. The audio side adds up what each block did
 * and raises a flag after its last one; the widget loop turns until it sees that flag. The tallies
 * are plain data that belong to the audio thread until it is joined, and only then are they
 * judged.
 */
#include "editor/ParameterHelpers.h"
#include "editor/controls/MacroOrb.h"
#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/visuals/VisionCore.h"
#include "editor/support/EditorHarness.h"
#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"

#include <atomic>
#include <thread>

using namespace halvane::test::editor;
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;

namespace
{
// Plays notes block by block as a host's audio thread would, adding up what each block did that it must not.
void playBlocksCounting (HalvaneStrellAudioProcessor& p, int blockSize, halvane::test::RealtimeCounts& audio, std::atomic<bool>& done)
{
    // Storage is set up before any check exists, so it is not counted against the processor.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    for (int block = 0; block < 300; ++block)
    {
        midi.clear();
        if (block % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);
        // Ends the note begun five blocks earlier: block 8 starts 48 + 8 = 56, and block 13 ends
        // 48 + (13 - 5) = 56.
        if (block % 8 == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 48 + (block - 5) % 24), 10);

        // Taken before the check begins, so that this lock is not counted as one of the
        // processor's.
        const juce::ScopedLock lock (p.getCallbackLock()); // the wrapper's lock, not the processor's own
        halvane::test::ScopedRealtimeCheck check;
        p.processBlock (buffer, midi);
        const auto counts = check.counts();

        audio.allocations += counts.allocations;
        audio.deallocations += counts.deallocations;
        audio.mutexLocks += counts.mutexLocks;
        audio.fileOpens += counts.fileOpens;
    }

    done = true;
}

// The widgets that read modulation and telemetry, attached to parameters the way the pages attach them.
struct AttachedWidgets
{
    explicit AttachedWidgets (HalvaneStrellAudioProcessor& processor) : p (processor)
    {
        auto& tree = p.getParameterTree();
        core.setBounds (0, 0, 280, 320);
        orb.setBounds (0, 0, 320, 320);
        knob.setBounds (0, 0, 70, 90);
        pageKnob.setBounds (0, 0, 74, 90);

        orbAttachment = halvane::editor::makeAttachmentIfParameterExists<SliderAttachment> (tree, "halvane", orb.getSlider(), false);
        halvane::editor::addAttachmentIfParameterExists<SliderAttachment> (attachments, tree, "motion", knob.getSlider(), false);
        halvane::editor::addAttachmentIfParameterExists<SliderAttachment> (attachments, tree, "filter1Cutoff", pageKnob.getSlider());
    }

    ~AttachedWidgets()
    {
        // An attachment's destructor still reaches its slider, so the attachments must go while
        // the widgets live.
        attachments.clear();
        orbAttachment.reset();
    }

    // One frame flat out: tick, read modulation and telemetry, drag every widget, paint everything.
    void runFrame (juce::AudioProcessorEditor& editor, juce::Image& image, int frame)
    {
        fireTimer (core);
        orb.setModulationAmount (p.getModulationLedAmountForParameter ("halvane"));
        knob.setModulationAmount (p.getModulationLedAmountForParameter ("motion"));
        pageKnob.setModulationAmount (p.getModulationLedAmountForParameter ("filter1Cutoff"));
        const auto envelopes = p.getEnvelopeTelemetrySnapshot(); // the pages' copy under the callback lock
        juce::ignoreUnused (envelopes);

        // Each drag writes a parameter through its attachment while blocks are being processed.
        // The lengths vary with the frame: frame 25 pulls the knob 5 pixels up and the page knob
        // 25.
        MouseDriver (knob).drag ({ 35.0f, 50.0f }, { 35.0f, 50.0f - (float) (frame % 20) }, 3);
        MouseDriver (orb).drag ({ 60.0f, 160.0f }, { 160.0f + (float) (frame % 90), 40.0f }, 3);
        MouseDriver (pageKnob.getSlider()).drag ({ 30.0f, 30.0f }, { 30.0f, 30.0f - (float) (frame % 30) }, 3);

        // The widgets paint over one another at the image's origin; only the work of painting
        // matters, as nothing reads the picture.
        juce::Graphics g (image);
        core.paintEntireComponent (g, true);
        orb.paintEntireComponent (g, true);
        knob.paintEntireComponent (g, true);
        pageKnob.paintEntireComponent (g, true);
        editor.paintEntireComponent (g, true);
    }

    HalvaneStrellAudioProcessor& p;
    // The lambda keeps `this`, so the struct must stay at one address for as long as the visual
    // lives.
    halvane::editor::VisionCore core { p.getParameterTree(), [this] { return p.getGuiOutputActivity(); } };
    halvane::editor::MacroOrb orb { "HALVANE", juce::Colour (85, 190, 255) };
    halvane::editor::SmallMacroKnob knob { "MOTION", juce::Colour (70, 140, 255) };
    halvane::editor::PageKnob pageKnob { "CUTOFF", juce::Colour (108, 238, 210), halvane::editor::ValueStyle::filterCutoff };
    std::vector<std::unique_ptr<SliderAttachment>> attachments;
    std::unique_ptr<SliderAttachment> orbAttachment;
};
} // namespace

// The audio thread's rules hold while an editor is open and its widgets run flat out on the message
// thread: ticking, reading modulation and telemetry, painting, and writing parameters from drags.
TEST (RealtimeWithEditor, AudioThreadAllocatesNothingAndTakesNoLockWhileTheWidgetsRun)
{
    if (! halvane::test::realtimeCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in sanitizer builds";

    constexpr int blockSize = 256;
    auto processor = halvane::test::makePreparedProcessor (48000.0, blockSize);
    auto& p = *processor;

    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    auto widgets = std::make_unique<AttachedWidgets> (p);
    std::atomic<bool> done { false };
    halvane::test::RealtimeCounts audio;
    // The thread holds references to these locals. Nothing between here and the join may return
    // early, since destroying a joinable std::thread ends the program.
    std::thread audioThread ([&] { playBlocksCounting (p, blockSize, audio, done); });

    juce::Image image (juce::Image::ARGB, 400, 400, true);
    int frames = 0;

    while (! done)
        widgets->runFrame (*editor, image, frames++);

    audioThread.join();

    EXPECT_TRUE (audio.isClean()) << audio.describe();
    // Had the audio finished before the widgets got going, clean counts would say nothing about
    // the two running together.
    EXPECT_GT (frames, 3);

    widgets.reset();
    // The processor must forget its active editor before the unique_ptr deletes it at the end of
    // the scope.
    p.editorBeingDeleted (editor.get());
}
