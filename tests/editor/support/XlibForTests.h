#pragma once

namespace halvane::test::editor
{
// A plain main gets neither XInitThreads nor an X error handler from JUCE (only JUCE applications do),
// so the first harmless X error would end the process. Call before anything touches X. Does nothing
// when libX11 is not installed.
void prepareXlibForTests();
} // namespace halvane::test::editor
