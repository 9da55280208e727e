/*
 * Exercises the processor's preset library through its public calls: loading by index, stepping,
 * copying records, listing categories and names, and searching. The fixture wipes stored user data
 * and builds a new processor for each test; tests then append user presets straight to the
 * library, which places them after the factory presets in one shared index range. Loading or
 * stepping changes the current preset, and the tests read that back as a Bookkeeping value plus
 * the name and seed of the current record. Name lists and searches work from the stored lists and
 * the favourites, which the tests also edit directly.
 */
#include "support/ProcessorTestAccess.h"
#include "support/RealtimeGuard.h"
#include "support/TestSupport.h"

#include <functional>
#include <limits>

using Access = HalvaneProcessorTestAccess;
using PresetData = HalvaneStrellAudioProcessor::PresetData;
using namespace halvane::test;

namespace
{
// Factory presets take indices 0 to 279, so the first user preset sits at index 280 and the second
// at 281.
constexpr int factoryCount = 280;

// Fields other than name, category and seed keep the record's defaults. Tests that need to
// recognise a loaded preset pass their own seed instead of sharing 77.
PresetData userPreset (const juce::String& name, const juce::String& category, juce::int64 seed = 77)
{
    PresetData p;
    p.name = name;
    p.category = category;
    p.seed = seed;
    return p;
}

// Groups what the processor reports about its current preset, so one comparison covers index,
// kind, name and category together.
struct Bookkeeping
{
    int index;
    bool isFactory;
    juce::String name, category;

    bool operator== (const Bookkeeping& o) const
    {
        return index == o.index && isFactory == o.isFactory && name == o.name && category == o.category;
    }
};

// GoogleTest picks this up to print both sides of a failed comparison; without it the output would
// be raw bytes.
std::ostream& operator<< (std::ostream& os, const Bookkeeping& b)
{
    return os << "{" << b.index << ", " << (b.isFactory ? "factory" : "user") << ", " << b.name << ", " << b.category << "}";
}

Bookkeeping bookkeeping (const HalvaneStrellAudioProcessor& p)
{
    return { p.getCurrentFactoryPresetIndex(), p.isCurrentPresetFactory(), p.getCurrentPresetName(), p.getCurrentPresetCategory() };
}

juce::StringArray strings (std::initializer_list<const char*> items)
{
    juce::StringArray result;
    for (const auto* item : items)
        result.add (item);
    return result;
}

// A processor with no user data on disk and the given user presets in its list.
class PresetLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes before construction so that data left by an earlier test cannot influence the new
        // processor.
        clearUserData();
        processor = std::make_unique<HalvaneStrellAudioProcessor>();
    }

    // Appends directly to the list, without saving or locking. The order given is the index order,
    // so the first preset added lands on factoryCount.
    void addUserPresets (std::initializer_list<PresetData> presets)
    {
        for (const auto& p : presets)
            Access::library (*processor).userPresetList().push_back (p);
    }

    std::unique_ptr<HalvaneStrellAudioProcessor> processor;
};
} // namespace

//==============================================================================
TEST_F (PresetLibrary, AFreshInstanceIsOnFactoryPresetZero)
{
    auto& p = *processor;

    EXPECT_EQ (bookkeeping (p), (Bookkeeping { 0, true, "Amber Memory", "Pads" }));
    EXPECT_EQ (p.getBuiltInFactoryPresetCount(), factoryCount);
    EXPECT_EQ (p.getNumFactoryPresets(), factoryCount);
    EXPECT_EQ (Access::currentPad (p).name, "Amber Memory");
    EXPECT_EQ (Access::currentPad (p).seed, 10736896);
    // Compares the current record with the stored one, so a gain altered while loading would show
    // up here.
    EXPECT_EQ (Access::currentPad (p).engineGain, p.getPresetData (0).engineGain);
}

