#include "processor/library/PresetLibrary.h"
#include "processor/library/FactoryBank.h"
#include "processor/preset/PresetDocument.h"

#include <cstring>
#include <filesystem>

// The preset library: factory bank, browser lists, user preset files and favourites. Everything here
// runs on the message thread.

namespace halvane
{
namespace
{
const juce::String allPresetsCategory { "All Presets" };
const juce::String allPadsCategory { "All Pads" };
const juce::String favouritesCategory { "Favourites" };
const juce::String userCategory { "User" };
const juce::String defaultUserPresetName { "User Strell" };
const juce::String presetFileExtension { ".hspreset" };

// Line breaks and other control characters are dropped from names read from files or typed by the
// user, so a name can never split a line of the favourites file or forge a second id.
bool isControlCharacter (juce::juce_wchar c) noexcept { return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029; }

juce::String sanitisePresetName (const juce::String& name)
{
    auto clean = true;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
        if (isControlCharacter (p.getAndAdvance()))
            clean = false;

    if (clean)
        return name;

    juce::String result;
    result.preallocateBytes (name.getNumBytesAsUTF8());

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! isControlCharacter (c))
            result += juce::String::charToString (c);
    }

    return result;
}

// A preset is a few kB and the favourites a line per preset: far more than this is no file of ours.
constexpr juce::int64 maximumFileBytes = 1 << 20;

// Only a regular file is read, and only up to the cap.
bool readSmallRegularFile (const juce::File& file, juce::MemoryBlock& content)
{
    if (! isRegularFile (file) || file.getSize() > maximumFileBytes)
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    content.reset();
    // One byte past the cap tells a file that grew after the size check.
    return in.readIntoMemoryBlock (content, maximumFileBytes + 1) <= (size_t) maximumFileBytes && ! in.getStatus().failed();
}

bool matchesAnyPreset (const juce::String& category) noexcept
{
    return category == allPresetsCategory || category == allPadsCategory || category == favouritesCategory;
}

// Replaces `target` with exactly these bytes, or leaves it as it was. The bytes go to a hidden
// sibling first (named so that no preset scan picks it up), which is checked for its full length
// before it is moved over the target: a short write on a full disk never replaces a good file.
bool replaceFileWhole (const juce::File& target, const void* data, size_t numBytes)
{
    const auto partial = target.getParentDirectory().getNonexistentChildFile ("." + target.getFileName(), ".partial", false);
    juce::TemporaryFile temporary (target, partial);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (data, numBytes))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64) numBytes)
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}
} // namespace

//==============================================================================
namespace
{
std::filesystem::path pathOf (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.getFullPathName().toWideCharPointer();
#else
    return file.getFullPathName().toRawUTF8();
#endif
}

// Whether anything at all stands at the file's path: a link to nowhere counts, and so does an entry
// whose status cannot be read.
bool hasEntryAt (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::symlink_status (pathOf (file), error).type() != std::filesystem::file_type::not_found;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (pathOf (file), error); // follows links to their target
}

//==============================================================================
void PresetLibrary::ensureFactoryPresetsBuilt() const { factory::buildFactoryBank (factoryPresets); }

int PresetLibrary::getNumPresets() const
{
    ensureFactoryPresetsBuilt();
    return (int) (factoryPresets.size() + userPresets.size());
}

int PresetLibrary::getNumFactoryPresets() const
{
    ensureFactoryPresetsBuilt();
    return (int) factoryPresets.size();
}

const PresetData* PresetLibrary::findPreset (int index) const
{
    ensureFactoryPresetsBuilt();

    const auto factoryCount = (int) factoryPresets.size();

    if (index >= 0 && index < factoryCount)
        return &factoryPresets[(size_t) index];

    const auto userIndex = (juce::int64) index - factoryCount;

    if (userIndex >= 0 && userIndex < (juce::int64) userPresets.size())
        return &userPresets[(size_t) userIndex];

    return nullptr;
}

//==============================================================================
juce::StringArray PresetLibrary::getFactoryCategories() const
{
    ensureFactoryPresetsBuilt();

    juce::StringArray categories { allPresetsCategory, favouritesCategory, userCategory };

    for (const auto& preset : factoryPresets)
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& preset : userPresets)
        categories.addIfNotAlreadyThere (preset.category);

