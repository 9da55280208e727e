#!/usr/bin/env bash
# The one list of Debian 12 packages the project uses, by purpose. Installs the missing ones of the
# sets named, and nothing else:
#   scripts/install-packages.sh build              what scripts/setup.sh needs to build the plug-in
#   scripts/install-packages.sh build tests        ... plus the tests (Xvfb, Clang, GoogleTest, ...)
#   scripts/install-packages.sh windows            the Windows cross build and its Wine smoke test
#   scripts/install-packages.sh --list SET...      prints the packages of the sets, one a line
# Needs root only when something is missing: it uses sudo when the user is not root and sudo
# exists, and otherwise stops with a line saying what to run. Waits up to HALVANE_APT_LOCK_WAIT
# seconds (default 600) for another apt or dpkg to finish.
set -euo pipefail

set_build=(
    juce-modules-source cmake g++ make pkg-config
)
set_tests=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # Editor tests open real windows on a virtual display and draw text.
    xvfb xauth fonts-dejavu-core
    # libFuzzer and the sanitizer builds; the format check.
    clang libclang-rt-14-dev clang-format
)
set_windows=(
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    mingw-w64-x86-64-dev mingw-w64-tools libz-mingw-w64-dev
    # `apt-get source` for the static libpng/libjpeg.
    dpkg-dev xz-utils debian-archive-keyring
    # The smoke test shows the editor on a virtual display of its own.
    wine64 xvfb
)

usage() { echo "usage: $0 [--list] build|tests|windows..." >&2; exit 2; }

list_only=0
if [[ "${1:-}" == "--list" ]]; then
    list_only=1
    shift
fi
(( $# > 0 )) || usage

packages=()
for set in "$@"; do
    case "$set" in
        build)   packages+=("${set_build[@]}") ;;
        tests)   packages+=("${set_tests[@]}") ;;
        windows) packages+=("${set_windows[@]}") ;;
        *)       usage ;;
    esac
done

if (( list_only )); then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f '${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
(( ${#missing[@]} > 0 )) || exit 0

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null 2>&1; then
        echo "error: ${#missing[@]} Debian packages are missing and installing them needs root (there is no sudo): as root, run '$(cd "$(dirname "$0")" && pwd)/install-packages.sh $*', then this command again." >&2
        exit 1
    fi
    as_root=(sudo)
fi

echo "Installing ${#missing[@]} Debian packages (sets: $*) and what they depend on: ${missing[*]}"

# Another apt or dpkg (an unattended upgrade, a second terminal) may hold a lock for a while. apt
# waits for dpkg's lock itself; for its own list and archive locks it gives up at once, so those
# are retried here.
lock_wait=${HALVANE_APT_LOCK_WAIT:-600}
deadline=$((SECONDS + lock_wait))

apt_get() {
    local errors
    errors=$(mktemp)
    while :; do
        if "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
               apt-get -q -o "DPkg::Lock::Timeout=$lock_wait" "$@" </dev/null 2>"$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return 0
        fi
        cat "$errors" >&2
        if grep -q 'Could not get lock' "$errors" && (( SECONDS < deadline )); then
            echo "Another apt or dpkg holds its lock: trying again in 10 s (waiting $lock_wait s at most)."
            sleep 10
            continue
        fi
        rm -f "$errors"
        return 1
    done
}

apt_get update
apt_get install -y --no-install-recommends --no-upgrade "${missing[@]}"
