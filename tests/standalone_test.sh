#!/usr/bin/env bash
# The standalone application on a machine without a sound card (ALSA is given an empty configuration
# and no JACK server runs): --help and --version answer without a display; on virtual screens of a
# laptop's and a desktop's size the window opens whole on the screen, centred, as large as fits up to
# 100 %, under the window class its desktop entry names, with audio settings that are this product's
# (no MIDI inputs), without JACK's complaints about the missing server; the size the user gives it is
# the size it opens at next time, shrunk to fit a smaller screen. Screenshots (xwd) go to SHOTS.
#   standalone_test.sh APP VERSION DESKTOP-ENTRY SHOTS
set -u
app="$1" version="$2" desktop="$3" shots="$4"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

: > "$work/asound.conf"
export ALSA_CONFIG_PATH="$work/asound.conf"
unset JACK_DEFAULT_SERVER

# Options that end before any window opens need no display.
for option in --help -h; do
    output=$(env -u DISPLAY "$app" "$option" 2>&1)
    code=$?
    [ $code -eq 0 ] || fail "$option exits with $code"
    grep -q -- "--quit-after-start" <<<"$output" && grep -q -- "--version" <<<"$output" || fail "$option prints: $output"
done
output=$(env -u DISPLAY "$app" --version 2>&1)
[ "$output" = "zt4-multiband-fuzz $version" ] || fail "--version prints \"$output\""
env -u DISPLAY "$app" --frobnicate >/dev/null 2>&1
code=$?
[ $code -eq 2 ] || fail "an unknown option exits with 2, not $code"

for tool in xwininfo xprop xwd xdotool; do
    command -v "$tool" >/dev/null || { fail "$tool is not installed (scripts/test.sh installs it)"; exit 1; }
done
window_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$window_class" ] || fail "the desktop entry names no StartupWMClass"
mkdir -p "$shots"
settings_name="ZT-4 Multiband Fuzz.settings"

