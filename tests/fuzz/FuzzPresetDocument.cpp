// Arbitrary text as a preset document: reading keeps every value finite and in the clamped ranges,
// the record survives a trip through its own document unchanged, and applying it keeps the plug-in sane.

#include "FuzzSupport.h"

using namespace halvane;
using namespace halvane::fuzz;

namespace
{
// Compares through the field table, so a field without a row there goes unchecked. Equality is
// exact, floats included: a value that shifts slightly in writing or reading counts as a change,
// and a NaN would never equal itself.
bool sameRecord (PresetData a, PresetData b)
{
    for (const auto& field : presetFieldTable())
    {
        if (field.floatRef != nullptr && *field.floatRef (a) != *field.floatRef (b))
            return false;
        if (field.intRef != nullptr && *field.intRef (a) != *field.intRef (b))
            return false;
        if (field.boolRef != nullptr && *field.boolRef (a) != *field.boolRef (b))
            return false;
        if (field.textRef != nullptr && *field.textRef (a) != *field.textRef (b))
            return false;
        if (field.seedRef != nullptr && *field.seedRef (a) != *field.seedRef (b))
            return false;
    }

    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = Harness::get().processor;
    const auto xml = parseBoundedXml (data, size);

    // Input that does not parse or has another root tag is a normal outcome, not a failure.
    if (xml == nullptr || ! xml->hasTagName ("HALVANE_STRELL_PRESET"))
        return 0;

    const auto record = processor.valueTreeToPresetData (juce::ValueTree::fromXml (*xml));
    // Comes before the range checks because a NaN passes them: std::abs (NaN) > 1.0f is false.
    expectFiniteRecord (record, "document read");

    for (size_t slot = 0; slot < 12; ++slot)
    {
        if (record.matrixSource[slot] < 0 || record.matrixSource[slot] > 11 || record.matrixTarget[slot] < 0
            || record.matrixTarget[slot] > 187 || std::abs (record.matrixAmount[slot]) > 1.0f)
            fail ("matrix slot out of range");

        // Source 0 or target 0 makes a slot inactive, as does an amount of 0.0005 or less. An
        // enabled slot read with 0.0004 must therefore come back as exactly 0, while 0.0006 may
        // stay if source and target are set.
        const auto active = record.matrixEnabled[slot] && record.matrixSource[slot] != 0 && record.matrixTarget[slot] != 0
                            && std::abs (record.matrixAmount[slot]) > 0.0005f;
        if (! active && record.matrixAmount[slot] != 0.0f)
            fail ("inactive matrix slot keeps an amount");
    }

    if (record.delayType < 0 || record.delayType > 2 || record.reverbType < 0 || record.reverbType > 2 || record.lfo1Shape < 0
        || record.lfo1Shape > 3 || record.lfo2Shape < 0 || record.lfo2Shape > 3 || record.lfo3Shape < 0 || record.lfo3Shape > 3)
        fail ("clamped choice out of range");

    // Goes through text and the same bounded parser as the input, so number formatting is tested
    // along with the field mapping.
    const auto written = processor.presetDataToValueTree (record).toXmlString();
    const auto reread = parseBoundedXml (written);

    if (reread == nullptr || ! sameRecord (record, processor.valueTreeToPresetData (juce::ValueTree::fromXml (*reread))))
        fail ("a record read from a document does not survive its own document");

    // The processor lives for the whole run, so the applied record stays in it when the next input
    // arrives.
    processor.applyPresetData (record);
    expectSaneProcessor (processor);
    return 0;
}
