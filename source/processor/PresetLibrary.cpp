#include "PluginProcessor.h"
#include "PresetMapping.h"
#include "FactoryBank.h"

#include <cstring>

// The preset library: factory bank, current-preset bookkeeping, browser lists, user preset files
// and favourites. Everything here runs on the message thread. File work and list changes happen
// outside the callback lock; the lock is held only to apply a preset with its bookkeeping and to
// read the bookkeeping.

namespace
{
const juce::String allPresetsCategory { "All Presets" };
const juce::String allPadsCategory { "All Pads" };
const juce::String favouritesCategory { "Favourites" };
const juce::String userCategory { "User" };
const juce::String defaultUserPresetName { "User Strell" };
const juce::String presetFileExtension { ".hspreset" };
const juce::Identifier presetDocumentType { "HALVANE_STRELL_PRESET" };

// Line breaks and other control characters are dropped from names read from files or typed by the
// user, so a name can never split a line of the favourites file or forge a second id.
bool isControlCharacter (juce::juce_wchar c) noexcept
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
}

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
void HalvaneStrellAudioProcessor::ensureFactoryPresetsBuilt() const
{
    halvane::factory::buildFactoryBank (factoryPresets);
}

int HalvaneStrellAudioProcessor::getNumFactoryPresets() const
{
    ensureFactoryPresetsBuilt();
    return (int) (factoryPresets.size() + userPresets.size());
}

int HalvaneStrellAudioProcessor::getBuiltInFactoryPresetCount() const
{
    ensureFactoryPresetsBuilt();
    return (int) factoryPresets.size();
}

int HalvaneStrellAudioProcessor::getCurrentFactoryPresetIndex() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return currentFactoryPresetIndex;
}

juce::String HalvaneStrellAudioProcessor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return currentPresetName;
}

juce::String HalvaneStrellAudioProcessor::getCurrentPresetCategory() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return currentPresetCategory;
}

bool HalvaneStrellAudioProcessor::isCurrentPresetFactory() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return currentPresetIsFactory;
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::getPresetData (int index) const
{
    ensureFactoryPresetsBuilt();

    const auto factoryCount = (int) factoryPresets.size();

    if (index >= 0 && index < factoryCount)
        return factoryPresets[(size_t) index];

    const auto userIndex = (juce::int64) index - factoryCount;

    if (userIndex >= 0 && userIndex < (juce::int64) userPresets.size())
        return userPresets[(size_t) userIndex];

    return captureCurrentPresetData();
}

void HalvaneStrellAudioProcessor::loadFactoryPreset (int index)
{
    ensureFactoryPresetsBuilt();

    const auto factoryCount = (int) factoryPresets.size();
    const auto total = factoryCount + (int) userPresets.size();

    if (index < 0 || index >= total)
        return;

    const juce::ScopedLock lock (getCallbackLock());

    const auto isFactory = index < factoryCount;
    applyPresetData (isFactory ? factoryPresets[(size_t) index] : userPresets[(size_t) (index - factoryCount)]);

    currentFactoryPresetIndex = index;
    currentPresetIsFactory = isFactory;
    currentPresetName = currentPad.name;
    currentPresetCategory = currentPad.category;
}

void HalvaneStrellAudioProcessor::loadNextFactoryPreset (int step)
{
    ensureFactoryPresetsBuilt();

    const juce::ScopedLock lock (getCallbackLock());

    const auto total = (juce::int64) factoryPresets.size() + (juce::int64) userPresets.size();

    if (total <= 0)
        return;

    const auto current = (juce::int64) juce::jmax (0, currentFactoryPresetIndex);

    // Wide arithmetic, so no step can overflow; a step below -total still lands on a negative
    // remainder, which loads nothing.
    const auto next = (current + step + total) % total;

    if (next >= 0)
        loadFactoryPreset ((int) next);
}

//==============================================================================
juce::StringArray HalvaneStrellAudioProcessor::getFactoryCategories() const
{
    ensureFactoryPresetsBuilt();

    juce::StringArray categories { allPresetsCategory, favouritesCategory, userCategory };

    for (const auto& preset : factoryPresets)
        categories.addIfNotAlreadyThere (preset.category);

    for (const auto& preset : userPresets)
        categories.addIfNotAlreadyThere (preset.category);

    return categories;
}

juce::StringArray HalvaneStrellAudioProcessor::getFactoryPresetNames (const juce::String& category) const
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

int HalvaneStrellAudioProcessor::findFactoryPresetIndex (const juce::String& category, const juce::String& name) const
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
juce::File HalvaneStrellAudioProcessor::getUserPresetDirectory() const
{
    const auto directory = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                               .getChildFile ("Pellory Modular")
                               .getChildFile ("Halvane Strell X")
                               .getChildFile ("Presets");

    // A failure shows later, when a file in it cannot be read or written.
    (void) directory.createDirectory();
    return directory;
}

