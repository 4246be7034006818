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

# The settings keep the plug-in's state as base64 behind its byte count, which the framework's window
# sizes its decoding by. Settings can be damaged or handed around; a damaged count must neither stop the
# application ("-1." threw std::bad_alloc before the window opened) nor make it allocate gigabytes (the
# address space is limited to well below a 2 GB block). It starts from the defaults and saves them, as
# the first start above did.
settings="$HOME/.config/ZT-4 Multiband Fuzz.settings"
saved=$(sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings")
count=${saved%%.*} text=${saved#*.} half=$(( ${#saved} / 2 ))
if [ -z "$saved" ] || [ "$count" = "$saved" ]; then
    echo "FAIL no plug-in state in the settings"; failures=$((failures + 1))
else
    while IFS='|' read -r name damaged; do
        sed -i "s|name=\"filterState\" val=\"[^\"]*\"|name=\"filterState\" val=\"$damaged\"|" "$settings"
        SECONDS=0
        (ulimit -v 1500000; timeout 60 "$app" --quit-after-start >"$work/out.txt" 2>"$work/err.txt")
        code=$?
        now=$(sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings")
        echo "standalone with the state's $name: exit $code after ${SECONDS}s"
        if [ $code -ne 0 ] || ! grep -q '^window "ZT-4 Multiband Fuzz" shown' "$work/out.txt"; then
            echo "FAIL $name: exit code $code"; sed 's/^/  stderr: /' "$work/err.txt" | grep -v -i jack | tail -5
            failures=$((failures + 1))
        elif [ "$now" != "$saved" ]; then
            echo "FAIL $name: the defaults were not saved over it: ${now:0:40}"; failures=$((failures + 1))
        fi
    done <<CASES
size -1|-1.$text
size 2^31 - 1|2147483647.$text
size past the end|$((count + 1000)).$text
truncated|${saved:0:half}
CASES
fi

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
