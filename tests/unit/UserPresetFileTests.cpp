/*
 * Exercises how the processor saves, loads and scans user preset files, using real files and
 * checking both the disk and the processor afterwards. Each test starts from cleared user data and
 * a freshly built processor, then saves or loads through it. The preset folder is scanned during
 * construction, so a test of the scan writes its files first and then builds a further processor.
 * Tests of refused saves and loads take a Snapshot beforehand and compare it afterwards, which
 * shows that a refusal leaves the current preset, the user list and the sound alone.
 */
#include "support/PresetRecordCompare.h"
#include "support/ProcessorTestAccess.h"
#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using Access = HalvaneProcessorTestAccess;
using PresetData = HalvaneStrellAudioProcessor::PresetData;
using namespace halvane::test;

namespace
{
// User presets are numbered straight after the factory ones, so the first user entry has index 280
// and the newest has 280 + list size - 1.
constexpr int factoryCount = 280;

// Asking twice for one name gives the same folder, which lets a test write a file with one call
// and link to it with the next. The tests use it for files that must lie outside the scanned
// preset folder.
juce::File scratchFolder (const juce::String& name)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (name);
    folder.createDirectory();
    return folder;
}

// The attributes are pasted in unescaped, so callers pass text that is already valid XML; a tab,
// for instance, has to arrive as &#9;.
juce::String presetDocument (const juce::String& attributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<HALVANE_STRELL_PRESET " + attributes + "/>\n";
}

// Creates missing parent folders, which is how a test gets a subfolder. The ASSERT only leaves
// this helper when it fails; the calling test runs on with the failure recorded.
void write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText (text)) << file.getFullPathName();
}

// Everything a failed save or load must leave alone.
struct Snapshot
{
    int index;
    bool isFactory;
    juce::String name, category;
    // Catches a refused operation that still left an entry in the list.
    size_t userCount;
    // One parameter's normalised value, watched as a sign that the sound was touched.
    float tone;
    juce::int64 seed;

    explicit Snapshot (HalvaneStrellAudioProcessor& p)
        : index (p.getCurrentFactoryPresetIndex()), isFactory (p.isCurrentPresetFactory()), name (p.getCurrentPresetName()),
          category (p.getCurrentPresetCategory()), userCount (Access::library (p).userPresetList().size()),
          tone (p.getParameterTree().getParameter ("tone")->getValue()), seed (Access::currentPad (p).seed)
    {}

    // Takes a second Snapshot through the same constructor, so both sides are read in the same
    // way. EXPECT rather than ASSERT lets one run report every field that differs.
    void expectUnchanged (HalvaneStrellAudioProcessor& p, const std::string& context) const
    {
        const Snapshot now (p);
        EXPECT_EQ (now.index, index) << context;
        EXPECT_EQ (now.isFactory, isFactory) << context;
        EXPECT_EQ (now.name, name) << context;
        EXPECT_EQ (now.category, category) << context;
        EXPECT_EQ (now.userCount, userCount) << context;
        // Exact float comparison is intended: a parameter nobody has set returns the identical
        // value.
        EXPECT_EQ (now.tone, tone) << context;
        EXPECT_EQ (now.seed, seed) << context;
    }
};

class UserPresetFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Must come before the processor is built, because the constructor scans the preset
        // folder; leftover files would add entries and shift the expected indices.
        clearUserData();
        processor = std::make_unique<HalvaneStrellAudioProcessor>();
    }

    HalvaneStrellAudioProcessor& p() { return *processor; }

    // Held by pointer because fixture members are constructed before SetUp runs, which would be
    // too early for the scan.
    std::unique_ptr<HalvaneStrellAudioProcessor> processor;
};

// Sorts the names so that results do not depend on the order in which entries were added or found.
// The sort is case-sensitive: a space comes before capitals and capitals before small letters, so
// "Upper Case" precedes "nameless".
juce::StringArray userNames (HalvaneStrellAudioProcessor& p)
{
    juce::StringArray names;
    for (const auto& preset : Access::library (p).userPresetList())
        names.add (preset.name);
    names.sort (false);
    return names;
}
} // namespace

