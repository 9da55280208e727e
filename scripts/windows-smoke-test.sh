#!/usr/bin/env bash
# Smoke test of the Windows build under Wine.
#
#   scripts/windows-smoke-test.sh [BUILD_DIR]     (default: build-win; run build-windows.sh first)
#
# Checks the DLL's exports, imports and version resource, then runs tests/windows' loader, which
# drives the plug-in as a VST3 host does and shows its editor in a window. Wine gets a virtual X
# display of its own (Xvfb) for the editor; when Xvfb is not installed the editor part is skipped,
# on a "SKIP" line, and everything else runs without a display. Installs the Windows package set if
# anything in it is missing (scripts/install-packages.sh). Wine's prefix and home folder live in
# BUILD_DIR (wine-prefix, wine-home): nothing is written to the user's home. Exits non-zero on any
# failure. HALVANE_SMOKE_ALLOW_SILENCE=1 makes "silent after a note-on" a warning instead of a failure.
set -euo pipefail

root_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${1:-"$root_dir/build-win"}
build_dir=$(cd "$build_dir" && pwd)

dll="$build_dir/HalvaneStrellX_artefacts/Release/VST3/Halvane Strell X.vst3/Contents/x86_64-win/Halvane Strell X.vst3"
loader="$build_dir/tests/windows/halvane_vst3_smoke_loader.exe"

passed=0
failed=0
check() { # check <description> <command...>
    local what=$1
    shift
    if "$@"; then
        echo "PASS $what"
        passed=$((passed + 1))
    else
        echo "FAIL $what"
        failed=$((failed + 1))
    fi
}

for f in "$dll" "$loader"; do
    [[ -f "$f" ]] || { echo "error: $f not found: run scripts/build-windows.sh first" >&2; exit 1; }
done

#-------------------------------------------------------------------------------------------------
"$root_dir/scripts/install-packages.sh" windows

#-------------------------------------------------------------------------------------------------
# The module as a file: what a host and the Windows loader see before any code runs.
pe_dump=$(x86_64-w64-mingw32-objdump -p "$dll")

check "DLL is a PE32+ x86-64 image" grep -q 'file format pei-x86-64' <<<"$pe_dump"

exports=$(awk '/\[Ordinal\/Name Pointer\] Table/ { on = 1; next } on && NF == 0 { exit } on { print $NF }' \
              <<<"$pe_dump" | sort | tr '\n' ' ')
echo "     exports: $exports"
check "exports exactly ExitDll, GetPluginFactory and InitDll" test "$exports" = "ExitDll GetPluginFactory InitDll "

imports=$(awk '/DLL Name:/ { print $3 }' <<<"$pe_dump" | sort -f | tr '\n' ' ')
echo "     imports: $imports"
# Windows' own DLLs only: the C++ runtime, pthreads, zlib, libpng and libjpeg are linked in.
system_dlls='^(advapi32|bcrypt|comctl32|comdlg32|crypt32|d2d1|d3d11|dwmapi|dwrite|dxgi|gdi32|gdiplus|imm32|iphlpapi|kernel32|msvcrt|netapi32|ntdll|ole32|oleaut32|opengl32|rpcrt4|setupapi|shcore|shell32|shlwapi|ucrtbase|user32|userenv|usp10|uxtheme|version|winhttp|wininet|winmm|ws2_32|wsock32|api-ms-win-[a-z0-9-]+)\.dll$'
foreign=$(tr ' ' '\n' <<<"$imports" | grep -v '^$' | grep -Eiv "$system_dlls" || true)
[[ -z "$foreign" ]] || echo "     not a Windows system DLL: $foreign"
check "imports only Windows system DLLs" test -z "$foreign"
check "imports something (the import table was read)" grep -qi 'kernel32.dll' <<<"$imports"

resources=$(x86_64-w64-mingw32-windres -J coff -O rc -i "$dll" 2>&1 || true)
for field in 'FileVersion|1.0.1' 'ProductVersion|1.0.1' 'CompanyName|Pellory Audio' 'ProductName|Halvane Strell X'; do
    check "version resource: ${field%%|*} \"${field#*|}\"" \
        grep -qF "VALUE \"${field%%|*}\", \"${field#*|}\"" <<<"$resources"