TEST_F (PresetLibrary, LoadingByIndexCoversFactoryAndUserPresets)
{
    auto& p = *processor;
    // The second user preset borrows the name of factory preset 0, so a lookup by name in place of
    // index would load the wrong record; kind, index and seed tell the two apart.
    addUserPresets ({ userPreset ("Mine", "Dusk", 5), userPreset ("Amber Memory", "User", 6) });
    ASSERT_EQ (p.getNumFactoryPresets(), factoryCount + 2);

    struct Case
    {
        int index;
        Bookkeeping expected;
        juce::int64 seed;
    };

    // Expected factory seeds rise by 1 inside a bank of 20 and by 100 from bank to bank: index 279
    // is position 19 of bank 13, giving 13 * 100 + 19 = 1319. The last case returns from a user
    // preset to a factory one, so the factory flag has to switch back.
    const Case cases[] = {
        { 5, { 5, true, "Honeyed Voltage", "Pads" }, 10736896 + 5 },
        { 279, { 279, true, "Last Light Resonance", "Formants" }, 10736896 + 1319 },
        { factoryCount, { factoryCount, false, "Mine", "Dusk" }, 5 },
        { factoryCount + 1, { factoryCount + 1, false, "Amber Memory", "User" }, 6 },
        { 20, { 20, true, "Submerged Cathedral", "Atmospheres" }, 10736896 + 100 },
    };

    for (const auto& c : cases)
    {
        p.loadFactoryPreset (c.index);
        EXPECT_EQ (bookkeeping (p), c.expected) << c.index;
        EXPECT_EQ (Access::currentPad (p).seed, c.seed) << c.index;
        EXPECT_EQ (Access::currentPad (p).name, c.expected.name) << c.index;
    }
}

TEST_F (PresetLibrary, IndicesOutsideTheLibraryChangeNothingAndTakeNoLock)
{
    auto& p = *processor;
    // Starts from 7 rather than the initial 0, so that a bad index falling back to preset 0 would
    // be noticed.
    p.loadFactoryPreset (7);
    const auto before = bookkeeping (p);
    const auto seedBefore = Access::currentPad (p).seed;

    // With no user presets added, factoryCount is already the first index past the end.
    for (const int index : { -1, factoryCount, factoryCount + 1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min() })
    {
        // Declared outside the guarded block so the count outlives the check and the assertions
        // run after it, where their own work is not counted.
        long locks = 0;
        {
            ScopedRealtimeCheck check;
            p.loadFactoryPreset (index);
            locks = check.counts().mutexLocks;
        }

        EXPECT_EQ (locks, 0) << index;
        EXPECT_EQ (bookkeeping (p), before) << index;
        EXPECT_EQ (Access::currentPad (p).seed, seedBefore) << index;
    }
}

TEST_F (PresetLibrary, SteppingWrapsOverFactoryAndUserPresets)
{
    auto& p = *processor;
    addUserPresets ({ userPreset ("Mine", "User"), userPreset ("Yours", "User") });
    const auto total = factoryCount + 2;

    struct Case
    {
        int start; // -1: a record from outside the library is current
        int step;
        int expected;
    };

    // With total at 282, the expected index is (start + step + total) % total when that sum is not
    // negative: 0 - 1 + 282 gives 281, and 281 + 1 + 282 gives 0. A larger backward step leaves
    // the index alone, as 3 - 286 + 282 = -1 shows. The largest int step needs a 64-bit sum: 5 +
    // 2147483647 + 282 = 2147483934, which leaves 72.
    const Case cases[] = {
        { 0, 1, 1 },
        { 0, -1, total - 1 },
        { total - 1, 1, 0 },
        { factoryCount - 1, 1, factoryCount }, // into the user presets
        { -1, 1, 1 },                          // no current preset counts as 0
        { 10, total, 10 },
        { 3, -total - 4, 3 }, // 3 + step + total < 0: nothing loads
        { 5, std::numeric_limits<int>::max(), (int) ((5 + (juce::int64) std::numeric_limits<int>::max() + total) % total) },
        { 5, std::numeric_limits<int>::min(), 5 },
    };

    for (const auto& c : cases)
    {
        if (c.start >= 0)
        {
            p.loadFactoryPreset (c.start);
        }
        else
        {
            // Loads a known preset first, then overwrites its index, so the rest of the current
            // record stays that of preset 0. Counting from -1 literally would end at 0 instead of
            // the expected 1.
            p.loadFactoryPreset (0);
            // The index is changed under the callback lock, which is released at the end of this
            // block, before the step is taken.
            const juce::ScopedLock lock (p.getCallbackLock());
            Access::library (p).current().index = -1;
        }

        p.loadNextFactoryPreset (c.step);
        EXPECT_EQ (p.getCurrentFactoryPresetIndex(), c.expected) << "from " << c.start << " by " << c.step;
    }
}

