#!/usr/bin/env bash
# The Windows build under Wine: cross-builds the plug-in, zt4-render and the Windows tests
# (build-windows.sh --tests), then runs the audio kernels' tests and the host tests headless (Wine's
# null graphics driver) and the editor's on a virtual display, exchanging saved states and renders with
# the Linux build's host tests (the build directory's, built here when missing). Exits 77 (skipped)
# when Wine cannot be had.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
WINDOWS_BUILD_DIR="${ZT4_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"

install_dependencies wine xvfb openbox x11-utils
if ! command -v wine >/dev/null; then
    echo "SKIP: wine is not installed"
    exit 77
fi

"$ROOT/scripts/build-windows.sh" --tests
linux_tests="$BUILD_DIR/tests/zt4-vst3-host-tests"
if [ ! -x "$linux_tests" ]; then
    configure -DZT4_BUILD_TESTS=ON
    build --target zt4-vst3-host-tests
fi
windows_tests="$WINDOWS_BUILD_DIR/tests/windows/zt4-windows-host-tests.exe"
windows_unit_tests="$WINDOWS_BUILD_DIR/tests/windows/zt4-windows-unit-tests.exe"

# A Wine prefix of its own, made once: without Mono and Gecko (nothing here needs them, and their
# installers would ask), with the null graphics driver unless a test needs the display. Debian's Wine
# runs 64-bit programs as plain "wine".
export WINEPREFIX="$WINDOWS_BUILD_DIR/wine" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
    wineserver --wait
fi
graphics() {
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
    wineserver --wait
}

exchange="$WINDOWS_BUILD_DIR/exchange"
rm -rf "$exchange"
mkdir -p "$exchange"
export ZT4_EXCHANGE_DIR="$exchange"
status=0

echo "== Linux: the state, the test signal and the renderer's output of every program"
env -u DISPLAY "$linux_tests" --gtest_filter='CrossPlatform.*-CrossPlatform.EditorOpensAndDraws' || status=1

echo "== Windows under Wine: the audio path's kernels on every instruction set"
graphics null
env -u DISPLAY wine "$windows_unit_tests" || status=1

echo "== Windows under Wine: the host tests, the Linux state and renders"
env -u DISPLAY ZT4_EXCHANGE_DIR="Z:$exchange" wine "$windows_tests" || status=1

echo "== Linux: the Windows state"
env -u DISPLAY "$linux_tests" --gtest_filter='CrossPlatform.RestoresTheOtherPlatformsState' || status=1

echo "== Windows under Wine on a virtual display: the editor"
source "$ROOT/tests/virtual_display.sh"
# Windows keeps a window inside the screen, and the host test asks for the editor's largest size.
if start_virtual_display 2048x1536; then
    graphics x11
    ZT4_EXCHANGE_DIR="Z:$exchange" wine "$windows_tests" \
        --gtest_filter='CrossPlatform.EditorOpensAndDraws:Vst3Host.EditorOpensResizesAndClosesDuringPlayback' || status=1
    graphics null
    # Its window manager ends killed, which is no failure here.
    stop_virtual_display || true
else
    echo "SKIP: no virtual display for the editor"
fi
ls "$exchange"/*.png 2>/dev/null || true
exit $status
