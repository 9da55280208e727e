#pragma once

// Inputs for the generic pages' drawing code without an editor: parameter values from a table (ids not
// in it take the fallback, like ids missing from the tree), and a given activity, clock and LFO reading.

#include "editor/pages/generic/XPageInputs.h"

#include <map>
#include <string>

namespace halvane::test::editor
{
struct XPageParameters
{
    std::map<std::string, float> values;

    XPageParameters& set (const std::string& id, float value)
    {
        values[id] = value;
        return *this;
    }

    // The performance mode 0-3 as the tree stores it, normalised.
    XPageParameters& mode (int index) { return set ("performanceMode", (float) index / 3.0f); }

    halvane::editor::xpage::PaintInputs inputs (float activity = 0.0f, float phase = 0.0f) const
    {
        halvane::editor::xpage::PaintInputs in;
        in.parameter = [table = values] (const char* id, float fallback)
        {
            const auto found = table.find (id);
            return found != table.end() ? found->second : fallback;
        };
        in.activity = activity;
        in.phase = phase;
        return in;
    }
};
} // namespace halvane::test::editor