//==============================================================================
TEST_F (UserPresetFiles, TheFolderLivesUnderTheUsersApplicationData)
{
    const auto folder = p().getUserPresetDirectory();
    EXPECT_EQ (folder, userPresetFolder());
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Halvane Strell X");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory().getFileName(), "Pellory Modular");
}

TEST_F (UserPresetFiles, SavingWritesTheDocumentAndMakesThePresetCurrent)
{
    const auto folder = userPresetFolder();

    struct Case
    {
        const char* file;
        const char* name;
        const char* category;
        const char* writtenFile;
        const char* savedName;
        const char* savedCategory;
    };

    // The rows fix the clean-up rules of a save. A missing or foreign extension becomes .hspreset,
    // while .HSPRESET in capitals is kept. An empty name or category gets a default, but a name of
    // blanks stays. Control characters vanish without a replacement, so
    // "Line\r\nU:Forged\tName\x7f" is stored as "LineU:ForgedName".
    const Case cases[] = {
        { "Plain", "", "", "Plain.hspreset", "User Strell", "User" },
        { "Shouting.HSPRESET", "Loud", "Pads", "Shouting.HSPRESET", "Loud", "Pads" },
        { "notes.txt", "Noted", "", "notes.hspreset", "Noted", "User" },
        { "Spaces", "   ", "Dusk", "Spaces.hspreset", "   ", "Dusk" },
        { "Broken", "Line\r\nU:Forged\tName\x7f", "User", "Broken.hspreset", "LineU:ForgedName", "User" },
    };

    for (const auto& c : cases)
    {
        const auto target = folder.getChildFile (c.writtenFile);
        ASSERT_TRUE (p().saveCurrentPresetToFile (folder.getChildFile (c.file), c.name, c.category)) << c.file;
        ASSERT_TRUE (target.existsAsFile()) << c.writtenFile;

        const auto xml = juce::XmlDocument::parse (target.loadFileAsString());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "HALVANE_STRELL_PRESET");
        EXPECT_EQ (xml->getStringAttribute ("name"), c.savedName) << c.file;
        EXPECT_EQ (xml->getStringAttribute ("category"), c.savedCategory) << c.file;

        EXPECT_EQ (p().getCurrentPresetName(), c.savedName);
        EXPECT_EQ (p().getCurrentPresetCategory(), c.savedCategory);
        EXPECT_FALSE (p().isCurrentPresetFactory());
        // Each row saves under a new name and is therefore appended: the index is 280 after the
        // first row and 284 after the fifth.
        EXPECT_EQ (p().getCurrentFactoryPresetIndex(), factoryCount + (int) Access::library (p()).userPresetList().size() - 1);
    }

    EXPECT_FALSE (folder.getChildFile ("notes.txt").exists());
    EXPECT_EQ (userNames (p()).joinIntoString ("|"), "   |LineU:ForgedName|Loud|Noted|User Strell");
}

