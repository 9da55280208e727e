/*
 * Makes a new preset for the Presets page and installs it as the current sound. A curated
 * variation lists factory presets for the chosen category, draws one with a seeded random
 * generator, applies it and evolves it; the other routes evolve the current sound or ask the
 * processor for a preset of the category. All routes then meet in one tail that applies the record
 * and refreshes the preset bar, the list and the page.
 */
#include "editor/pages/CuratedVariations.h"

#include "editor/pages/PresetsPage.h"
#include "processor/PluginProcessor.h"

namespace halvane::editor
{
namespace curated
{
bool isSpecificCategory (const juce::String& trimmedCategory)
{
    // The comparison is exact, so the text has to be trimmed first: "User" with a trailing space
    // would count as a specific category.
    return trimmedCategory.isNotEmpty() && trimmedCategory != "All Presets" && trimmedCategory != "User" && trimmedCategory != "Favourites";
}

juce::String listingCategory (const juce::String& trimmedCategory)
{
    return isSpecificCategory (trimmedCategory) ? trimmedCategory : juce::String ("All Presets");
}

std::vector<int> candidates (const juce::StringArray& listedNames, int factoryCount, const juce::String& chosenCategory,
                             const std::function<int (const juce::String&)>& indexOfName,
                             const std::function<juce::String (int)>& categoryOfIndex)
{
    const auto specific = isSpecificCategory (chosenCategory);
    std::vector<int> result;

    for (const auto& name : listedNames)
    {
        const auto index = indexOfName (name);

        // With 100 factory presets, 0 to 99 pass, while -1 and 100 are dropped.
        if (index < 0 || index >= factoryCount)
            continue;

        if (specific && categoryOfIndex (index) != chosenCategory)
            continue;

        result.push_back (index);
    }

    return result;
}

juce::int64 drawSeed (int candidateCount, const void* address, juce::uint32 milliseconds) noexcept
{
    const auto low = (juce::uint32) (reinterpret_cast<juce::pointer_sized_uint> (address) & 0xffffffffu);
    // Unsigned arithmetic, so a large product wraps without harm. For 3 candidates, a low address
    // word of 0 and a counter of 1: 23757 XOR 1 = 23756.
    const auto bits = ((juce::uint32) candidateCount * 7919u) ^ low ^ milliseconds;
    return (juce::int64) (juce::int32) bits;
}

juce::String variationName (const juce::String& baseName) { return "Variation - " + baseName; }
} // namespace curated

//==============================================================================
void PresetsPage::createInspiredPreset (bool evolve, bool curatedVariation)
{
    HalvaneStrellAudioProcessor::PresetData record;

    // Tested first, so evolve has no effect when both flags are set.
    if (curatedVariation)
    {
        const auto chosen = categoryBox.getText().trim();
        const auto listing = curated::listingCategory (chosen);
        const auto pool = curated::candidates (
            processorRef.getFactoryPresetNames (listing), processorRef.getBuiltInFactoryPresetCount(), chosen,
            [this, &listing] (const juce::String& name) { return processorRef.findFactoryPresetIndex (listing, name); },
            [this] (int index) { return processorRef.getPresetData (index).category; });

        HalvaneStrellAudioProcessor::PresetData base;

        if (pool.empty())
        {
            base = processorRef.createInspiredPresetForCategory (listing);
        }
        else
        {
            // nextInt returns 0 to size - 1 and needs a size above zero, which the empty check
            // above ensures.
            juce::Random random (curated::drawSeed ((int) pool.size(), this, juce::Time::getMillisecondCounter()));
            base = processorRef.getPresetData (pool[(size_t) random.nextInt ((int) pool.size())]);
        }

        // The base becomes the current sound first; the variation then evolves from it.
        const auto baseName = base.name;
        const auto baseCategory = base.category;
        processorRef.applyPresetData (base);

        record = processorRef.evolveCurrentPadPreset();
        // Replaces whatever name the evolved record came with, and the next line its category, so
        // the result stays filed with its base.
        record.name = curated::variationName (baseName);
        record.category = baseCategory;
    }
    else if (evolve)
    {
        record = processorRef.evolveCurrentPadPreset();
    }
    else
    {
        record = processorRef.createInspiredPresetForCategory (categoryBox.getText());
    }

    // The record is applied before the calls below, so that the bar, the remembered preset and the
    // page are brought up to date after the change of sound.
    processorRef.applyPresetData (record);

    editorRef.showCurrentPresetInBar();
    editorRef.rememberCurrentPreset();

    presetList.deselectAllRows();
    syncFromProcessor();
}
} // namespace halvane::editor
