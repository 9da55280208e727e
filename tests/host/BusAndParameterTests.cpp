/*
 * Checks what a host can read from the plug-in before playing it: buses, MIDI support, tail,
 * parameters and the program list. The expected parameters come from a tab-separated table, whose
 * row order must match the order in which the instance lists its own parameters. Names, steps and
 * defaults are then compared by index, with ids compared in their hashed form. The program list is
 * read through the raw VST3 interfaces instead, by way of a visitor that hands out the component.
 */
#include "host/HostHarness.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor", "-Wshadow", "-Wunused-parameter")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>

using namespace halvane::host;

namespace
{
struct ExpectedParameter
{
    juce::String id, name, kind;
    float defaultValue;
    int itemCount;
};

// Columns two to six give id, name, kind, step and default, and the seventh gives the items. Blank
// lines and lines starting with # are skipped. A file that can't be read yields an empty list,
// which the size check in the calling test turns into a failure.
std::vector<ExpectedParameter> readExpectedLayout()
{
    const auto dataDir = juce::File (HALVANE_TEST_DATA_DIR);
    juce::StringArray lines;
    lines.addLines (dataDir.getChildFile ("parameters.tsv").loadFileAsString());

    std::vector<ExpectedParameter> expected;

    for (const auto& line : lines)
    {
        if (line.isEmpty() || line.startsWith ("#"))
            continue;

        auto cells = juce::StringArray::fromTokens (line, "\t", "");
        // Rows may leave off trailing columns; padding to seven keeps the reads of cells 1 to 6
        // within the array.
        while (cells.size() < 7)
            cells.add ({});

        // JUCE reports a continuous default snapped to the parameter's step.
        auto defaultValue = cells[5].getFloatValue();
        // Rounds to the nearest multiple of the step: a default of 0.33 with step 0.25 gives 1.32,
        // rounds to 1 and becomes 0.25. Float rows therefore need a nonzero step.
        if (cells[3] == "float")
            defaultValue = std::round (defaultValue / cells[4].getFloatValue()) * cells[4].getFloatValue();

        // Two keywords stand for long lists of fixed length, so a change to those lists needs a
        // change here. Otherwise the labels are counted, so "A|B|C" gives 3. The count is used
        // just for choice rows.
        auto items = cells[6] == "SOURCES" ? 12 : cells[6] == "TARGETS" ? 188 : juce::StringArray::fromTokens (cells[6], "|", "").size();
        expected.push_back ({ cells[1], cells[2], cells[3], defaultValue, items });
    }

    return expected;
}
} // namespace

using HostBusesAndParameters = HostTest;

TEST_F (HostBusesAndParameters, OneStereoOutputNoAudioInputAndMidiIn)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getBusCount (true), 0);
    // Fatal, because the lines below take bus 0 without checking it.
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_DOUBLE_EQ (instance->getTailLengthSeconds(), 30.0);
    // A single program: the wrapper publishes no "Program" parameter (and JUCE's hosting side lists no
    // programs; the raw program list is checked below).
    EXPECT_LE (instance->getNumPrograms(), 1);
    for (auto* parameter : instance->getParameters())
        EXPECT_NE (parameter->getName (64), "Program");

    // The plug-in itself answers layout questions only while it is inactive.
    instance->releaseResources();
    auto layout = instance->getBusesLayout();
    // The same layout object is changed twice, with the sole output bus replaced first by mono and
    // then by 5.1, so each refusal concerns the output format alone.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout));
}

