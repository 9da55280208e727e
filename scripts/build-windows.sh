#!/usr/bin/env bash
# Cross-builds the Windows x64 VST3 (and its smoke loader) on Debian 12 with MinGW-w64.
#
#   scripts/build-windows.sh [BUILD_DIR]        (default: build-win in the source tree)
#
# Installs the build and Windows package sets if anything in them is missing
# (scripts/install-packages.sh), builds static libpng/libjpeg from Debian's source packages into
# BUILD_DIR/static-deps (network access to the Debian archive on the first run), then configures
# and builds the plug-in.
# Environment: JOBS (parallel jobs, default: cores, at most 4); HALVANE_DEBIAN_MIRROR (archive URI
# for the source packages, default: the one the machine's apt already uses for bookworm main).
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root_dir/build-win"}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)

if [[ -z "${JOBS:-}" ]]; then
    JOBS=$(nproc)
    (( JOBS > 4 )) && JOBS=4
fi

toolchain="$root_dir/cmake/mingw-w64-x86_64.cmake"
deps_dir="$build_dir/static-deps"
deps_prefix="$deps_dir/prefix"

export DEBIAN_FRONTEND=noninteractive

declare -a phase_report=()
phase_start=0
begin_phase() { echo "== $1"; phase_name=$1; phase_start=$SECONDS; }
end_phase() { phase_report+=("$(printf '%-28s %4d s' "$phase_name" $((SECONDS - phase_start)))"); }

#-------------------------------------------------------------------------------------------------
begin_phase "packages"

"$root_dir/scripts/install-packages.sh" build windows
end_phase

#-------------------------------------------------------------------------------------------------
# Debian's JUCE expects system libpng/libjpeg, and Debian ships neither for MinGW.
deps_stamp="$deps_prefix/.halvane-static-deps-1"

begin_phase "static libpng/libjpeg"
if [[ -f "$deps_stamp" ]]; then
    echo "already built: $(cat "$deps_stamp")"
else
    rm -rf "$deps_dir"
    # The same archive the machine installs from, so a mirror or proxy set up there applies too.
    mirror=${HALVANE_DEBIAN_MIRROR:-$(apt-cache policy | awk '$3 == "bookworm/main" { print $2; exit }')}
    if [[ -z "$mirror" ]]; then
        echo "error: no bookworm main archive in apt's sources; set HALVANE_DEBIAN_MIRROR" >&2
        exit 1
    fi
    apt_dir="$deps_dir/apt"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$deps_dir/src"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main" \
        > "$apt_dir/sources.list"

    # Private lists and cache: the machine's apt configuration and state stay untouched.
    apt_private=(
        -o "Dir::Etc::SourceList=$apt_dir/sources.list"
        -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "Acquire::Languages=none"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_private[@]}" update </dev/null
    (cd "$deps_dir/src" && apt-get "${apt_private[@]}" source --only-source libpng1.6 libjpeg-turbo </dev/null)

    jpeg_src=$(find "$deps_dir/src" -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
    png_src=$(find "$deps_dir/src" -maxdepth 1 -type d -name 'libpng1.6-*' | head -n1)
    [[ -d "$jpeg_src" && -d "$png_src" ]] || { echo "error: source packages not unpacked" >&2; exit 1; }

    cmake -S "$jpeg_src" -B "$deps_dir/build/jpeg" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps_prefix" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
    cmake --build "$deps_dir/build/jpeg" -j"$JOBS"
    cmake --install "$deps_dir/build/jpeg"

    # JUCE's loader defines JPEG_INTERNALS, which pulls in jpegint.h ...
    cp "$jpeg_src/jpegint.h" "$deps_prefix/include/"
    # ... and on MinGW does `using jpeglibNamespace::boolean`, so the typedef must not hide
    # behind the rpcndr.h guard.
    sed -i -e '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif[^\n]*/\1/}' \
        "$deps_prefix/include/jconfig.h"
    if grep -q '__RPCNDR_H__' "$deps_prefix/include/jconfig.h"; then
        echo "error: could not unguard the boolean typedef in jconfig.h" >&2
        exit 1
    fi

    cmake -S "$png_src" -B "$deps_dir/build/png" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$deps_prefix" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_USE_STATIC_LIBS=ON
    cmake --build "$deps_dir/build/png" -j"$JOBS"
    cmake --install "$deps_dir/build/png"

    echo "$(basename "$png_src") $(basename "$jpeg_src")" > "$deps_stamp"
fi
end_phase

#-------------------------------------------------------------------------------------------------
begin_phase "configure"
cmake -S "$root_dir" -B "$build_dir" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DHALVANE_WIN_DEPS_PREFIX="$deps_prefix"
end_phase

begin_phase "build"
cmake --build "$build_dir" -j"$JOBS"
end_phase

bundle="$build_dir/HalvaneStrellX_artefacts/Release/VST3/Halvane Strell X.vst3"
dll="$bundle/Contents/x86_64-win/Halvane Strell X.vst3"
[[ -f "$dll" ]] || { echo "error: $dll was not built" >&2; exit 1; }

echo
printf '%s\n' "${phase_report[@]}"
echo "bundle: $bundle"
