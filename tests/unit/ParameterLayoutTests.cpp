/*
 * Compares the parameters the processor publishes with a layout kept in test data files, then
 * checks the matrix name lists and their lookups. A reader turns each table row into an expected
 * parameter, and the main test walks these rows against the live parameters. A few positions and
 * names are also written out in the code, so a mistake made alike in the plug-in and the data
 * files can still show.
 */
#include "support/TestSupport.h"

#include <cmath>
#include <map>
#include <set>

using halvane::test::testDataFile;

namespace
{
struct ExpectedParameter
{
    int index;
    juce::String id, name, kind;
    float step;
    float defaultValue;
    juce::StringArray items;
};

juce::StringArray readLines (const juce::String& fileName)
{
    juce::StringArray lines;
    lines.addLines (testDataFile (fileName).loadFileAsString());
    // With false only truly empty lines go; a line holding just spaces is kept as an entry.
    lines.removeEmptyStrings (false);
    return lines;
}

// The published layout, written down independently of the plug-in's own table.
std::vector<ExpectedParameter> readExpectedLayout()
{
    // The position of a line in these files is the index of the choice, so their order matters as
    // much as their text.
    const auto sources = readLines ("matrix-sources.txt");
    const auto targets = readLines ("matrix-targets.txt");
    std::vector<ExpectedParameter> expected;

    for (const auto& line : readLines ("parameters.tsv"))
    {
        if (line.startsWith ("#"))
            continue;

        auto cells = juce::StringArray::fromTokens (line, "\t", "");
        // Pads short rows with empty cells, so a row without choices may leave out its last
        // columns.
        while (cells.size() < 7)
            cells.add ({});

        // Columns in order: index, id, name, kind, step, default, and then the items handled
        // below.
        ExpectedParameter p {
            cells[0].getIntValue(), cells[1], cells[2], cells[3], cells[4].getFloatValue(), cells[5].getFloatValue(), {}
        };

        // SOURCES and TARGETS stand for the long shared lists; other cells spell out their items,
        // so A|B|C gives three.
        if (cells[6] == "SOURCES")
            p.items = sources;
        else if (cells[6] == "TARGETS")
            p.items = targets;
        else if (cells[6].isNotEmpty())
            p.items = juce::StringArray::fromTokens (cells[6], "|", "");

        expected.push_back (p);
    }

    return expected;
}

class ParameterLayout : public ::testing::Test
{
protected:
    HalvaneStrellAudioProcessor processor;
    std::vector<ExpectedParameter> expected = readExpectedLayout();
};
} // namespace

TEST_F (ParameterLayout, PublishesEveryParameterInOrderWithItsIdNameAndKind)
{
    const auto& parameters = processor.getParameters();
    // The counts are asserted first, so a missing or extra parameter stops the test here instead
    // of failing in row after row.
    ASSERT_EQ (expected.size(), 282u);
    ASSERT_EQ (parameters.size(), 282);

    std::map<juce::String, int> kindCounts;

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id.toStdString());
        // Looked up by the index in the row, not by the row's place in the file.
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[e.index]);
        ASSERT_NE (ranged, nullptr);

        EXPECT_EQ (ranged->getParameterIndex(), e.index);
        EXPECT_EQ (ranged->getParameterID(), e.id);
        EXPECT_EQ (ranged->getName (1024), e.name);
        EXPECT_EQ (ranged->getLabel(), juce::String());
        EXPECT_TRUE (ranged->isAutomatable());
        EXPECT_FALSE (ranged->isMetaParameter());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (ranged->getVersionHint(), 0);

        if (e.kind == "float")
        {
            auto* p = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (p, nullptr);
            const auto& range = p->getNormalisableRange();
            // Float parameters all hold a linear position from 0 to 1; a setting in other units
            // has to be converted from that position elsewhere.
            EXPECT_EQ (range.start, 0.0f);
            EXPECT_EQ (range.end, 1.0f);
            EXPECT_EQ (range.skew, 1.0f);
            EXPECT_FALSE (range.symmetricSkew);
            EXPECT_FLOAT_EQ (range.interval, e.step);
            // JUCE reports a default snapped to the step (0.4947403 shows as 0.495).
            EXPECT_NEAR (ranged->getDefaultValue(), std::round (e.defaultValue / e.step) * e.step, 1.0e-6f);
            EXPECT_EQ (ranged->getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps()) << "continuous to the host";
        }
        else if (e.kind == "choice")
        {
            auto* p = dynamic_cast<juce::AudioParameterChoice*> (ranged);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->choices, e.items);
            EXPECT_EQ (ranged->getNumSteps(), e.items.size());
            // The table gives the default as an index while JUCE reports a position. With four
            // items, index 1 is reported as 1/3 and converted back to 1 here.
            EXPECT_FLOAT_EQ (p->convertFrom0to1 (ranged->getDefaultValue()), e.defaultValue);
        }
        else
        {
            // Catches a misspelt kind in the table, which would otherwise be treated as a switch.
            ASSERT_EQ (e.kind, "switch");
            auto* p = dynamic_cast<juce::AudioParameterBool*> (ranged);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (ranged->getDefaultValue(), e.defaultValue);
            EXPECT_EQ (ranged->getNumSteps(), 2);
        }

        ++kindCounts[e.kind];
    }

    // 216 + 35 + 31 makes the 282 parameters; a change of kind shows up here even if the table was
    // edited to match.
    EXPECT_EQ (kindCounts["float"], 216);
    EXPECT_EQ (kindCounts["choice"], 35);
    EXPECT_EQ (kindCounts["switch"], 31);
}

