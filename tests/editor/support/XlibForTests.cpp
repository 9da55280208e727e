#include "editor/support/XlibForTests.h"

#include <dlfcn.h>

namespace halvane::test::editor
{
namespace
{
// Loaded by name, like JUCE does, so the test needs neither Xlib's headers nor a link against it.
using XInitThreadsFn = int (*)();
using XErrorHandlerFn = int (*) (void*, void*);
using XSetErrorHandlerFn = XErrorHandlerFn (*) (XErrorHandlerFn);

int ignoreXError (void*, void*) { return 0; }
} // namespace

void prepareXlibForTests()
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);

    if (library == nullptr)
        return;

    if (auto initThreads = reinterpret_cast<XInitThreadsFn> (dlsym (library, "XInitThreads")))
        initThreads();

    if (auto setErrorHandler = reinterpret_cast<XSetErrorHandlerFn> (dlsym (library, "XSetErrorHandler")))
        setErrorHandler (ignoreXError);

    // Kept loaded for the whole run, as JUCE keeps its own handle.
}
} // namespace halvane::test::editor