TEST_F (PresetLibrary, PresetDataCopiesStoredRecordsOrCapturesTheLiveState)
{
    auto& p = *processor;
    addUserPresets ({ userPreset ("Mine", "Dusk", 1234) });
    // Makes 42 the live state. The copies taken below must not disturb it, since the later checks
    // still expect preset 42.
    p.loadFactoryPreset (42);

    const auto factory = p.getPresetData (3);
    EXPECT_EQ (factory.name, "Soft Walnut Sky");
    EXPECT_EQ (factory.seed, 10736896 + 3);

    const auto user = p.getPresetData (factoryCount);
    EXPECT_EQ (user.name, "Mine");
    EXPECT_EQ (user.category, "Dusk");
    EXPECT_EQ (user.seed, 1234);

    // One user preset makes 280 the last valid index, so 281 is the first to fall through to the
    // live state. Preset 42 is in the third bank of 20, hence the category FX.
    for (const int index : { -5, -1, factoryCount + 1, std::numeric_limits<int>::max() })
    {
        const auto live = p.getPresetData (index);
        EXPECT_EQ (live.name, p.getPresetData (42).name) << index;
        EXPECT_EQ (live.category, "FX") << index;
        EXPECT_EQ (live.seed, p.getPresetData (42).seed) << index;
    }
}

//==============================================================================
TEST_F (PresetLibrary, CategoriesStartWithTheBrowserWordsThenBanksThenUserCategories)
{
    auto& p = *processor;
    // Three browser words come first, then 14 banks, which at 20 presets each make up the 280
    // factory presets.
    const auto fixed = strings ({ "All Presets", "Favourites", "User", "Pads", "Atmospheres", "FX", "Bells & Mallets", "Leads", "Motion",
                                  "Plucks", "Keys", "Basses", "Textures", "Drones", "Rhythmic", "Organic", "Formants" });

    EXPECT_EQ (p.getFactoryCategories(), fixed);

    // Dusk appears twice but is listed once, in order of first appearance. Pads, User and
    // Favourites are already in the list, while pads differs in letter case and so gets its own
    // entry.
    addUserPresets ({ userPreset ("a", "Dusk"), userPreset ("b", "pads"), userPreset ("c", "User"), userPreset ("d", "Pads"),
                      userPreset ("e", "Dusk"), userPreset ("f", "Favourites"), userPreset ("g", "Cinema") });

    auto expected = fixed;
    expected.addArray (strings ({ "Dusk", "pads", "Cinema" }));
    EXPECT_EQ (p.getFactoryCategories(), expected);
}

