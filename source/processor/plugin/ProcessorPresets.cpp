/*
 * Moves whole presets between three holders: the host parameters, the edited record in currentPad,
 * and the library's list with its note of which entry is current. Loading goes through
 * applyPresetData, which writes a record out to the parameters, overlays their live values on it
 * and hands the result to the engine; capturing lays the live values over a copy of currentPad
 * instead. Callers that know a list position fill in index and isFactory after applyPresetData
 * returns, because it resets both. One index numbers the whole library, factory entries first and
 * user entries after them.
 */
#include "processor/PluginProcessor.h"
#include "processor/engine/PerformancePolicy.h"
#include "processor/preset/PresetDocument.h"

// The processor's preset calls: applying and capturing records, and the preset library's operations with
// the callback lock where the bookkeeping or the sound changes. File work and list changes happen
// outside the lock.

using namespace halvane;

//==============================================================================
juce::ValueTree HalvaneStrellAudioProcessor::presetDataToValueTree (const PresetData& preset) const
{
    // The namespace must be spelled out: the bare name would find this member first and call
    // itself without end.
    return halvane::presetDataToValueTree (preset);
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::valueTreeToPresetData (const juce::ValueTree& tree) const
{
    return halvane::valueTreeToPresetData (tree);
}

//==============================================================================
void HalvaneStrellAudioProcessor::applyPresetData (const PresetData& data)
{
    // The lock is re-entrant, so loadFactoryPreset and makeUserPresetCurrent can already hold it
    // when they call this.
    const juce::ScopedLock lock (getCallbackLock());

    // `data` may be one of our own records (the current preset, a bank entry): work from a copy.
    PresetData record (data);

    panicPadVoices();

    const auto& fields = presetFieldTable();

    // The order holds indexes into the field table, so parameters are written in that order and
    // not in the table's own.
    for (const auto index : presetParameterWriteOrder())
    {
        const auto& field = fields[(size_t) index];
        const juce::String id (field.parameterId);

        switch (field.kind)
        {
            case FieldKind::toggle:
            case FieldKind::matrixEnabled: setBoolParameter (id, *field.boolRef (record)); break;

            case FieldKind::choice:
            case FieldKind::matrixSource:
            case FieldKind::matrixTarget: setChoiceParameter (id, *field.intRef (record)); break;

            case FieldKind::stepped:
            {
                // The integer goes through the same engine-to-position mapping as the float
                // fields. A position that is not finite becomes 0, the bottom of the parameter's
                // range, so these kinds do not rely on the parameter to refuse it.
                const auto position = positionForEngineValue (field, (float) *field.intRef (record));
                setFloatParameter (id, std::isfinite (position) ? position : 0.0f);
                break;
            }

            case FieldKind::unit:
            case FieldKind::attackTime:
            case FieldKind::decayTime:
            case FieldKind::sustainLevel:
            case FieldKind::releaseTime:
                // A non-finite value reaches the parameter, which takes its default position instead.
                setFloatParameter (id, positionForEngineValue (field, *field.floatRef (record)));
                break;

            case FieldKind::linear:
            case FieldKind::gatedDepth:
            case FieldKind::matrixAmount:
            case FieldKind::filterCutoff:
            case FieldKind::noiseCutoff:
            case FieldKind::auraRate:
            case FieldKind::modulationRate:
            {
                const auto position = positionForEngineValue (field, *field.floatRef (record));
                setFloatParameter (id, std::isfinite (position) ? position : 0.0f);
                break;
            }

            // No parameter carries these; they reach the edited preset only because the whole
            // record is moved into currentPad after the loop.
            case FieldKind::text:
            case FieldKind::seed: break;
        }
    }

    // Moving comes after the last parameter write, since the loop reads from the record. The live
    // values are then laid over it, so where a parameter snapped or refused what it was given, the
    // edited preset follows the parameter and not the stored number.
    currentPad = std::move (record);
    applyLiveParameterValues (currentPad, liveParameterSources);

    // A record applied without a list position stays at -1, which loadNextFactoryPreset later
    // counts from as if it were 0.
    library.current().index = -1;
    library.current().isFactory = false;

    makeCurrentPadLive();
}

// Takes no lock itself: applyPresetData calls it with the callback lock held, and another caller
// must hold it too, as it changes both the engine and the current name and category. currentPad
// has to be complete beforehand.
void HalvaneStrellAudioProcessor::makeCurrentPadLive()
{
    engine.takePreset (currentPad);
    library.current().name = currentPad.name;
    library.current().category = currentPad.category;
    syncHalvaneEngineFromPad();
}

//==============================================================================
HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::captureCurrentPresetData() const
{
    // Start from the edited preset for everything no parameter feeds (the seed above all). Only this copy
    // needs the callback lock: the parameters are read from their atomics once it is released.
    auto r = [this]
    {
        const juce::ScopedLock lock (getCallbackLock());
        PresetData copy (currentPad);
        const auto& current = library.current();
        // The library's current name and category win over those inside the pad, which serve only
        // when the library's are empty.
        copy.name = current.name.isNotEmpty() ? current.name : currentPad.name;
        copy.category = current.category.isNotEmpty() ? current.category : currentPad.category;
        return copy;
    }();

    // From the edited preset's envelope as copied, before anything below changes the record.
    const auto adsr = getMappedAdsrParameters (r, liveParameterSources);

    PresetData defaults;
    // The edited preset's mode is dropped for the record's default here, so any other value in the
    // result has to come from the live pass at the end.
    r.performanceMode = defaults.performanceMode;

    // The macros and effect settings fall back to the record's defaults rather than the edited preset.
    static const auto macroAndEffectFields = []
    {
        // Looked up once, on the first call, and kept: the table indexes serve later captures
        // without searching by name again. Entries must be toggles or float fields, because the
        // loop below writes through boolRef or floatRef and no other accessor.
        std::vector<int> indexes;
        for (const auto* id : { "halvane",
                                "drift",
                                "tone",
                                "motion",
                                "depth",
                                "width",
                                "space",
                                "air",
                                "warmth",
                                "chorus",
                                "ensemble",
                                "dimension",
                                "reverb",
                                "sparkleGlowEnabled",
                                "chorusAmount",
                                "ensembleAmount",
                                "dimensionAmount",
                                "reverbAmount",
                                "sparkleAmount",
                                "glowAmount" })
            indexes.push_back (findPresetFieldByParameter (id));
        return indexes;
    }();

    const auto& fields = presetFieldTable();

    for (const auto i : macroAndEffectFields)
    {
        const auto index = (size_t) i;
        const auto& field = fields[index];
        // The sources run parallel to the field table, so one index picks both the field and its
        // atomic. A null source means no live value can be read.
        const auto* source = liveParameterSources.fields[index];
        const auto raw = source != nullptr ? source->load (std::memory_order_relaxed) : 0.0f;
        const auto usable = source != nullptr && std::isfinite (raw);

        // The raw value is stored as it stands, without mapping. A toggle is on from 0.5 upwards:
        // 0.5 reads as on, 0.49 as off. A missing source or a value that is not finite gives the
        // default.
        if (field.kind == FieldKind::toggle)
            *field.boolRef (r) = usable ? raw >= 0.5f : *field.boolRef (defaults);
        else
            *field.floatRef (r) = usable ? raw : *field.floatRef (defaults);
    }

    // Replaces the envelope copied from currentPad with the mapped one worked out earlier from
    // that same copy.
    r.attack = adsr.attack;
    r.decay = adsr.decay;
    r.sustain = adsr.sustain;
    r.release = adsr.release;

    // Runs last, so for a field it writes, the live value overrides what the steps above put
    // there.
    applyLiveParameterValues (r, liveParameterSources);
    return r;
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::captureEffectivePresetDataForDisplay() const
{
    // Works on a captured copy, so the limits show in the display without changing currentPad or
    // the parameters.
    auto r = captureCurrentPresetData();
    applyPerformanceCpuPolicyToPad (r);
    // The mode is clamped to 0 to 3 before it selects a cap, and the cap only lowers: with a cap
    // of 4, 7 voices show as 4 and 2 stay 2.
    r.unisonVoices = juce::jmin (r.unisonVoices, getPerformanceUnisonCap (juce::jlimit (0, 3, r.performanceMode)));
    return r;
}

//==============================================================================
void HalvaneStrellAudioProcessor::ensureFactoryPresetsBuilt() const { library.ensureFactoryPresetsBuilt(); }
// Gives the size of the whole numbering that loadNextFactoryPreset wraps around, user entries
// included; getBuiltInFactoryPresetCount gives where the user entries begin.
int HalvaneStrellAudioProcessor::getNumFactoryPresets() const { return library.getNumPresets(); }
int HalvaneStrellAudioProcessor::getBuiltInFactoryPresetCount() const { return library.getNumFactoryPresets(); }

int HalvaneStrellAudioProcessor::getCurrentFactoryPresetIndex() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return library.current().index;
}

juce::String HalvaneStrellAudioProcessor::getCurrentPresetName() const
{
    // The returned copy is made before the lock is released, so the caller never reads the shared
    // string itself.
    const juce::ScopedLock lock (getCallbackLock());
    return library.current().name;
}

juce::String HalvaneStrellAudioProcessor::getCurrentPresetCategory() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return library.current().category;
}