// Entries in the list are matched by name, not by file: saving "Evening" to a second file updates
// the one entry, yet both files stay on disk.
TEST_F (UserPresetFiles, SavingTwiceUnderOneNameReplacesTheEntryInPlace)
{
    const auto folder = userPresetFolder();
    auto* tone = p().getParameterTree().getParameter ("tone");

    tone->setValueNotifyingHost (0.2f);
    ASSERT_TRUE (p().saveCurrentPresetToFile (folder.getChildFile ("First"), "Evening", "Dusk"));
    ASSERT_TRUE (p().saveCurrentPresetToFile (folder.getChildFile ("Other"), "Other", "Dusk"));

    tone->setValueNotifyingHost (0.8f);
    // Captured after the tone moves from 0.2 to 0.8 and before the save, so an entry still holding
    // the first sound fails the comparison below.
    auto expected = p().captureCurrentPresetData();
    expected.name = "Evening";
    ASSERT_TRUE (p().saveCurrentPresetToFile (folder.getChildFile ("Second"), "Evening", "Dusk"));

    ASSERT_EQ (Access::library (p()).userPresetList().size(), 2u);
    // "Evening" took index 280 and "Other" 281; the second "Evening" must return to 280 instead of
    // being appended as 282.
    EXPECT_EQ (p().getCurrentFactoryPresetIndex(), factoryCount) << "the first entry keeps its index";
    auto stored = p().getPresetData (factoryCount);
    EXPECT_EQ (stored.name, "Evening");
    expectSameStoredFields (expected, stored, 1.0e-6f, "second save");
    EXPECT_TRUE (folder.getChildFile ("First.hspreset").existsAsFile());
    EXPECT_TRUE (folder.getChildFile ("Second.hspreset").existsAsFile());

    // A factory preset's name makes a user entry of its own; the factory preset stays as it was.
    const auto factoryBefore = p().getPresetData (0);
    ASSERT_TRUE (p().saveCurrentPresetToFile (folder.getChildFile ("Amber"), "Amber Memory", "Pads"));
    EXPECT_EQ (p().getCurrentFactoryPresetIndex(), factoryCount + 2);
    // The entry was saved with category "Pads" and is still found under "User", so that argument
    // selects the user's entries here, not the stored category.
    EXPECT_EQ (p().findFactoryPresetIndex ("User", "Amber Memory"), factoryCount + 2);
    // Zero tolerance, since the factory data must not have been written at all.
    expectSameStoredFields (factoryBefore, p().getPresetData (0), 0.0f, "factory preset");
}

TEST_F (UserPresetFiles, ASavedPresetLoadsBackWithItsSound)
{
    const auto file = userPresetFolder().getChildFile ("Round Trip.hspreset");
    p().getParameterTree().getParameter ("tone")->setValueNotifyingHost (0.3f);
    p().getParameterTree().getParameter ("filter1Mode")->setValueNotifyingHost (1.0f);
    // Taken before the save, so the name and category given to the save are filled in by hand
    // further down.
    const auto saved = p().captureCurrentPresetData();
    ASSERT_TRUE (p().saveCurrentPresetToFile (file, "Round Trip", "Dusk"));

    // A second instance shares no memory with the first, so whatever it knows of the preset came
    // from the file.
    HalvaneStrellAudioProcessor next;
    ASSERT_EQ (next.getNumFactoryPresets(), factoryCount + 1) << "the scan at construction finds it";
    next.loadFactoryPreset (factoryCount);

    auto expected = saved;
    expected.name = "Round Trip";
    expected.category = "Dusk";
    // The tolerance is wider than for an entry compared in memory, because these values went
    // through text and back. The tone check below still demands an exact match.
    expectSameStoredFields (expected, next.captureCurrentPresetData(), 1.0e-5f, "reloaded");
    EXPECT_EQ (next.getCurrentPresetName(), "Round Trip");
    EXPECT_EQ (next.getParameterTree().getParameter ("tone")->getValue(), p().getParameterTree().getParameter ("tone")->getValue());
}

