# Cross toolchain for the Windows x64 build with Debian's MinGW-w64 (posix threads).
#
# The static libpng/libjpeg that scripts/build-windows.sh builds live outside the MinGW sysroot:
# pass their install prefix as HALVANE_WIN_DEPS_PREFIX (cache variable or environment).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_halvane_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${_halvane_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_halvane_triple}-g++-posix)
set(CMAKE_RC_COMPILER  ${_halvane_triple}-windres)

if(NOT HALVANE_WIN_DEPS_PREFIX AND DEFINED ENV{HALVANE_WIN_DEPS_PREFIX})
    set(HALVANE_WIN_DEPS_PREFIX "$ENV{HALVANE_WIN_DEPS_PREFIX}")
endif()
# try_compile projects re-read this file; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HALVANE_WIN_DEPS_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_halvane_triple})
if(HALVANE_WIN_DEPS_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH "${HALVANE_WIN_DEPS_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Ship one self-contained DLL: no libstdc++/libgcc/winpthread/zlib DLLs beside it. The VST3
# target is a MODULE library, so the module flags matter; the smoke loader is an executable.
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")

# JUCE is a host package (its juceaide runs on the build machine), so the package search above
# cannot see it: point at Debian's copy unless the caller already did.
if(NOT JUCE_DIR)
    file(GLOB _halvane_juce_dirs /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    if(_halvane_juce_dirs)
        list(GET _halvane_juce_dirs 0 _halvane_juce_dir)
        set(JUCE_DIR "${_halvane_juce_dir}" CACHE PATH "Host JUCE CMake package folder")
    endif()
endif()
