#pragma once

// Field-by-field comparison of two preset records, for the tests of the record mapping.

#include "processor/preset/PresetDocument.h"
#include "processor/preset/PresetMapping.h"

#include <gtest/gtest.h>

namespace halvane::test
{
// Every stored field of `actual` equals `expected`; floats within `relativeTolerance` of their size.
inline void expectSameStoredFields (PresetData expected, PresetData actual, float relativeTolerance, const std::string& context = {})
{
    for (const auto& field : presetFieldTable())
    {
        if (field.floatRef != nullptr)
        {
            const auto e = *field.floatRef (expected);
            EXPECT_NEAR (*field.floatRef (actual), e, std::abs (e) * relativeTolerance + 1.0e-6f) << field.key << ' ' << context;
        }
        else if (field.intRef != nullptr)
        {
            EXPECT_EQ (*field.intRef (actual), *field.intRef (expected)) << field.key << ' ' << context;
        }
        else if (field.boolRef != nullptr)
        {
            EXPECT_EQ (*field.boolRef (actual), *field.boolRef (expected)) << field.key << ' ' << context;
        }
        else if (field.textRef != nullptr)
        {
            EXPECT_EQ (*field.textRef (actual), *field.textRef (expected)) << field.key << ' ' << context;
        }
        else if (field.seedRef != nullptr)
        {
            EXPECT_EQ (*field.seedRef (actual), *field.seedRef (expected)) << field.key << ' ' << context;
        }
    }
}
} // namespace halvane::test