TEST_F (UserPresetFiles, LoadingAcceptsAnyFileWhoseRootIsAPresetDocument)
{
    const auto folder = scratchFolder ("elsewhere");

    struct Case
    {
        const char* file;
        juce::String content; // empty: no file at all
        bool loads;
        const char* name;
        const char* category;
    };

    // A missing or empty name falls back to the file name without its extension, and a missing or
    // empty category to "User". The control characters are written as references because an XML
    // parser may turn literal ones into spaces; loading drops them, giving "Tabandline". The root
    // tag is case-sensitive, while the extension is free, as the .xml row shows.
    const Case cases[] = {
        { "Named.hspreset", presetDocument ("name=\"Glass Rain\" category=\"Textures\" seed=\"99\""), true, "Glass Rain", "Textures" },
        { "No Name.hspreset", presetDocument ("category=\"Pads\""), true, "No Name", "Pads" },
        { "Empty Name.xml", presetDocument ("name=\"\" category=\"\""), true, "Empty Name", "User" },
        { "No Category.hspreset", presetDocument ("name=\"Plain\""), true, "Plain", "User" },
        { "Controls.hspreset", presetDocument ("name=\"Tab&#9;and&#10;line&#13;\""), true, "Tabandline", "User" },
        { "Other Root.hspreset", "<?xml version=\"1.0\"?>\n<SOMETHING_ELSE name=\"x\"/>\n", false, nullptr, nullptr },
        { "Lower Case Root.hspreset", "<halvane_strell_preset name=\"x\"/>", false, nullptr, nullptr },
        { "Not Xml.hspreset", "this is not a document", false, nullptr, nullptr },
        { "Empty.hspreset", "", false, nullptr, nullptr },
        { "Missing.hspreset", {}, false, nullptr, nullptr },
    };

    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.file);
        // The "Empty" and "Missing" rows both carry an empty string, so the file name decides
        // whether an empty file is created or none.
        if (c.content.isNotEmpty())
            write (file, c.content);
        else if (juce::String (c.file) == "Empty.hspreset")
            file.create();

        // Taken anew for each row, because every successful load before it has changed the current
        // preset and the list.
        const Snapshot before (p());
        const auto loaded = p().loadUserPresetFromFile (file);
        EXPECT_EQ (loaded, c.loads) << c.file;

        if (! c.loads)
        {
            before.expectUnchanged (p(), c.file);
            // Refused rows have null for name and category, so the comparisons below must not be
            // reached.
            continue;
        }

        EXPECT_EQ (p().getCurrentPresetName(), c.name) << c.file;
        EXPECT_EQ (p().getCurrentPresetCategory(), c.category) << c.file;
        EXPECT_FALSE (p().isCurrentPresetFactory());
        EXPECT_EQ (p().getCurrentFactoryPresetIndex(), factoryCount + (int) Access::library (p()).userPresetList().size() - 1) << c.file;
    }

    EXPECT_FALSE (p().loadUserPresetFromFile (folder)) << "a folder is no preset";

    // Loaded from outside the preset folder: gone for the next instance.
    HalvaneStrellAudioProcessor next;
    // Loading adds an entry to the running instance only; the file is not copied into the preset
    // folder, so the count is back at 280.
    EXPECT_EQ (next.getNumFactoryPresets(), factoryCount);
}

TEST_F (UserPresetFiles, TheScanTakesValidPresetFilesDirectlyInTheFolder)
{
    const auto folder = userPresetFolder();
    const auto valid = [] (const char* name) { return presetDocument (juce::String ("name=\"") + name + "\" category=\"Dusk\""); };

    write (folder.getChildFile ("a.hspreset"), valid ("Alpha"));
    write (folder.getChildFile ("twin one.hspreset"), valid ("Twin"));
    // The scan keeps both files of one name as separate entries, unlike a save, which replaces the
    // entry of that name.
    write (folder.getChildFile ("twin two.hspreset"), valid ("Twin"));
    write (folder.getChildFile ("nameless.hspreset"), presetDocument ("category=\"Dusk\""));
    write (folder.getChildFile ("broken.hspreset"), "not a document at all");
    write (folder.getChildFile ("foreign.hspreset"), "<OTHER name=\"Foreign\"/>");
    write (folder.getChildFile ("text.txt"), valid ("Wrong Extension"));
    write (folder.getChildFile ("Deeper").getChildFile ("sub.hspreset"), valid ("Nested"));
    write (folder.getChildFile ("upper.HSPRESET"), valid ("Upper Case")); // as a save with that extension writes it
    write (scratchFolder ("linked").getChildFile ("target.xml"), valid ("Linked"));
    // The call is made on the target and takes the link as its argument. The link's own name ends
    // in .hspreset while the target is an .xml file, so the name found in the folder decides.
    ASSERT_TRUE (scratchFolder ("linked").getChildFile ("target.xml").createSymbolicLink (folder.getChildFile ("link.hspreset"), true));

    HalvaneStrellAudioProcessor scanned;

    EXPECT_EQ (userNames (scanned).joinIntoString ("|"), "Alpha|Linked|Twin|Twin|Upper Case|nameless");
    EXPECT_EQ (scanned.getCurrentFactoryPresetIndex(), 0) << "the scan applies nothing";
    EXPECT_EQ (scanned.getCurrentPresetName(), "Amber Memory");
}