TEST_F (ParameterLayout, LandmarkPositionsAndUniqueIds)
{
    const auto& parameters = processor.getParameters();
    // Relies on the parameters being ranged ones; the cast is not checked here.
    const auto idAt = [&] (int i) { return dynamic_cast<juce::RangedAudioParameter*> (parameters[i])->getParameterID(); };

    // Hosts may address parameters by index, so inserting one in the middle would move all those
    // after it.
    EXPECT_EQ (idAt (0), "halvane");
    EXPECT_EQ (idAt (13), "output");
    EXPECT_EQ (idAt (189), "matrix10Amount");
    EXPECT_EQ (idAt (226), "matrix10Source");
    EXPECT_EQ (idAt (227), "matrix10Target");
    EXPECT_EQ (idAt (276), "cpuSaver");
    EXPECT_EQ (idAt (277), "performanceMode");
    EXPECT_EQ (idAt (281), "reverb");

    // A set drops repeats, so a size of 282 means that no id occurs twice.
    std::set<juce::String> ids;
    for (auto* parameter : parameters)
        ids.insert (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());

    EXPECT_EQ (ids.size(), 282u);
}

TEST_F (ParameterLayout, OnOffSettingsThatAreContinuousAcceptOnlyZeroAndOne)
{
    // These are float parameters rather than switches, so a host can send positions in between:
    // 0.3 must be stored as 0 and 0.7 as 1.
    for (const auto* id : { "glideEnabled", "unisonRandomPhaseEnabled", "osc1PwmEnabled", "osc2PwmEnabled", "softClipEnabled" })
    {
        auto* p = processor.getParameterTree().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (0.3f);
        EXPECT_EQ (processor.getParameterTree().getRawParameterValue (id)->load(), 0.0f) << id;
        p->setValueNotifyingHost (0.7f);
        EXPECT_EQ (processor.getParameterTree().getRawParameterValue (id)->load(), 1.0f) << id;
    }
}

TEST (MatrixNames, ListsMatchTheStoredIndexOrder)
{
    const auto sources = HalvaneStrellAudioProcessor::getMatrixSourceNames();
    const auto targets = HalvaneStrellAudioProcessor::getMatrixTargetNames();

    juce::StringArray expectedSources, expectedTargets;
    expectedSources.addLines (testDataFile ("matrix-sources.txt").loadFileAsString());
    expectedTargets.addLines (testDataFile ("matrix-targets.txt").loadFileAsString());
    expectedSources.removeEmptyStrings();
    expectedTargets.removeEmptyStrings();

    // A choice parameter holds an index, not a name, so inserting or moving an entry would make
    // stored values point to another source or target.
    EXPECT_EQ (sources, expectedSources);
    EXPECT_EQ (targets, expectedTargets);
    EXPECT_EQ (targets[76], "Aura Rate");
    EXPECT_EQ (targets[94], "Slow Drift");
}

TEST (MatrixNames, SingleNameLookupsClampTheIndex)
{
    struct Case
    {
        int index;
        const char* source;
        const char* target;
    };
    // Sources end at index 11 and targets at 187. Row 12 shows the separate limits: the source
    // stays at the last name while the target still moves on. Negative indices give the first
    // name, Off.
    const Case cases[] = {
        { -3, "Off", "Off" },
        { -1, "Off", "Off" },
        { 0, "Off", "Off" },
        { 11, "Depth", "Chorus Amount" },
        { 12, "Depth", "Delay Main Mix" },
        { 187, "Depth", "Motion Env 4 Velocity" },
        { 188, "Depth", "Motion Env 4 Velocity" },
        { 1000, "Depth", "Motion Env 4 Velocity" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (HalvaneStrellAudioProcessor::getMatrixSourceName (c.index), c.source) << c.index;
        EXPECT_EQ (HalvaneStrellAudioProcessor::getMatrixTargetName (c.index), c.target) << c.index;
    }
}