    return categories;
}

juce::StringArray PresetLibrary::getFactoryPresetNames (const juce::String& category) const
{
    ensureFactoryPresetsBuilt();

    juce::StringArray favourites, others;
    const auto onlyFavourites = category == favouritesCategory;

    const auto sort = [&] (const PresetData& preset, bool isFactory)
    {
        if (isPresetFavourite (preset.name, isFactory))
            favourites.add (preset.name);
        else if (! onlyFavourites)
            others.add (preset.name);
    };

    for (const auto& preset : factoryPresets)
        if (matchesAnyPreset (category) || preset.category == category)
            sort (preset, true);

    for (const auto& preset : userPresets)
        if (matchesAnyPreset (category) || category == userCategory || preset.category == category)
            sort (preset, false);

    favourites.addArray (others);
    return favourites;
}

int PresetLibrary::findFactoryPresetIndex (const juce::String& category, const juce::String& name) const
{
    ensureFactoryPresetsBuilt();

    const auto factoryCount = (int) factoryPresets.size();

    for (int i = 0; i < factoryCount; ++i)
    {
        const auto& preset = factoryPresets[(size_t) i];
        if (preset.name == name && (matchesAnyPreset (category) || preset.category == category))
            return i;
    }

    for (size_t j = 0; j < userPresets.size(); ++j)
    {
        const auto& preset = userPresets[j];
        if (preset.name == name && (matchesAnyPreset (category) || category == userCategory || preset.category == category))
            return factoryCount + (int) j;
    }

    return -1;
}

//==============================================================================
juce::File PresetLibrary::getUserPresetDirectory()
{
    const auto directory = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                               .getChildFile ("Pellory Modular")
                               .getChildFile ("Halvane Strell X")
                               .getChildFile ("Presets");

    // A failure shows later, when a file in it cannot be read or written.
    (void) directory.createDirectory();
    return directory;
}

bool PresetLibrary::readUserPresetFile (const juce::File& file, PresetData& result) const
{
    // Parsed from the bytes in memory by the bounded reader: with no file behind the parser a document
    // type declaration can never make it open another file, and a hostile file cannot crash or hang it.
    juce::MemoryBlock content;

    if (! readSmallRegularFile (file, content))
        return false;

    const auto xml = parseBoundedXml (content.getData(), content.getSize());

    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid() || ! tree.hasType (juce::Identifier (presetDocumentTypeName)))
        return false;

    result = valueTreeToPresetData (tree);
    // A document without a name reads with the record's default name; it is named after its file.
    result.name = tree.hasProperty ("name") ? sanitisePresetName (result.name) : juce::String();

    if (result.name.isEmpty())
        result.name = sanitisePresetName (file.getFileNameWithoutExtension());

    if (result.category.isEmpty())
        result.category = userCategory;

    return true;
}

void PresetLibrary::reloadUserPresetsFromDisk()
{
    userPresets.clear();

    const auto files =
        getUserPresetDirectory().findChildFiles (juce::File::findFiles, false, "*" + presetFileExtension, juce::File::FollowSymlinks::yes);

    for (const auto& file : files)
    {
        PresetData preset;
        if (readUserPresetFile (file, preset))
            userPresets.push_back (std::move (preset));
    }
}

int PresetLibrary::storeUserPreset (const PresetData& preset)
{
    for (size_t j = 0; j < userPresets.size(); ++j)
    {
        if (userPresets[j].name == preset.name)
        {
            userPresets[j] = preset;
            return (int) j;
        }
    }

    userPresets.push_back (preset);
    return (int) userPresets.size() - 1;
}