TEST_F (UserPresetFiles, AMissingOrUnreadablePresetFolderGivesAnEmptyList)
{
    // The folder's place is taken by a file: nothing to scan, nothing reported.
    userPresetFolder().deleteRecursively();
    write (userPresetFolder(), "not a folder");

    // The fixture's processor did its scan while the folder was still intact, so a new one is
    // needed to meet the file in its place.
    HalvaneStrellAudioProcessor p2;
    EXPECT_EQ (p2.getNumFactoryPresets(), factoryCount);
    EXPECT_EQ (p2.getCurrentPresetName(), "Amber Memory");
}

//==============================================================================
// The parser reads the preset's own text only: a document type declaration that points at
// another file must not pull that file in.
TEST_F (UserPresetFiles, ADocumentTypeDeclarationNeverOpensAnotherFile)
{
    const auto folder = scratchFolder ("doctype");
    // The declaration names this file by a relative path, so it has to lie beside the preset to be
    // found.
    write (folder.getChildFile ("secret.dtd"), "<!ENTITY leak \"SECRET\">");
    const auto preset = folder.getChildFile ("Trojan.hspreset");
    write (preset, "<?xml version=\"1.0\"?>\n<!DOCTYPE HALVANE_STRELL_PRESET SYSTEM \"secret.dtd\">\n"
                   "<HALVANE_STRELL_PRESET name=\"&leak;\" category=\"User\"/>\n");

    // The fixture does show the fault: a parser given the file follows the declaration.
    const auto followed = juce::XmlDocument::parse (preset);
    ASSERT_NE (followed, nullptr);
    ASSERT_EQ (followed->getStringAttribute ("name"), "SECRET");

    long opens = 0;
    bool loaded = false;
    {
        // The inner block limits the counting to the load itself, and the count is copied out
        // before the check is destroyed.
        ScopedRealtimeCheck check;
        loaded = p().loadUserPresetFromFile (preset);
        opens = check.counts().fileOpens;
    }

    if (realtimeCountingAvailable())
    {
        // A second open would be the declared file being fetched.
        EXPECT_EQ (opens, 1) << "only the preset itself is opened";
    }

    // Accepting or refusing the document are both fine; what counts is that the other file's text
    // never becomes the name.
    if (loaded)
    {
        EXPECT_FALSE (p().getCurrentPresetName().contains ("SECRET"));
    }

    // The scan at construction reads the same way.
    preset.copyFileTo (userPresetFolder().getChildFile ("Trojan.hspreset"));
    // The declared file goes along with the preset; without it the reference could not resolve
    // here and the check on the scan would prove nothing.
    folder.getChildFile ("secret.dtd").copyFileTo (userPresetFolder().getChildFile ("secret.dtd"));
    HalvaneStrellAudioProcessor scanned;
    for (const auto& name : userNames (scanned))
        EXPECT_FALSE (name.contains ("SECRET"));
}

TEST_F (UserPresetFiles, ASaveThatCannotBeWrittenReturnsFalseAndChangesNothing)
{
    const auto folder = userPresetFolder();
    ASSERT_TRUE (p().saveCurrentPresetToFile (folder.getChildFile ("Kept"), "Kept", "User"));
    // Moves the sound away from what "Kept" stored, so a failed save that fell back to the stored
    // preset would show up in the Snapshot.
    p().getParameterTree().getParameter ("tone")->setValueNotifyingHost (0.9f);
    write (folder.getChildFile ("Plain File"), "I am a file, not a folder");

    // The first target shows that a save does not create a missing parent folder, although the
    // write helper above does.
    const juce::File targets[] = {
        folder.getChildFile ("Missing Folder").getChildFile ("Preset.hspreset"),
        folder.getChildFile ("Plain File").getChildFile ("Preset.hspreset"), // a file stands where the folder should be
        juce::File(),                                                        // no file chosen at all
    };

    for (const auto& target : targets)
    {
        const Snapshot before (p());
        EXPECT_FALSE (p().saveCurrentPresetToFile (target, "Never", "User")) << target.getFullPathName();
        before.expectUnchanged (p(), target.getFullPathName().toStdString());
        EXPECT_FALSE (target.exists());
        // -1 means not found: the refused name must not have reached the list either.
        EXPECT_EQ (p().findFactoryPresetIndex ("All Presets", "Never"), -1);
    }
}