TEST_F (HostBusesAndParameters, PublishesTheParametersInOrderWithNamesDefaultsAndSteps)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    const auto expected = readExpectedLayout();
    ASSERT_EQ (expected.size(), 282u);

    const auto& parameters = instance->getParameters();
    // 282 own parameters, the wrapper's bypass, then 16 x 130 MIDI-controller parameters.
    ASSERT_EQ (parameters.size(), 282 + 1 + 16 * 130);

    for (size_t i = 0; i < expected.size(); ++i)
    {
        const auto& e = expected[i];
        // The id is available from the hosted parameter type, not from the base class, so the cast
        // must succeed before the id can be compared.
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[(int) i]);
        SCOPED_TRACE (e.id.toStdString());
        ASSERT_NE (p, nullptr);

        EXPECT_EQ (p->getParameterID(), vst3IdFor (e.id));
        EXPECT_EQ (p->getName (1024), e.name);
        EXPECT_TRUE (p->isAutomatable());

        if (e.kind == "float")
        {
            EXPECT_NEAR (p->getDefaultValue(), e.defaultValue, 1.0e-6f);
            // The snapped default does not make the parameter stepped: its step count is still
            // JUCE's value for a continuous one.
            EXPECT_EQ (p->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        }
        else if (e.kind == "choice")
        {
            EXPECT_EQ (p->getNumSteps(), e.itemCount);
            // The table stores a choice default as an item index while the host sees 0 to 1, so
            // index 3 of 12 items is expected as 3/11, about 0.273. A choice row needs at least
            // two items, or the divisor is zero.
            EXPECT_NEAR (p->getDefaultValue(), e.defaultValue / (float) (e.itemCount - 1), 1.0e-6f);
        }
        else
        {
            EXPECT_EQ (p->getNumSteps(), 2);
            // The remaining kind has two states, and its default is compared exactly, without
            // scaling or tolerance.
            EXPECT_EQ (p->getDefaultValue(), e.defaultValue);
        }
    }

    EXPECT_EQ (parameters[282]->getName (64), "Bypass");
    EXPECT_EQ (instance->getBypassParameter(), parameters[282]);
}

TEST_F (HostBusesAndParameters, ChoiceParametersShowTheirItemNames)
{
    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    auto* mode = findParameter (*instance, "performanceMode");
    ASSERT_NE (mode, nullptr);
    // The normalised values 0 and 1 select the first and last items whatever the item count, so
    // these texts pin both ends of the list.
    EXPECT_EQ (mode->getText (0.0f, 64), "Full");
    EXPECT_EQ (mode->getText (1.0f, 64), "Ultra Saver");

    auto* target = findParameter (*instance, "matrix1Target");
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->getText (1.0f, 64), "Motion Env 4 Velocity");
    EXPECT_EQ (target->getText (0.0f, 64), "Off");
}

// The VST3 wrapper publishes a program list for the one program; hosts and validators read it through the
// unit-info interface, which JUCE's own hosting does not show.
TEST_F (HostBusesAndParameters, TheProgramListHoldsOneNamedProgram)
{
    using namespace Steinberg;

    auto instance = createInstance();
    ASSERT_NE (instance, nullptr);

    // The pointer stays null unless the instance presents itself as a VST3 client. It is borrowed
    // from the instance, so it must not be used after the instance is gone.
    struct ComponentFinder final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Vst::IComponent* component = nullptr;
    } finder;

    instance->getExtensions (finder);
    auto* component = finder.component;
    ASSERT_NE (component, nullptr);

    Vst::IUnitInfo* unitInfo = nullptr;
    // A successful query adds a reference, which the release at the end of the test gives back.
    // The checks between the two are non-fatal, so a failed one still reaches that release.
    ASSERT_EQ (component->queryInterface (Vst::IUnitInfo::iid, reinterpret_cast<void**> (&unitInfo)), kResultOk);
    ASSERT_NE (unitInfo, nullptr);

    const auto toString = [] (const Vst::String128& text)
    { return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))); };

    EXPECT_EQ (unitInfo->getProgramListCount(), 1);

    Vst::ProgramListInfo list {};
    EXPECT_EQ (unitInfo->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);

    // Program names are looked up by the list's id, so the list info has to be fetched first.
    // Zeroing the buffer gives toString a terminator even if nothing is written to it.
    Vst::String128 name {};
    EXPECT_EQ (unitInfo->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (toString (name), "Halvane Strell X");

    unitInfo->release();
}