bool HalvaneStrellAudioProcessor::readUserPresetFile (const juce::File& file, PresetData& result) const
{
    if (! file.existsAsFile())
        return false;

    // Parsed from the bytes in memory by the bounded reader: with no file behind the parser a document
    // type declaration can never make it open another file, and a hostile file cannot crash or hang it.
    juce::MemoryBlock content;

    if (! file.loadFileAsData (content))
        return false;

    const auto xml = halvane::parseBoundedXml (content.getData(), content.getSize());

    if (xml == nullptr)
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid() || ! tree.hasType (presetDocumentType))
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

void HalvaneStrellAudioProcessor::reloadUserPresetsFromDisk()
{
    userPresets.clear();

    const auto files = getUserPresetDirectory().findChildFiles (juce::File::findFiles, false, "*" + presetFileExtension,
                                                                juce::File::FollowSymlinks::yes);

    for (const auto& file : files)
    {
        PresetData preset;
        if (readUserPresetFile (file, preset))
            userPresets.push_back (std::move (preset));
    }
}

int HalvaneStrellAudioProcessor::storeUserPreset (const PresetData& preset)
{
    // A user preset is known by its name: the first entry of that name is replaced in place.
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

void HalvaneStrellAudioProcessor::makeUserPresetCurrent (const PresetData& preset, int userIndex)
{
    const juce::ScopedLock lock (getCallbackLock());

    applyPresetData (preset);
    currentPresetIsFactory = false;
    currentFactoryPresetIndex = (int) factoryPresets.size() + userIndex;
    currentPresetName = preset.name;
    currentPresetCategory = preset.category;
}

bool HalvaneStrellAudioProcessor::saveCurrentPresetToFile (const juce::File& file, const juce::String& name,
                                                           const juce::String& category)
{
    ensureFactoryPresetsBuilt();

    auto preset = captureCurrentPresetData();
    const auto cleanName = sanitisePresetName (name);
    preset.name = cleanName.isEmpty() ? defaultUserPresetName : cleanName;
    preset.category = category.isEmpty() ? userCategory : category;

    const auto target = file.hasFileExtension (presetFileExtension) ? file : file.withFileExtension (presetFileExtension);

    // No file at all (a cancelled chooser): nothing to write, rather than a path made up from nothing.
    if (target == juce::File())
        return false;

    const auto xml = presetDataToValueTree (preset).createXml();

    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream text;
    xml->writeTo (text, {});

    if (! replaceFileWhole (target, text.getData(), text.getDataSize()))
        return false;

    makeUserPresetCurrent (preset, storeUserPreset (preset));
    return true;
}

bool HalvaneStrellAudioProcessor::loadUserPresetFromFile (const juce::File& file)
{
    ensureFactoryPresetsBuilt();

    PresetData preset;

    if (! readUserPresetFile (file, preset))
        return false;

    makeUserPresetCurrent (preset, storeUserPreset (preset));
    return true;
}

//==============================================================================
juce::String HalvaneStrellAudioProcessor::makePresetFavouriteId (const juce::String& name, bool isFactory) const
{
    // Sanitised here too: the current name may come from a host state or a caller's record.
    return (isFactory ? "F:" : "U:") + sanitisePresetName (name);
}

bool HalvaneStrellAudioProcessor::isPresetFavourite (const juce::String& name, bool isFactory) const
{
    return presetFavourites.contains (makePresetFavouriteId (name, isFactory));
}

bool HalvaneStrellAudioProcessor::isCurrentPresetFavourite() const
{
    juce::String name;
    bool isFactory = false;

    {
        const juce::ScopedLock lock (getCallbackLock());
        name = currentPresetName;
        isFactory = currentPresetIsFactory;
    }

    return isPresetFavourite (name, isFactory);
}

juce::File HalvaneStrellAudioProcessor::getPresetFavouritesFile() const
{
    return getUserPresetDirectory().getChildFile ("Favourites.txt");
}

void HalvaneStrellAudioProcessor::loadPresetFavouritesFromDisk()
{
    presetFavourites.clear();

    const auto file = getPresetFavouritesFile();

    if (! file.existsAsFile())
        return;

    presetFavourites.addLines (file.loadFileAsString());
    presetFavourites.removeEmptyStrings (true);
    presetFavourites.trim();
}

bool HalvaneStrellAudioProcessor::savePresetFavouritesToDisk() const
{
    // UTF-8 without a byte-order mark, CR LF between ids and none after the last.
    const auto text = presetFavourites.joinIntoString ("\r\n");
    const auto* utf8 = text.toRawUTF8();

    return replaceFileWhole (getPresetFavouritesFile(), utf8, std::strlen (utf8));
}

bool HalvaneStrellAudioProcessor::toggleCurrentPresetFavourite()
{
    juce::String name;
    bool isFactory = false;

    {
        const juce::ScopedLock lock (getCallbackLock());
        name = currentPresetName;
        isFactory = currentPresetIsFactory;
    }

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