TEST_F (PresetLibrary, NamesUnderACategoryPutFavouritesFirst)
{
    auto& p = *processor;
    addUserPresets ({ userPreset ("Mine", "Dusk"), userPreset ("Velvet Ember", "User"), userPreset ("Yours", "Pads") });
    // A reference into the library, so assigning to it changes what the processor sees. An id is
    // F: or U: for factory or user, followed by the preset name.
    auto& favourites = Access::library (p).favouriteList();

    // The lambda is called on the spot, so padsInOrder is the finished list of the first bank,
    // indices 0 to 19, in stored order.
    const auto padsInOrder = [&p]
    {
        juce::StringArray names;
        for (int i = 0; i < 20; ++i)
            names.add (p.getPresetData (i).name);
        return names;
    }();

    struct Case
    {
        const char* what;
        juce::StringArray favourites;
        juce::String category;
        std::function<juce::StringArray()> expected;
    };

    const Case cases[] = {
        { "no favourites, no favourites list", {}, "Favourites", [] { return juce::StringArray(); } },
        { "a favourite factory pad comes first", strings ({ "F:Velvet Ember" }), "Pads",
          [&]
          {
              // Velvet Ember is at index 1, so it moves from there to the front and the others
              // keep their order. The user preset filed under Pads follows the whole bank; the
              // user's own Velvet Ember is filed under User and stays out.
              auto names = padsInOrder;
              names.remove (1);
              names.insert (0, "Velvet Ember");
              names.add ("Yours");
              return names;
          } },
        { "factory favourites before user favourites, each in list order",
          strings ({ "U:Mine", "F:Felt Horizon", "F:Amber Memory", "U:Velvet Ember" }), "Favourites",
          [] {
              // Library order decides, not the order of marking: factory indices 0 and 11 come
              // first, then user indices 280 and 281, although U:Mine was marked first.
              return strings ({ "Amber Memory", "Felt Horizon", "Mine", "Velvet Ember" });
          } },
        { "ids compare with letter case and kind", strings ({ "f:Amber Memory", "U:Amber Memory", "F:mine" }), "Favourites",
          [] { return juce::StringArray(); } },
        { "User lists every user preset", strings ({ "U:Yours" }), "User",
          [] {
              return strings ({ "Yours", "Mine", "Velvet Ember" });
          } },
        { "a user category", {}, "Dusk", [] { return strings ({ "Mine" }); } },
        { "an unknown category", {}, "Nowhere", [] { return juce::StringArray(); } },
        { "category words compare with letter case", {}, "pads", [] { return juce::StringArray(); } },
    };

    for (const auto& c : cases)
    {
        // Replaces the whole list, so no favourite carries over from the case before.
        favourites = c.favourites;
        EXPECT_EQ (p.getFactoryPresetNames (c.category), c.expected()) << c.what;
    }

    // This id matches a category word rather than a preset, so nothing moves to the front and the
    // list keeps index order.
    favourites = strings ({ "F:Formants" });
    const auto all = p.getFactoryPresetNames ("All Presets");
    EXPECT_EQ (all.size(), factoryCount + 3);
    EXPECT_EQ (all[0], p.getPresetData (0).name);
    // Position 281 is the second user preset, which shares its name with factory preset 1.
    EXPECT_EQ (all[factoryCount + 1], "Velvet Ember");
    EXPECT_EQ (all.indexOf ("Velvet Ember"), 1) << "listed once for the factory preset and once for the user's";
    EXPECT_EQ (p.getFactoryPresetNames ("All Pads"), all);
}

TEST_F (PresetLibrary, FindingAPresetIndexByCategoryAndName)
{
    auto& p = *processor;
    addUserPresets ({ userPreset ("Mine", "Dusk"), userPreset ("Velvet Ember", "User") });
    Access::library (p).favouriteList() = strings ({ "U:Mine" });

    struct Case
    {
        const char* category;
        const char* name;
        int expected;
    };

    // The search returns the lowest matching index, or -1 for no match. Mine is filed under Dusk
    // yet is found under User as well, because User accepts a user preset of another category.
    // Restricting to User also makes the second Velvet Ember reachable, at 281 instead of 1.
    const Case cases[] = {
        { "All Presets", "Amber Memory", 0 },
        { "All Pads", "Last Light Resonance", 279 },
        { "Pads", "Velvet Ember", 1 }, // the factory preset wins where both match
        { "All Presets", "Velvet Ember", 1 },
        { "User", "Velvet Ember", factoryCount + 1 },
        { "Favourites", "Felt Horizon", 11 }, // found although not a favourite
        { "Favourites", "Mine", factoryCount },
        { "User", "Mine", factoryCount },
        { "Dusk", "Mine", factoryCount },
        { "Atmospheres", "Amber Memory", -1 }, // wrong category
        { "User", "Amber Memory", -1 },
        { "Pads", "amber memory", -1 }, // names compare with letter case
        { "pads", "Amber Memory", -1 },
        { "All Presets", "Nothing Here", -1 },
        { "", "Amber Memory", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (p.findFactoryPresetIndex (c.category, c.name), c.expected) << c.category << " / " << c.name;
}