done

#-------------------------------------------------------------------------------------------------
# Headless Wine in a private prefix; its server is ended whatever happens below.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[[ -x "$wine" ]] || wine=$(command -v wine64)
[[ -x "$wineserver" ]] || wineserver=$(command -v wineserver)

export WINEPREFIX="$build_dir/wine-prefix"
export WINEDEBUG=-all
# No Mono or Gecko install prompts in a fresh prefix, and no desktop integration: winemenubuilder
# would add menu entries and file associations to the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine links the prefix's user folders to the home folder's: give it one of its own.
wine_home="$build_dir/wine-home"
mkdir -p "$wine_home"
export HOME="$wine_home" XDG_CONFIG_HOME="$wine_home/.config" XDG_DATA_HOME="$wine_home/.local/share" \
       XDG_CACHE_HOME="$wine_home/.cache"
unset DISPLAY WAYLAND_DISPLAY

xvfb_pid=""
trap '"$wineserver" -k 2>/dev/null || true; [[ -z "$xvfb_pid" ]] || kill "$xvfb_pid" 2>/dev/null || true' EXIT

# The editor needs a display, and never the user's: a virtual one, started before anything of Wine
# so that its server and desktop process see it too. -displayfd lets Xvfb take a free display
# number itself, so runs in parallel (and xvfb-run -a elsewhere) cannot pick the same one.
if command -v Xvfb >/dev/null; then
    display_file="$build_dir/xvfb-display"
    rm -f "$display_file"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >"$build_dir/xvfb.log" 2>&1 </dev/null &
    xvfb_pid=$!
    for _ in $(seq 200); do
        grep -qE '^[0-9]+$' "$display_file" 2>/dev/null && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if grep -qE '^[0-9]+$' "$display_file" 2>/dev/null; then
        export DISPLAY=":$(head -n1 "$display_file")"
        echo "PASS virtual X display $DISPLAY for the editor"
        passed=$((passed + 1))
    else
        echo "FAIL Xvfb did not start a virtual X display:"
        cat "$build_dir/xvfb.log"
        failed=$((failed + 1))
        export HALVANE_SMOKE_NO_EDITOR="Xvfb did not start"
    fi
else
    export HALVANE_SMOKE_NO_EDITOR="no virtual X display: Xvfb is not installed (Debian package xvfb)"
fi

wine_log="$build_dir/wine-boot.log"
if timeout 300 "$wine" wineboot --init >"$wine_log" 2>&1; then
    echo "PASS Wine prefix ready"
    passed=$((passed + 1))
else
    echo "FAIL Wine prefix could not be set up:"
    cat "$wine_log"
    failed=$((failed + 1))
fi

# Windows paths work in Wine through the Z: drive, which maps to /.
win_dll="Z:${dll//\//\\}"
loader_log="$build_dir/windows-smoke-loader.log"
set +e
# Well inside the stage's two minutes, so that a hang (an editor waiting on its messages) fails.
timeout 90 "$wine" "$loader" "$win_dll" 2>&1 | tee "$loader_log"
loader_rc=${PIPESTATUS[0]}
set -e

# Console output from Wine ends lines with CR LF.
summary=$(tr -d '\r' <"$loader_log" | grep -E '^loader: [0-9]+ passed, [0-9]+ failed$' | tail -n1 || true)
if [[ -n "$summary" ]]; then
    read -r loader_passed loader_failed < <(sed -E 's/^loader: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/' <<<"$summary")
    passed=$((passed + loader_passed))
    failed=$((failed + loader_failed))
fi
if [[ -z "$summary" || $loader_rc -ne 0 && ${loader_failed:-0} -eq 0 ]]; then
    echo "FAIL the loader did not finish (exit code $loader_rc)"
    failed=$((failed + 1))
fi

skipped=$(tr -d '\r' <"$loader_log" | grep -c '^SKIP ' || true)
(( skipped == 0 )) || echo "     $skipped skipped (the SKIP lines above)"

echo "smoke: $passed passed, $failed failed"
(( failed == 0 ))
