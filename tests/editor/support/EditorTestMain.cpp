#include "editor/support/XlibForTests.h"
#include "support/TestProgram.h"

int main (int argc, char** argv)
{
    // Windows open under Xvfb: Xlib ready for threads, harmless X errors ignored.
    halvane::test::editor::prepareXlibForTests();
    return halvane::test::runTestProgram (argc, argv);
}
