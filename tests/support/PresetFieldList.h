#pragma once

// Every continuous value of a preset record by name, for tests that must see which fields an
// operation touched. Array elements are named like "motionEnvAttack[2]".

#include "processor/engine/PresetSmoothing.h"

#include <string>
#include <vector>

namespace halvane::test
{
struct NamedValue
{
    std::string name;
    float value;
};

inline std::vector<NamedValue> namedValues (const PresetData& pad)
{
    std::vector<NamedValue> values;

    for (int g = 0; g < numSmoothingGroups; ++g)
    {
        const auto& group = getSmoothingGroup (g);

        for (int i = 0; i < group.numFields; ++i)
            values.push_back ({ group.fields[i].name, pad.*(group.fields[i].field) });

        for (int i = 0; i < group.numArrays; ++i)
            for (int e = 0; e < 4; ++e)
                values.push_back (
                    { std::string (group.arrays[i].name) + "[" + std::to_string (e) + "]", (pad.*(group.arrays[i].field))[(size_t) e] });
    }

    values.push_back ({ "osc1Coarse", (float) pad.osc1Coarse });
    values.push_back ({ "osc2Coarse", (float) pad.osc2Coarse });
    return values;
}

// The names of the values that differ between two records.
inline std::vector<std::string> changedValues (const PresetData& before, const PresetData& after)
{
    const auto a = namedValues (before);
    const auto b = namedValues (after);
    std::vector<std::string> changed;

    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].value != b[i].value)
            changed.push_back (a[i].name);

    return changed;
}
} // namespace halvane::test
