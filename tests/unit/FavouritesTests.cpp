/*
 * Drives the favourites list through real processors and compares three views of it: the marks a
 * processor reports, the list it holds in memory and the bytes of Favourites.txt. A processor
 * takes the list from disk when it is constructed, so a test puts the file in place first and
 * builds a second processor to see what was saved. Ids are a kind prefix, F: for factory or U: for
 * user, followed by the preset name. Toggles return the mark as it stands afterwards, which is how
 * a failed write shows up. The tests share one file in the user preset folder, so each starts from
 * cleared user data.
 */
#include "support/ProcessorTestAccess.h"
#include "support/TestSupport.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>

using Access = HalvaneProcessorTestAccess;
using PresetData = HalvaneStrellAudioProcessor::PresetData;
using namespace halvane::test;

namespace
{
// Factory presets take indices 0 to 279, so index 280 is the first user preset.
constexpr int factoryCount = 280;

juce::File favouritesFile() { return userPresetFolder().getChildFile ("Favourites.txt"); }

// Writes the bytes exactly as given, so the line endings under test reach the disk unchanged. A
// failed assertion here leaves only this helper, and the calling test carries on.
void writeFavourites (const juce::String& text)
{
    userPresetFolder().createDirectory();
    ASSERT_TRUE (favouritesFile().replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
}

// Gives an empty string for a missing file as well as for an empty one; a test that must tell them
// apart also checks that the file exists.
juce::String fileBytes()
{
    juce::MemoryBlock data;
    favouritesFile().loadFileAsData (data);
    return data.toString();
}

class Favourites : public ::testing::Test
{
protected:
    void SetUp() override { clearUserData(); }

    // A processor on the given preset index.
    static std::unique_ptr<HalvaneStrellAudioProcessor> processorOn (int index)
    {
        // The favourites are read during construction, so a file written after this call is not
        // what the processor started from.
        auto p = std::make_unique<HalvaneStrellAudioProcessor>();
        p->loadFactoryPreset (index);
        return p;
    }
};
} // namespace

//==============================================================================
TEST_F (Favourites, TheFileIsReadLeniently)
{
    struct Case
    {
        const char* what;
        juce::String text;
        juce::StringArray expected;
    };

    const Case cases[] = {
        { "CR LF, padding and a blank line", "  F:Amber Memory  \r\n\r\nU:Mine\r\n", { "F:Amber Memory", "U:Mine" } },
        { "LF only", "F:Amber Memory\n\n\tU:Mine\n", { "F:Amber Memory", "U:Mine" } },
        { "lone CR", "F:Amber Memory\rU:Mine", { "F:Amber Memory", "U:Mine" } },
        { "duplicates are kept", "F:Amber Memory\r\nF:Amber Memory", { "F:Amber Memory", "F:Amber Memory" } },
        { "anything is kept, unchecked", "nonsense\r\nf:Amber Memory", { "nonsense", "f:Amber Memory" } },
        { "only white space", " \r\n\t\r\n", {} },
    };

    for (const auto& c : cases)
    {
        writeFavourites (c.text);
        // A new processor for each case, because the text is parsed at construction.
        HalvaneStrellAudioProcessor p;
        EXPECT_EQ (Access::library (p).favouriteList().joinIntoString ("|"), c.expected.joinIntoString ("|")) << c.what;
    }

    // The first id differs from the real one only in its prefix, the second only in its name, so
    // both parts must match by case.
    writeFavourites ("f:Amber Memory\r\nF:amber memory");
    HalvaneStrellAudioProcessor p;
    EXPECT_FALSE (p.isPresetFavourite ("Amber Memory", true)) << "ids compare with letter case";
    EXPECT_FALSE (p.isCurrentPresetFavourite());

    favouritesFile().deleteFile();
    HalvaneStrellAudioProcessor none;
    EXPECT_TRUE (Access::library (none).favouriteList().isEmpty());
}

TEST_F (Favourites, TogglingRewritesTheWholeListWithCrLfBetweenIds)
{
    auto p = processorOn (0);

    EXPECT_TRUE (p->toggleCurrentPresetFavourite());
    EXPECT_TRUE (p->isCurrentPresetFavourite());
    EXPECT_EQ (fileBytes(), "F:Amber Memory");

    p->loadFactoryPreset (11);
    EXPECT_TRUE (p->toggleCurrentPresetFavourite());
    p->loadFactoryPreset (279);
    EXPECT_TRUE (p->toggleCurrentPresetFavourite());
    EXPECT_EQ (fileBytes(), "F:Amber Memory\r\nF:Felt Horizon\r\nF:Last Light Resonance");

    // Removes the middle one of three ids, which shows that the others keep their order and that
    // no stray line break is left between them.
    p->loadFactoryPreset (11);
    EXPECT_FALSE (p->toggleCurrentPresetFavourite());
    EXPECT_FALSE (p->isCurrentPresetFavourite());
    EXPECT_EQ (fileBytes(), "F:Amber Memory\r\nF:Last Light Resonance");

    // The next instance reads them back.
    HalvaneStrellAudioProcessor next;
    EXPECT_TRUE (next.isPresetFavourite ("Amber Memory", true));
    EXPECT_TRUE (next.isPresetFavourite ("Last Light Resonance", true));
    EXPECT_FALSE (next.isPresetFavourite ("Felt Horizon", true));
    // The Favourites category lists bare names, without the kind prefix.
    EXPECT_EQ (next.getFactoryPresetNames ("Favourites"), juce::StringArray ({ "Amber Memory", "Last Light Resonance" }));

    p->loadFactoryPreset (0);
    EXPECT_FALSE (p->toggleCurrentPresetFavourite());
    p->loadFactoryPreset (279);
    EXPECT_FALSE (p->toggleCurrentPresetFavourite());
    // fileBytes() could not show this, since it returns the same for a missing file.
    EXPECT_TRUE (favouritesFile().existsAsFile());
    EXPECT_EQ (favouritesFile().getSize(), 0) << "an empty list is an empty file";
}

TEST_F (Favourites, MarksFollowKindAndNameWhateverThePresetIs)
{
    auto p = processorOn (0);
    // Put straight into the list in memory, with no preset file on disk, so that it sits at index
    // factoryCount.
    Access::library (*p).userPresetList().push_back (
        []
        {
            PresetData mine;
            mine.name = "Amber Memory";
            mine.category = "User";
            return mine;
        }());

    // A user preset of a factory preset's name is marked apart from it.
    p->loadFactoryPreset (factoryCount);
    EXPECT_TRUE (p->toggleCurrentPresetFavourite());
    EXPECT_TRUE (p->isPresetFavourite ("Amber Memory", false));
    EXPECT_FALSE (p->isPresetFavourite ("Amber Memory", true));
    p->loadFactoryPreset (0);
    EXPECT_FALSE (p->isCurrentPresetFavourite());

    // A record from outside the library counts as a user preset.
    PresetData generated;
    generated.name = "Evolved Strell 3";
    generated.category = "All Presets";
    p->applyPresetData (generated);
    ASSERT_EQ (p->getCurrentFactoryPresetIndex(), -1);
    EXPECT_TRUE (p->toggleCurrentPresetFavourite());
    EXPECT_EQ (fileBytes(), "U:Amber Memory\r\nU:Evolved Strell 3");

    EXPECT_EQ (p->makePresetFavouriteId ("Amber Memory", true), "F:Amber Memory");
    // The spaces around the name stay in the id.
    EXPECT_EQ (p->makePresetFavouriteId (" Amber Memory ", false), "U: Amber Memory ");
}

TEST_F (Favourites, OneToggleRemovesEveryCopyOfAnId)
{
    // The other id sits between the two copies, so removal has to go through the whole list and
    // not stop at the first match.
    writeFavourites ("F:Amber Memory\r\nU:Mine\r\nF:Amber Memory");
    auto p = processorOn (0);
    ASSERT_EQ (Access::library (*p).favouriteList().size(), 3);

    EXPECT_FALSE (p->toggleCurrentPresetFavourite());
    EXPECT_EQ (fileBytes(), "U:Mine");
}

//==============================================================================
// A name holding line breaks must not split the file into ids of its own choosing.
TEST_F (Favourites, NamesCanNeverSplitALineOrForgeAnId)
{
    auto p = processorOn (0);

    PresetData hostile;
    hostile.name = "Evil\r\nF:Velvet Ember\nU:X";
    p->applyPresetData (hostile);
    EXPECT_TRUE (p->toggleCurrentPresetFavourite());
    EXPECT_EQ (fileBytes(), "U:EvilF:Velvet EmberU:X");
    // The preset's name still holds its line breaks, so the lookup has to strip them just as the
    // toggle did to arrive at the same id.
    EXPECT_TRUE (p->isCurrentPresetFavourite());

    HalvaneStrellAudioProcessor next;
    EXPECT_EQ (Access::library (next).favouriteList().size(), 1);
    EXPECT_FALSE (next.isPresetFavourite ("Velvet Ember", true));
    EXPECT_FALSE (next.isPresetFavourite ("X", false));

    // The same name typed into a save is cleaned before it is used at all.
    ASSERT_TRUE (p->saveCurrentPresetToFile (userPresetFolder().getChildFile ("Evil"), "Evil\nF:Velvet Ember", "User"));
    EXPECT_EQ (p->getCurrentPresetName(), "EvilF:Velvet Ember");
}

// A failed write is no success: the caller sees the mark unchanged and the list stays as on disk.
TEST_F (Favourites, AFailedWriteLeavesTheListAsOnDiskAndReportsTheOldMark)
{
    {
        // Nowhere to write: the file's place is taken by a folder that is not empty.
        auto p = processorOn (0);
        ASSERT_TRUE (favouritesFile().createDirectory());
        // An empty folder could simply be removed to make way for the file; one with something in
        // it cannot.
        ASSERT_TRUE (favouritesFile().getChildFile ("keep").create());

        EXPECT_FALSE (p->toggleCurrentPresetFavourite()) << "not a favourite, as before";
        EXPECT_FALSE (p->isCurrentPresetFavourite());
        EXPECT_TRUE (Access::library (*p).favouriteList().isEmpty());
        EXPECT_FALSE (p->savePresetFavouritesToDisk());
        // Clears the path again, or the next block could not write its file there.
        ASSERT_TRUE (favouritesFile().deleteRecursively());
    }

    {
        // A full disk: the new list cannot be written in full.
        writeFavourites ("F:Amber Memory\r\nF:Felt Horizon");
        auto p = processorOn (0);
        const auto before = fileBytes();

        rlimit previous {};
        ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
        // By default SIGXFSZ ends the process. Ignored, it lets the oversized write fail with an
        // error the code can handle.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit small = previous;
        // The new list, "F:Felt Horizon", needs 14 bytes, so the write stops short after 4. Only
        // the soft limit is lowered, as an unprivileged process may raise that again.
        small.rlim_cur = 4;
        ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

        // The result is kept and checked later, because the limit covers the whole process,
        // including test output sent to a file.
        const auto stillFavourite = p->toggleCurrentPresetFavourite();

        // The limit goes back before the handler, so no write can meet the small limit with the
        // default action in force.
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);

        EXPECT_TRUE (stillFavourite);
        EXPECT_TRUE (p->isCurrentPresetFavourite());
        EXPECT_EQ (Access::library (*p).favouriteList().joinIntoString ("|"), "F:Amber Memory|F:Felt Horizon");
        EXPECT_EQ (fileBytes(), before);
        EXPECT_EQ (userPresetFolder().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary file left";

        // Once the disk has room the same toggle goes through.
        EXPECT_FALSE (p->toggleCurrentPresetFavourite());
        EXPECT_EQ (fileBytes(), "F:Felt Horizon");
    }
}

// A favourites file that is there but could not be read may hold every favourite the user has: a star click
// fails as any failed write does, and leaves it as it was. Once it has gone, the star writes a new one.
TEST_F (Favourites, AFileThatWasSkippedIsNeverWrittenOver)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
    };

    // The first case comes to 80000 lines of 16 bytes, 1280000 bytes in all.
    const Case cases[] = {
        { "larger than any favourites file read", [] { writeFavourites (juce::String::repeatedString ("F:Amber Memory\r\n", 80000)); } },
        { "a link to a device", [] { ASSERT_EQ (symlink ("/dev/zero", favouritesFile().getFullPathName().toRawUTF8()), 0); } },
        { "a link to nowhere", [] { ASSERT_EQ (symlink ("/nowhere/Favourites.txt", favouritesFile().getFullPathName().toRawUTF8()), 0); } },
    };

    // What stands at the path: a link's target, or a file's size.
    const auto entry = []
    {
        // A link is compared by its target because its size would be that of whatever it points
        // to. For a plain file only the size is compared, not the content.
        return favouritesFile().isSymbolicLink() ? favouritesFile().getLinkedTarget().getFullPathName()
                                                 : juce::String (favouritesFile().getSize());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // SetUp runs once per test, not once per case, so what the previous case left has to be
        // cleared here.
        clearUserData();
        // symlink() does not create missing parent folders.
        userPresetFolder().createDirectory();
        c.make();
        const auto before = entry();

        auto p = processorOn (0);
        EXPECT_FALSE (p->toggleCurrentPresetFavourite());
        EXPECT_FALSE (p->isCurrentPresetFavourite());
        EXPECT_EQ (entry(), before);

        // unlink removes the link itself and leaves its target alone.
        ASSERT_TRUE (::unlink (favouritesFile().getFullPathName().toRawUTF8()) == 0);
        // The same processor is used on purpose: it must recover without being built again.
        EXPECT_TRUE (p->toggleCurrentPresetFavourite());
        EXPECT_EQ (fileBytes(), "F:Amber Memory");
        EXPECT_FALSE (p->toggleCurrentPresetFavourite()) << "the file is its own now";
        EXPECT_EQ (fileBytes(), "");
    }
}