namespace
{
// The record as a save names it: a sanitised name, "User Strell" and "User" for empty ones.
void nameForSaving (PresetData& preset, const juce::String& name, const juce::String& category)
{
    const auto cleanName = sanitisePresetName (name);
    preset.name = cleanName.isEmpty() ? defaultUserPresetName : cleanName;
    preset.category = category.isEmpty() ? userCategory : category;
}

// The document text a save writes; false when none can be made.
bool writeDocument (const PresetData& preset, juce::MemoryOutputStream& text)
{
    const auto xml = presetDataToValueTree (preset).createXml();

    if (xml == nullptr)
        return false;

    xml->writeTo (text, {});
    return true;
}

// A document past the read cap (a name or category brought by a host state) would be skipped by every list
// and by LOAD: saving it would only seem to work.
bool fitsTheReadCap (const juce::MemoryOutputStream& text) noexcept { return (juce::int64) text.getDataSize() <= maximumFileBytes; }
} // namespace

int PresetLibrary::saveUserPreset (const juce::File& file, PresetData& preset, const juce::String& name, const juce::String& category)
{
    nameForSaving (preset, name, category);

    const auto target = file.hasFileExtension (presetFileExtension) ? file : file.withFileExtension (presetFileExtension);

    // No file at all (a cancelled chooser): nothing to write, rather than a path made up from nothing.
    if (target == juce::File())
        return -1;

    juce::MemoryOutputStream text;

    if (! writeDocument (preset, text) || ! fitsTheReadCap (text) || ! replaceFileWhole (target, text.getData(), text.getDataSize()))
        return -1;

    return storeUserPreset (preset);
}

bool PresetLibrary::fitsInAPresetFile (PresetData preset, const juce::String& name, const juce::String& category)
{
    nameForSaving (preset, name, category);
    juce::MemoryOutputStream text;
    return writeDocument (preset, text) && fitsTheReadCap (text);
}

//==============================================================================
juce::String PresetLibrary::makePresetFavouriteId (const juce::String& name, bool isFactory)
{
    // Sanitised here too: the current name may come from a host state or a caller's record.
    return (isFactory ? "F:" : "U:") + sanitisePresetName (name);
}

bool PresetLibrary::isPresetFavourite (const juce::String& name, bool isFactory) const
{
    return presetFavourites.contains (makePresetFavouriteId (name, isFactory));
}

juce::File PresetLibrary::getPresetFavouritesFile() { return getUserPresetDirectory().getChildFile ("Favourites.txt"); }

void PresetLibrary::loadPresetFavouritesFromDisk()
{
    presetFavourites.clear();

    const auto file = getPresetFavouritesFile();

    juce::MemoryBlock content;
    favouritesFileSkipped = false;

    if (! readSmallRegularFile (file, content))
    {
        // Whatever stands there and could not be read may hold the user's favourites: it is never
        // written over.
        favouritesFileSkipped = hasEntryAt (file);
        return;
    }

    presetFavourites.addLines (juce::String::createStringFromData (content.getData(), (int) content.getSize()));
    presetFavourites.removeEmptyStrings (true);
    presetFavourites.trim();
}

bool PresetLibrary::savePresetFavouritesToDisk() const
{
    const auto file = getPresetFavouritesFile();

    // A file skipped when the favourites were read stays as it was, unless it has gone since.
    if (favouritesFileSkipped && hasEntryAt (file))
        return false;

    // UTF-8 without a byte-order mark, CR LF between ids and none after the last.
    const auto text = presetFavourites.joinIntoString ("\r\n");
    const auto* utf8 = text.toRawUTF8();

    if (! replaceFileWhole (file, utf8, std::strlen (utf8)))
        return false;

    favouritesFileSkipped = false; // the file is ours now
    return true;
}

bool PresetLibrary::toggleFavourite (const juce::String& name, bool isFactory)
{
    const auto id = makePresetFavouriteId (name, isFactory);
    const auto previous = presetFavourites;
    const auto wasFavourite = presetFavourites.contains (id);

    if (wasFavourite)
        presetFavourites.removeString (id);
    else
        presetFavourites.addIfNotAlreadyThere (id);

    // The list in memory always matches the file: a failed write undoes the change.
    if (! savePresetFavouritesToDisk())
    {
        presetFavourites = previous;
        return wasFavourite;
    }

    return ! wasFavourite;
}
} // namespace halvane
