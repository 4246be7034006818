#!/usr/bin/env bash
# The standalone application starts, shows its window and exits cleanly on a machine without a sound
# card: ALSA is given an empty configuration and no JACK server runs. It needs a display, so it runs
# under a virtual X server (see virtual_display.sh); without Xvfb and openbox the check is skipped.
set -u
app="$1"
failures=0

source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Settings go to a throw-away home; the empty ALSA configuration defines no device at all.
export HOME="$work/home"
mkdir -p "$HOME"
: > "$work/asound.conf"
export ALSA_CONFIG_PATH="$work/asound.conf"
unset JACK_DEFAULT_SERVER

# Options that end before any window opens need no display.
if ! "$app" --help | grep -q "quit-after-start"; then
    echo "FAIL --help"; failures=$((failures + 1))
fi
"$app" --frobnicate >/dev/null 2>&1
code=$?
if [ $code -ne 2 ]; then
    echo "FAIL an unknown option exits with 2, not $code"; failures=$((failures + 1))
fi

start_virtual_display || exit $?
trap 'stop_virtual_display; rm -rf "$work"' EXIT

SECONDS=0
timeout 60 "$app" --quit-after-start >"$work/out.txt" 2>"$work/err.txt"
code=$?
echo "standalone: exit $code after ${SECONDS}s: $(cat "$work/out.txt")"
if [ $code -ne 0 ]; then
    echo "FAIL exit code $code"; sed 's/^/  stderr: /' "$work/err.txt" | tail -20; failures=$((failures + 1))
fi
if ! grep -q '^window "ZT-4 Multiband Fuzz" shown, [0-9]*x[0-9]*, processor "ZT-4 Multiband Fuzz", audio device none$' "$work/out.txt"; then
    echo "FAIL the window was not reported shown with the processor and no audio device"; failures=$((failures + 1))
fi
if [ ! -f "$HOME/.config/ZT-4 Multiband Fuzz.settings" ]; then
    echo "FAIL no settings written on exit"; failures=$((failures + 1))
fi

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
