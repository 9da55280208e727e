// Paint time of the editor's shared widgets and the central visual, at 1x and 2x scale, into a software
// image as the Linux and Windows (GDI) builds render. Each iteration paints the whole component once.

#include "editor/controls/MacroOrb.h"
#include "editor/controls/PageKnob.h"
#include "editor/controls/SmallMacroKnob.h"
#include "editor/visuals/VisionPainter.h"

#include <benchmark/benchmark.h>

namespace
{
const juce::Colour backdrop (12, 15, 22);

void paintRepeatedly (benchmark::State& state, juce::Component& component)
{
    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel ((juce::String (component.getWidth()) + "x" + juce::String (component.getHeight()) + " at "
                     + juce::String ((int) scale) + "x").toStdString());
}

void pageKnob (benchmark::State& state)
{
    halvane::editor::PageKnob knob ("CUTOFF", juce::Colour (108, 238, 210), halvane::editor::ValueStyle::filterCutoff);
    knob.setBounds (0, 0, 74, 90);
    knob.setCompactLayout (true);
    knob.getSlider().setValue (0.62, juce::sendNotificationSync);
    knob.setModulationAmount (0.2f);
    paintRepeatedly (state, knob);
}

void pageKnobWithDots (benchmark::State& state)
{
    halvane::editor::PageKnob knob ("TARGET", juce::Colour (255, 185, 94), halvane::editor::ValueStyle::macroTarget);
    knob.setBounds (0, 0, 74, 90);
    knob.setCompactLayout (true);
    knob.getSlider().setValue (4.0 / 7.0, juce::sendNotificationSync);
    paintRepeatedly (state, knob);
}

void macroOrb (benchmark::State& state)
{
    halvane::editor::MacroOrb orb ("HALVANE", juce::Colour (85, 190, 255));
    orb.setBounds (0, 0, 320, 320);
    orb.getSlider().setValue (0.64, juce::sendNotificationSync);
    orb.setModulationAmount (0.12f);
    paintRepeatedly (state, orb);
}

void smallMacroKnob (benchmark::State& state)
{
    halvane::editor::SmallMacroKnob knob ("MOTION", juce::Colour (70, 140, 255));
    knob.setBounds (0, 0, 70, 90);
    knob.getSlider().setValue (1.0, juce::sendNotificationSync);   // all 96 arc pieces, the worst case
    knob.setModulationAmount (-0.2f);
    paintRepeatedly (state, knob);
}

// The visual at its main-page size, its phase moving as under full output.
void visionCore (benchmark::State& state)
{
    const auto scale = (float) state.range (0);
    const auto blends = halvane::editor::vision::computeBlends ({});
    juce::Image image (juce::Image::ARGB, juce::roundToInt (280.0f * scale), juce::roundToInt (320.0f * scale), true);
    float phase = 0.0f;

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (backdrop);
        g.addTransform (juce::AffineTransform::scale (scale));
        halvane::editor::vision::paintOrb (g, 280.0f, 320.0f, blends, phase);
        phase = halvane::editor::vision::advancePhase (phase, 0.082f, 1.0f);
        benchmark::ClobberMemory();
    }

    state.SetLabel (("280x320 at " + juce::String ((int) scale) + "x").toStdString());
}
} // namespace

BENCHMARK (pageKnob)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (pageKnobWithDots)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (macroOrb)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (smallMacroKnob)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (visionCore)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
