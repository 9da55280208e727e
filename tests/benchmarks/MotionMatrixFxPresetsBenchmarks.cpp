// The Motion, Matrix, Fx and Presets pages: paint time of the whole page (1180 x 720 design pixels) at
// 1x and 2x with a chord playing, into a software image as the Linux and Windows (GDI) builds render;
// and the Presets page's list rebuild and search over the whole factory bank plus 1,000 user presets
// (written once into the benchmark's private home folder before the processor scans it).

#include "editor/PluginEditor.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <utility>

namespace
{
constexpr int userPresetCount = 1000;

void writeUserLibrary()
{
    static bool written = false;

    if (std::exchange (written, true))
        return;

    HalvaneStrellAudioProcessor writer;
    const auto folder = writer.getUserPresetDirectory();
    folder.createDirectory();

    if (folder.findChildFiles (juce::File::findFiles, false, "*.hspreset").size() >= userPresetCount)
        return;

    const auto categories = writer.getFactoryCategories();

    for (int i = 0; i < userPresetCount; ++i)
    {
        writer.loadFactoryPreset (i % writer.getBuiltInFactoryPresetCount());
        const auto name = "User Texture " + juce::String (i).paddedLeft ('0', 4);
        const auto category = i % 5 == 0 ? juce::String ("User") : categories[3 + i % (categories.size() - 3)];
        writer.saveCurrentPresetToFile (folder.getChildFile (name + ".hspreset"), name, category);

        if (i % 50 == 0)
            writer.toggleCurrentPresetFavourite();
    }
}

// A prepared processor with a chord sounding and its editor open, as a host holds them.
struct Session
{
    Session()
    {
        writeUserLibrary();
        processor = std::make_unique<HalvaneStrellAudioProcessor>();
        processor->prepareToPlay (48000.0, 512);
        buffer.setSize (2, 512);

        juce::MidiBuffer midi;
        for (const auto note : { 48, 55, 60, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);

        for (int block = 0; block < 40; ++block)
        {
            processor->processBlock (buffer, midi);
            midi.clear();
        }

        editor.reset (dynamic_cast<HalvaneStrellAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    }

    ~Session()
    {
        processor->editorBeingDeleted (editor.get());
        editor.reset();
        processor.reset();
    }

    void renderBlock()
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    std::unique_ptr<HalvaneStrellAudioProcessor> processor;
    std::unique_ptr<HalvaneStrellAudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer;
};

// Each run opens its own session (outside the timed loop): nothing of JUCE's may outlive main's
// initialiser, as a static would.
template <typename PageGetter>
void paintPage (benchmark::State& state, HalvaneStrellAudioProcessorEditor::HalvanePage pageIndex, PageGetter pageOf)
{
    Session s;
    auto& page = pageOf (*s.editor);
    s.editor->switchToPage (pageIndex);
    s.renderBlock();

    const auto scale = (float) state.range (0);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180.0f * scale), juce::roundToInt (720.0f * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.fillAll (juce::Colour (12, 15, 22));
        g.addTransform (juce::AffineTransform::scale (scale));
        page.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel (("1180x720 at " + juce::String ((int) scale) + "x").toStdString());
}

void motionPage (benchmark::State& state)
{
    paintPage (state, HalvaneStrellAudioProcessorEditor::pageMotion,
               [] (HalvaneStrellAudioProcessorEditor& e) -> juce::Component& { return e.lfoPage; });
}

// The most one tick of the Motion page repaints: its five displays, the page drawn under their clip.
void motionPageTick (benchmark::State& state)
{
    Session s;
    auto& page = s.editor->lfoPage;
    s.editor->switchToPage (HalvaneStrellAudioProcessorEditor::pageMotion);
    s.renderBlock();

    const auto scale = (float) state.range (0);
    juce::RectangleList<int> areas;
    for (const auto& area : page.getDisplayAreas())
        areas.add (area);

    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180.0f * scale), juce::roundToInt (720.0f * scale), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (areas);
        g.fillAll (juce::Colour (12, 15, 22));
        page.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}

void matrixPage (benchmark::State& state)
{
    paintPage (state, HalvaneStrellAudioProcessorEditor::pageMatrix,
               [] (HalvaneStrellAudioProcessorEditor& e) -> juce::Component& { return e.matrixPage; });
}

void fxPage (benchmark::State& state)
{
    paintPage (state, HalvaneStrellAudioProcessorEditor::pageFx,
               [] (HalvaneStrellAudioProcessorEditor& e) -> juce::Component& { return e.fxPage; });
}

void presetsPage (benchmark::State& state)
{
    paintPage (state, HalvaneStrellAudioProcessorEditor::pagePresets,
               [] (HalvaneStrellAudioProcessorEditor& e) -> juce::Component& { return e.presetsPage; });
}

// The two read-out panels alone, as the page's 8 Hz timer repaints them (captures included).
void presetsReadouts (benchmark::State& state)
{
    Session s;
    auto& page = s.editor->presetsPage;
    s.editor->switchToPage (HalvaneStrellAudioProcessorEditor::pagePresets);

    const auto scale = (float) state.range (0);
    const auto area = page.getSummaryBounds().getUnion (page.getSnapshotBounds()).expanded (4);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1180.0f * scale), juce::roundToInt (720.0f * scale), true);

    for (auto _ : state)
    {
        page.takeReadouts();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        page.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}

// The list rebuilt from the library, as after a load or a category change.
void presetsListRebuild (benchmark::State& state)
{
    Session s;
    auto& page = s.editor->presetsPage;

    for (auto _ : state)
        page.rebuildPresetList (true);

    state.SetLabel ((juce::String (page.getNumRows()) + " rows").toStdString());
}

// One keystroke of the search field: the text grows by a letter and the list is rebuilt.
void presetsSearchKeystroke (benchmark::State& state)
{
    Session s;
    auto& page = s.editor->presetsPage;
    const juce::String typed ("texture 04");
    int length = 0;
    int rows = 0;

    for (auto _ : state)
    {
        length = length % typed.length() + 1;
        page.getSearchEditor().setText (typed.substring (0, length), false);
        page.rebuildPresetList (true);
        rows += page.getNumRows();
    }

    state.SetLabel ((juce::String (s.processor->getNumFactoryPresets()) + " presets searched").toStdString());
    benchmark::DoNotOptimize (rows);
}
} // namespace

BENCHMARK (motionPage)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (motionPageTick)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (matrixPage)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (fxPage)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (presetsPage)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (presetsReadouts)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
BENCHMARK (presetsListRebuild)->Unit (benchmark::kMillisecond);
BENCHMARK (presetsSearchKeystroke)->Unit (benchmark::kMillisecond);
