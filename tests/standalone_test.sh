#!/usr/bin/env bash
# The standalone application starts, shows its window and exits cleanly on a machine without a sound
# card: ALSA is given an empty configuration and no JACK server runs. It needs a display, so it runs
# under a virtual X server with a window manager (under a bare X server the framework's window code
# fails on a missing atom); without Xvfb and openbox the check is skipped.
set -u
app="$1"
failures=0

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
if [ ! -s "$work/display" ]; then
    echo "FAIL Xvfb did not start: $(cat "$work/xvfb.log")"
    exit 1
fi
export DISPLAY=":$(cat "$work/display")"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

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