TEST_F (UserPresetFiles, ASaveIntoAReadOnlyFolderReturnsFalse)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";

    const auto folder = scratchFolder ("read-only");
    ASSERT_TRUE (folder.setReadOnly (true, false));

    const Snapshot before (p());
    EXPECT_FALSE (p().saveCurrentPresetToFile (folder.getChildFile ("Preset"), "Never", "User"));
    before.expectUnchanged (p(), "read-only folder");
    // The permission outlives the test on disk, so it is lifted again for later runs. The checks
    // before it are EXPECTs, so a failed one still gets here.
    folder.setReadOnly (false, false);
}

// An existing preset file is replaced whole or not at all: a write that fails half-way leaves the
// old file as it was, and no temporary file behind.
TEST_F (UserPresetFiles, AnExistingFileIsReplacedWholeOrNotAtAll)
{
    const auto folder = userPresetFolder();
    const auto file = folder.getChildFile ("Existing.hspreset");
    ASSERT_TRUE (p().saveCurrentPresetToFile (file, "Existing", "User"));
    const auto original = file.loadFileAsString();
    // Guards the set-up: the document must be well over the 1024-byte limit used below, so that
    // the write breaks off part of the way through.
    ASSERT_GT (original.length(), 2048);

    // Let writes beyond 1 KB fail, as on a full disk.
    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write that crosses the limit
    // returns an error instead, which the save can then report.
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is lowered. With the hard limit untouched, the process may raise the
    // soft one again afterwards without privileges.
    small.rlim_cur = 1024;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    // Changes the sound so that the later successful save writes different text from the original.
    p().getParameterTree().getParameter ("tone")->setValueNotifyingHost (0.15f);
    const Snapshot before (p());
    const auto saved = p().saveCurrentPresetToFile (file, "Existing", "User");

    // The limit holds for the whole process, including a test log written to a file, so it and the
    // signal handler are restored before any result is checked.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (saved);
    before.expectUnchanged (p(), "failed write");
    EXPECT_EQ (file.loadFileAsString(), original);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file is left";

    // Without the limit the same save replaces the file completely.
    ASSERT_TRUE (p().saveCurrentPresetToFile (file, "Existing", "User"));
    const auto replaced = juce::XmlDocument::parse (file.loadFileAsString());
    ASSERT_NE (replaced, nullptr);
    EXPECT_NE (file.loadFileAsString(), original);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1);
}

