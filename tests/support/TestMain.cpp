/*
 * Program entry that hands its arguments to the shared test runner.
 */
#include "support/TestProgram.h"

int main (int argc, char** argv) { return halvane::test::runTestProgram (argc, argv); }