# Waits for a top-level window of that name to be shown; prints its id.
wait_for_window() {
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# "X Y WIDTH HEIGHT" of a window on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}
# The framework's settings are XML; a value is an attribute of a VALUE element.
setting() { sed -n "s/.*<VALUE name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$HOME/.config/$settings_name"; }
check_stderr() {
    grep -qi "jack\|cannot connect to server" "$1" && fail "$2 printed JACK's messages: $(grep -i 'jack\|server' "$1" | head -3)"
}

for screen in 1366x768 1920x1080; do
    screen_width=${screen%x*} screen_height=${screen#*x}
    export HOME="$work/home-$screen"
    mkdir -p "$HOME"
    start_virtual_display "$screen" || exit $?

    # First start: nothing remembered yet.
    "$app" >"$work/out.txt" 2>"$work/err.txt" &
    pid=$!
    if ! id=$(wait_for_window "ZT-4 Multiband Fuzz"); then
        fail "$screen: no window shown: $(tail -5 "$work/err.txt")"
        kill "$pid"; wait "$pid"; stop_virtual_display; continue
    fi
    # The window settles: the framework's first, never shown window goes, and the window manager moves
    # the window to its place (on a busy machine that can take a few seconds).
    sleep 0.5
    id=$(wait_for_window "ZT-4 Multiband Fuzz")
    for _ in $(seq 50); do
        read -r x y width height <<<"$(geometry "$id")"
        centre_x=$(( (screen_width - width) / 2 - x )) centre_y=$(( (screen_height - height) / 2 - y ))
        [ "${centre_x#-}" -le 1 ] && [ "${centre_y#-}" -le 1 ] && break
        sleep 0.1
    done
    echo "$screen: window at $x,$y, ${width}x$height"
    if [ "$x" -lt 0 ] || [ "$y" -lt 0 ] || [ $((x + width)) -gt "$screen_width" ] || [ $((y + height)) -gt "$screen_height" ]; then
        fail "$screen: the window ${width}x$height at $x,$y is not whole on the screen"
    fi
    [ "${centre_x#-}" -le 1 ] && [ "${centre_y#-}" -le 1 ] || fail "$screen: the window is not centred (off by $centre_x,$centre_y)"
    if [ "$screen" = 1366x768 ]; then
        # 100 % does not fit: as large as fits, so it reaches the screen's bottom but for rounding.
        [ $((screen_height - height)) -le 2 ] || fail "$screen: the window is ${height} high, not as high as the screen"
    else
        # 100 % fits: the panel's 1120 x 760 and the window's frame, title bar and notice.
        [ "$width" -ge 1120 ] && [ "$width" -le 1140 ] && [ "$height" -ge 760 ] && [ "$height" -le 840 ] \
            || fail "$screen: the window is ${width}x$height, not the panel at 100 %"
    fi
    class=$(xprop -id "$id" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\2/p')
    [ "$class" = "$window_class" ] || fail "$screen: the window's class is \"$class\", the desktop entry says \"$window_class\""
    xwd -root -silent > "$shots/standalone-$screen.xwd"

    # The settings open from the title bar's Options menu, and from the notice above the panel that the
    # input starts muted (the framework's title bar is 26 pixels high, the notice 30, its button 5 in from
    # the right); both give this product's dialog, not the framework's "Audio/MIDI Settings".
    for way in options notice; do
        # A click that arrives while the dialog closed a moment ago still holds the window's input is
        # ignored, as it would be for a user: a second and third click, as a user would give them.
        for _ in 1 2 3; do
            if [ $way = options ]; then
                xdotool mousemove --window "$id" 38 13 click 1 >/dev/null 2>&1
                # A menu takes no click in its first moments, against the one that opened it.
                menu=$(wait_for_window menu) && sleep 0.5 && xdotool mousemove --window "$menu" 40 12 click 1 >/dev/null 2>&1
            else
                xdotool mousemove --window "$id" $((width - 40)) $((26 + 15)) click 1 >/dev/null 2>&1
            fi
            dialog=$(wait_for_window "Audio Settings") && break
        done
        if [ -n "$dialog" ]; then
            sleep 0.5
            xwd -root -silent > "$shots/standalone-$screen-settings.xwd"
            # Escape closes it, once a click on a bare spot has given it the keyboard.
            for _ in 1 2 3; do
                xdotool mousemove --window "$dialog" 10 10 click 1 sleep 0.3 key Escape >/dev/null 2>&1
                for _ in $(seq 20); do xdotool search --onlyvisible --name "^Audio Settings\$" >/dev/null 2>&1 || break 2; sleep 0.1; done
            done
            xdotool search --onlyvisible --name "^Audio Settings\$" >/dev/null 2>&1 && fail "$screen: the settings stayed open after Escape"
        else
            fail "$screen: the $way way opened no \"Audio Settings\" but: $(xwininfo -root -tree | grep -o '"[^"]*Settings[^"]*"' | head -3)"
            xdotool search --onlyvisible --name "Settings" | while read -r other; do xdotool windowactivate --sync "$other" key Escape; done >/dev/null 2>&1
        fi
    done

    # Resetting to the default state makes a new editor, which keeps the window's size.
    xdotool mousemove --window "$id" 38 13 click 1 >/dev/null 2>&1
    menu=$(wait_for_window menu) && sleep 0.5 && xdotool mousemove --window "$menu" 40 $(( $(geometry "$menu" | cut -d' ' -f4) - 12 )) click 1 >/dev/null 2>&1
    sleep 1
    read -r x2 y2 width2 height2 <<<"$(geometry "$id")"
    [ "$x2,$y2 ${width2}x$height2" = "$x,$y ${width}x$height" ] || fail "$screen: after a reset the window is ${width2}x$height2 at $x2,$y2"

    # The user makes the window smaller; the application remembers it when it quits (Ctrl+C).
    # The application answers the new size by fitting the window to the panel's aspect ratio, in width or
    # height; only once it has done so does it know the size to remember (on a busy machine that can take
    # seconds).
    xdotool windowsize --sync "$id" 900 700 >/dev/null 2>&1
    for _ in $(seq 100); do [ "$(geometry "$id" | cut -d' ' -f3-)" != "900 700" ] && break; sleep 0.1; done
    [ "$(geometry "$id" | cut -d' ' -f3-)" != "900 700" ] || fail "$screen: the window made 900 x 700 was not fitted to the panel"
    kill -INT "$pid"
    for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { fail "$screen: still running 20 s after Ctrl+C"; kill -KILL "$pid"; }
    wait "$pid"
    code=$?
    [ $code -eq 0 ] || fail "$screen: exit $code after Ctrl+C: $(tail -5 "$work/err.txt")"
    check_stderr "$work/err.txt" "$screen: the first start"
    remembered=$(setting editorWidth)
    echo "$screen: remembered editor width ${remembered:-none}, window at $(setting windowX),$(setting windowY)"
    [ -n "$remembered" ] && [ "$remembered" -lt 1120 ] || fail "$screen: the editor's width the user gave is not remembered"

    # Second start: the remembered size and place.
    timeout 60 "$app" --quit-after-start >"$work/out.txt" 2>"$work/err.txt"
    code=$?
    echo "$screen: second start, exit $code: $(cat "$work/out.txt")"
    [ $code -eq 0 ] || fail "$screen: exit $code: $(tail -5 "$work/err.txt")"
    check_stderr "$work/err.txt" "$screen: the second start"
    grep -q "^window \"ZT-4 Multiband Fuzz\" shown at $(setting windowX),$(setting windowY) [0-9]*x[0-9]*, editor ${remembered}x[0-9]*, processor \"ZT-4 Multiband Fuzz\", audio device none$" "$work/out.txt" \
        || fail "$screen: the second start is not at the remembered place and width $remembered"

    if [ "$screen" = 1366x768 ]; then
        # A size given on a larger screen shrinks to fit this one, and is kept for the larger screen.
        sed -i "s/<VALUE name=\"editorWidth\" val=\"[0-9]*\"/<VALUE name=\"editorWidth\" val=\"1600\"/" "$HOME/.config/$settings_name"
        timeout 60 "$app" --quit-after-start >"$work/out.txt" 2>"$work/err.txt"
        echo "$screen: remembered 1600 wide: $(cat "$work/out.txt")"
        read -r width height <<<"$(sed -n 's/.* shown at -*[0-9]*,-*[0-9]* \([0-9]*\)x\([0-9]*\),.*/\1 \2/p' "$work/out.txt")"
        [ -n "$width" ] && [ "$width" -le "$screen_width" ] && [ "$height" -le "$screen_height" ] \
            || fail "$screen: a remembered 1600 does not shrink to fit: $(cat "$work/out.txt")"
        [ "$(setting editorWidth)" = 1600 ] || fail "$screen: the fitted size replaced the remembered 1600: $(setting editorWidth)"
    fi
    stop_virtual_display
done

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
    start_virtual_display || exit $?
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
    stop_virtual_display
fi

# Started where there is no screen (a display that does not answer), with a place remembered from one:
# a message and a failure, not a crash.
output=$(DISPLAY=:4095 timeout 60 "$app" --quit-after-start 2>&1)
code=$?
echo "standalone without a display: exit $code: $(grep -v -i jack <<<"$output" | head -1)"
[ $code -eq 1 ] && grep -q "no display" <<<"$output" || fail "without a display: exit $code: $output"

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "ok: screenshots in $shots"