// Preset files are outside input: text that would crash, hang or over-read the framework's parser is
// refused, and the scan at construction simply skips it.
TEST_F (UserPresetFiles, HostileFilesAreSkippedWithoutHarm)
{
    // 200,000 open elements, none of them closed: a parser that calls itself for each level would
    // use up the stack.
    const auto deep = juce::String::repeatedString ("<a>", 200000);

    // In turn: nesting without end, a processing instruction inside an element, text cut off
    // within a character reference, and entities built from entities. In the last, b has 10
    // characters, c has 7 times that, and the name uses c four times, so it would expand to 280.
    const std::pair<const char*, juce::String> files[] = {
        { "Deep.hspreset", "<HALVANE_STRELL_PRESET name=\"Deep\">" + deep },
        { "Instruction.hspreset", "<HALVANE_STRELL_PRESET name=\"Loop\"><?x y?>text</HALVANE_STRELL_PRESET>" },
        { "Reference.hspreset", "<HALVANE_STRELL_PRESET name=\"&#x4" },
        { "Entities.hspreset", "<!DOCTYPE a [<!ENTITY b \"bbbbbbbbbb\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]>"
                               "<HALVANE_STRELL_PRESET name=\"&c;&c;&c;&c;\"/>" },
    };

    for (const auto& [name, text] : files)
        write (userPresetFolder().getChildFile (name), text);

    // Overlong UTF-8 for '<' and a lone surrogate.
    const char badUtf8[] = "<HALVANE_STRELL_PRESET name=\"\xc0\xbc\xed\xa0\x80\"/>";
    // Written as raw bytes so that no string conversion repairs the sequences; the - 1 leaves out
    // the terminating zero.
    userPresetFolder().getChildFile ("Utf8.hspreset").replaceWithData (badUtf8, sizeof (badUtf8) - 1);

    // Too many attributes to read in reasonable time, and a file far larger than any preset.
    juce::MemoryOutputStream attributes;
    // The names a0 to a59999 are all different, so duplicates play no part. The document comes to
    // about 770,000 characters, less than the "Equals" file below, so its size alone does not rule
    // it out.
    for (int i = 0; i < 60000; ++i)
        attributes << " a" << i << "=\"0.5\"";
    write (userPresetFolder().getChildFile ("Attributes.hspreset"), presetDocument ("name=\"Many\"" + attributes.toString()));
    // 2 << 20 is 2,097,152 characters in the name alone.
    write (userPresetFolder().getChildFile ("Large.hspreset"),
           presetDocument ("name=\"" + juce::String::repeatedString ("x", 2 << 20) + "\""));
    // Just under the size cap: a run of name bytes, then '=' after '=' (read in one pass, and refused).
    write (userPresetFolder().getChildFile ("Equals.hspreset"), juce::String ("<HALVANE_STRELL_PRESET ")
                                                                    + juce::String::repeatedString ("n", 1000000)
                                                                    + juce::String::repeatedString ("=", 4097) + "/>");

    // Entries that are not regular files: reading a device never ends or exhausts memory, and opening a
    // FIFO blocks until someone writes to it. Favourites named like that are skipped too.
    const auto folder = userPresetFolder();
    // These names end in .hspreset, so a filter on names lets them through; what the link leads to
    // has to be checked before anything is opened or read.
    ASSERT_EQ (symlink ("/dev/zero", folder.getChildFile ("Zero.hspreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (symlink ("/dev/urandom", folder.getChildFile ("Random.hspreset").getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (mkfifo (folder.getChildFile ("Fifo.hspreset").getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (symlink ("/dev/zero", folder.getChildFile ("Favourites.txt").getFullPathName().toRawUTF8()), 0);

    HalvaneStrellAudioProcessor scanned;
    // Reaching this line is part of the test, since a scan that opened the FIFO or read a device
    // to its end would not return.
    EXPECT_TRUE (userNames (scanned).isEmpty()) << userNames (scanned).joinIntoString (", ");
    EXPECT_FALSE (scanned.isPresetFavourite ("Amber Memory", true));

    // A direct load bypasses the scan, so the same refusals are checked again on that path.
    for (const auto& [name, text] : files)
        EXPECT_FALSE (scanned.loadUserPresetFromFile (userPresetFolder().getChildFile (name))) << name;

    for (const auto* name : { "Attributes", "Large", "Equals", "Zero", "Random", "Fifo" })
        EXPECT_FALSE (scanned.loadUserPresetFromFile (folder.getChildFile (name).withFileExtension ("hspreset"))) << name;

    // A link to a regular preset file is read as that file.
    write (scratchFolder ("linked").getChildFile ("Target.hspreset"), presetDocument ("name=\"Linked\""));
    // The path pointers stay valid for the call, because the temporary File objects live until the
    // full expression ends.
    ASSERT_EQ (symlink (scratchFolder ("linked").getChildFile ("Target.hspreset").getFullPathName().toRawUTF8(),
                        folder.getChildFile ("Linked.hspreset").getFullPathName().toRawUTF8()),
               0);
    HalvaneStrellAudioProcessor rescanned;
    // The refused files are still in the folder, so this also shows that they do not keep the scan
    // from reaching a good one.
    EXPECT_EQ (userNames (rescanned), juce::StringArray ("Linked"));
}