bool HalvaneStrellAudioProcessor::isCurrentPresetFactory() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return library.current().isFactory;
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::getPresetData (int index) const
{
    if (const auto* stored = library.findPreset (index))
        return *stored;

    // An index with no entry yields the sound as it is now, not an empty record.
    return captureCurrentPresetData();
}

void HalvaneStrellAudioProcessor::loadFactoryPreset (int index)
{
    const auto* stored = library.findPreset (index);

    // An unknown index leaves the sound and the current entry untouched.
    if (stored == nullptr)
        return;

    // Held across both the apply and the index update, so a reader taking the lock cannot see the
    // passing -1.
    const juce::ScopedLock lock (getCallbackLock());

    applyPresetData (*stored);

    auto& current = library.current();
    current.index = index;
    // With 40 factory presets, index 39 is a factory entry and index 40 the first user one.
    current.isFactory = index < library.getNumFactoryPresets();
    current.name = currentPad.name;
    current.category = currentPad.category;
}

void HalvaneStrellAudioProcessor::loadNextFactoryPreset (int step)
{
    // Built before the count is read, and before the lock is taken.
    library.ensureFactoryPresetsBuilt();

    const juce::ScopedLock lock (getCallbackLock());

    const auto total = (juce::int64) library.getNumPresets();

    if (total <= 0)
        return;

    // An unlisted preset counts as index 0. With 50 presets, a step of 1 from there gives 51 % 50
    // = 1, and a step of -1 gives 49 % 50 = 49, the last entry.
    const auto current = (juce::int64) juce::jmax (0, library.current().index);

    // Wide arithmetic, so no step can overflow; a step below -total still lands on a negative
    // remainder, which loads nothing.
    const auto next = (current + step + total) % total;

    if (next >= 0)
        loadFactoryPreset ((int) next);
}

