#include "host/HostHarness.h"
#include "editor/support/XlibForTests.h"
#include "support/TestProgram.h"

int main (int argc, char** argv)
{
    // The editor test opens the plug-in's window: Xlib must be ready for threads, and a harmless X error
    // must not end the run.
    halvane::test::editor::prepareXlibForTests();

    return halvane::test::runTestProgram (argc, argv,
                                          []
                                          {
                                              halvane::host::StderrCapture capture;
                                              const auto result = RUN_ALL_TESTS();
                                              halvane::host::releaseFormatManager();
                                              return result;
                                          });
}
