#pragma once

// The preset library: the factory bank, the user preset files, the favourites, the current-preset
// bookkeeping and the generators. One index space: factory presets first, user presets after them, -1 for
// none. Message thread only; the audio thread never touches the library. The library takes no lock: the
// processor holds its callback lock around applying a preset with its bookkeeping and around reading the
// bookkeeping, and does file work and list changes outside it.

#include "processor/preset/PresetData.h"

#include <vector>

namespace halvane
{
// Whether a file is a regular file, after links. Nothing else is opened as a preset or favourites file: a
// device or a directory named like one would never end or exhaust the host, and opening a FIFO blocks until
// someone writes to it.
bool isRegularFile (const juce::File& file);

class PresetLibrary
{
public:
    // The preset the plug-in sounds: its index, whether it is a factory preset, its name and category.
    struct CurrentPreset
    {
        int index = -1;
        bool isFactory = true;
        juce::String name { "Ethereal Horizons" };
        juce::String category { "All Presets" };
    };

    PresetLibrary() = default;

    //==============================================================================
    // Presets by index.
    void ensureFactoryPresetsBuilt() const;
    int getNumPresets() const;        // factory and user presets together
    int getNumFactoryPresets() const; // factory presets only
    // The stored preset at an index, or null for an index that names none.
    const PresetData* findPreset (int index) const;

    CurrentPreset& current() noexcept { return currentPreset; }
    const CurrentPreset& current() const noexcept { return currentPreset; }

    //==============================================================================
    // Browser lists.
    juce::StringArray getFactoryCategories() const;
    juce::StringArray getFactoryPresetNames (const juce::String& category) const;
    int findFactoryPresetIndex (const juce::String& category, const juce::String& name) const;

    //==============================================================================
    // User preset files.
    static juce::File getUserPresetDirectory();
    void reloadUserPresetsFromDisk();
    // False when the file is missing, unreadable or not a preset document.
    bool readUserPresetFile (const juce::File& file, PresetData& result) const;
    // Names the record (sanitised name, "User Strell" and "User" for empty ones), writes it whole to the file
    // with the preset extension and stores it; the user index, or -1 when nothing could be written.
    // Nothing is written when the document would be larger than any preset file that is read.
    int saveUserPreset (const juce::File& file, PresetData& preset, const juce::String& name, const juce::String& category);
    // Whether the record, named as saveUserPreset names it, makes a document small enough to be read back.
    static bool fitsInAPresetFile (PresetData preset, const juce::String& name, const juce::String& category);
    // A user preset is known by its name: the first of that name is replaced in place, else it is appended.
    int storeUserPreset (const PresetData& preset);

    //==============================================================================
    // Favourites.
    static juce::String makePresetFavouriteId (const juce::String& name, bool isFactory);
    bool isPresetFavourite (const juce::String& name, bool isFactory) const;
    static juce::File getPresetFavouritesFile();
    // A favourites file that is there but cannot be read (too large, not a regular file, unreadable) is
    // skipped, and from then on never written over: saving fails while it stands.
    void loadPresetFavouritesFromDisk();
    bool savePresetFavouritesToDisk() const; // false when the file could not be replaced
    // True when the preset is a favourite afterwards. When the file cannot be written the list is left as
    // it was, so the result then equals the mark before the call.
    bool toggleFavourite (const juce::String& name, bool isFactory);

    //==============================================================================
    // Generators. Each returns a new record and applies nothing; each takes the number in its name from the
    // counter and moves it on.
    PresetData evolvePreset (const PresetData& current, juce::Random& random);
    PresetData createInspiredPreset (const juce::String& category);
    PresetData createInspiredPresetWith (const juce::String& category, juce::Random& generator, juce::int64 seed);
    PresetData createRandomPadPreset();
    PresetData createRandomPadPresetWith (juce::Random& generator, juce::int64 seed);

    //==============================================================================
    // The lists and the counter as they stand (the factory bank may not be built yet), for the host-state
    // restore and for tests that arrange a library.
    std::vector<PresetData>& factoryPresetList() noexcept { return factoryPresets; }
    const std::vector<PresetData>& factoryPresetList() const noexcept { return factoryPresets; }
    std::vector<PresetData>& userPresetList() noexcept { return userPresets; }
    const std::vector<PresetData>& userPresetList() const noexcept { return userPresets; }
    juce::StringArray& favouriteList() noexcept { return presetFavourites; }
    const juce::StringArray& favouriteList() const noexcept { return presetFavourites; }
    int& generatedPresetCounter() noexcept { return presetCounter; }

private:
    int presetCounter = 1;
    CurrentPreset currentPreset;

    // The bank is computed lazily by const accessors, hence mutable.
    mutable std::vector<PresetData> factoryPresets;
    std::vector<PresetData> userPresets;
    juce::StringArray presetFavourites;
    mutable bool favouritesFileSkipped = false; // cleared by the first save once the file has gone

    JUCE_DECLARE_NON_COPYABLE (PresetLibrary)
};
} // namespace halvane