juce::StringArray HalvaneStrellAudioProcessor::getFactoryCategories() const { return library.getFactoryCategories(); }

juce::StringArray HalvaneStrellAudioProcessor::getFactoryPresetNames (const juce::String& category) const
{
    return library.getFactoryPresetNames (category);
}

int HalvaneStrellAudioProcessor::findFactoryPresetIndex (const juce::String& category, const juce::String& name) const
{
    return library.findFactoryPresetIndex (category, name);
}

//==============================================================================
juce::File HalvaneStrellAudioProcessor::getUserPresetDirectory() const { return PresetLibrary::getUserPresetDirectory(); }
void HalvaneStrellAudioProcessor::reloadUserPresetsFromDisk() { library.reloadUserPresetsFromDisk(); }

void HalvaneStrellAudioProcessor::makeUserPresetCurrent (const PresetData& preset, int userIndex)
{
    const juce::ScopedLock lock (getCallbackLock());

    applyPresetData (preset);

    auto& current = library.current();
    current.isFactory = false;
    // userIndex counts from the first user entry: with 40 factory presets, user entry 3 becomes
    // 43, the number loadFactoryPreset and getPresetData accept.
    current.index = library.getNumFactoryPresets() + userIndex;
    current.name = preset.name;
    current.category = preset.category;
}

bool HalvaneStrellAudioProcessor::saveCurrentPresetToFile (const juce::File& file, const juce::String& name, const juce::String& category)
{
    // The factory count is the offset for user indexes, so the list has to exist before
    // makeUserPresetCurrent adds to it.
    library.ensureFactoryPresetsBuilt();

    auto preset = captureCurrentPresetData();
    const auto userIndex = library.saveUserPreset (file, preset, name, category);

    // A negative index reports a failed save; the current preset then keeps its name and position.
    if (userIndex < 0)
        return false;

    // Saving applies the record again, with the same panicPadVoices call and parameter writes as a
    // load.
    makeUserPresetCurrent (preset, userIndex);
    return true;
}

bool HalvaneStrellAudioProcessor::currentPresetFitsInAFile (const juce::String& name, const juce::String& category) const
{
    // Tests the same capture a save would write, so the answer can change as parameters move.
    return PresetLibrary::fitsInAPresetFile (captureCurrentPresetData(), name, category);
}

bool HalvaneStrellAudioProcessor::loadUserPresetFromFile (const juce::File& file)
{
    library.ensureFactoryPresetsBuilt();

    PresetData preset;

    // Reading fills a local record, so a file that is refused changes nothing that is playing.
    if (! library.readUserPresetFile (file, preset))
        return false;

    makeUserPresetCurrent (preset, library.storeUserPreset (preset));
    return true;
}

//==============================================================================
juce::String HalvaneStrellAudioProcessor::makePresetFavouriteId (const juce::String& name, bool isFactory) const
{
    return PresetLibrary::makePresetFavouriteId (name, isFactory);
}

bool HalvaneStrellAudioProcessor::isPresetFavourite (const juce::String& name, bool isFactory) const
{
    return library.isPresetFavourite (name, isFactory);
}

bool HalvaneStrellAudioProcessor::isCurrentPresetFavourite() const
{
    juce::String name;
    bool isFactory = false;

    {
        // Name and flag are copied together under one lock, so they describe the same preset; the
        // lookup then runs without holding up the audio callback.
        const juce::ScopedLock lock (getCallbackLock());
        name = library.current().name;
        isFactory = library.current().isFactory;
    }

    return library.isPresetFavourite (name, isFactory);
}

juce::File HalvaneStrellAudioProcessor::getPresetFavouritesFile() const { return PresetLibrary::getPresetFavouritesFile(); }
void HalvaneStrellAudioProcessor::loadPresetFavouritesFromDisk() { library.loadPresetFavouritesFromDisk(); }
bool HalvaneStrellAudioProcessor::savePresetFavouritesToDisk() const { return library.savePresetFavouritesToDisk(); }

bool HalvaneStrellAudioProcessor::toggleCurrentPresetFavourite()
{
    juce::String name;
    bool isFactory = false;

    {
        const juce::ScopedLock lock (getCallbackLock());
        name = library.current().name;
        isFactory = library.current().isFactory;
    }

    // A favourite is keyed by name and factory flag, not by index, so it does not depend on list
    // positions.
    return library.toggleFavourite (name, isFactory);
}

//==============================================================================
HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::evolveCurrentPadPreset()
{
    // Returns a new record and leaves the playing sound alone; it is heard only once passed to
    // applyPresetData.
    return library.evolvePreset (captureCurrentPresetData(), juce::Random::getSystemRandom());
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::createInspiredPresetForCategory (const juce::String& category)
{
    return library.createInspiredPreset (category);
}

HalvaneStrellAudioProcessor::PresetData HalvaneStrellAudioProcessor::createRandomPadPreset() { return library.createRandomPadPreset(); }
