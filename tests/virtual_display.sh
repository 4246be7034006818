# Sourced by the checks that open windows: start_virtual_display [WIDTHxHEIGHT] starts a virtual X
# server with a screen of that size (1280x1024 unless given) and a window manager for this shell (under a
# bare X server the framework's window code fails on a missing atom); stop_virtual_display, or the end
# of the shell, stops both. Returns 77 (the tests' "skipped") when Xvfb, openbox or xprop is not installed.
start_virtual_display() {
    local screen="${1:-1280x1024}" tool
    for tool in Xvfb openbox xprop; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            return 77
        fi
    done
    display_dir=$(mktemp -d)
    display_pids=()
    trap 'stop_virtual_display' EXIT
    # Never display 0: the framework connects to ":0.0" when DISPLAY is unset, so every headless test
    # running meanwhile would draw on this server and die with it. The server writes its number to
    # -displayfd once it takes connections, and writes nothing when the number is taken meanwhile (it
    # refuses to start where another server holds the number's socket). With -displayfd it keeps no lock
    # file, so a number in use is known by its socket.
    mkfifo "$display_dir/ready" || return 1
    local first=$((100 + $$ % 400)) attempt number
    for attempt in 1 2 3; do
        start_x_server "$screen" "$first" || return 1
        start_window_manager && return 0
        # Seen once on a loaded machine and not reproduced since: openbox could not open the display its
        # server had just announced. Say what a client meets there, and try a server of another number.
        echo "openbox did not start on :$number (try $attempt of 3)"
        describe_virtual_display "$number"
        stop_virtual_display_processes
        first=$((number + 1))
    done
    return 1
}

# start_x_server SCREEN FIRST: an X server on the first free display number from FIRST on; sets number.
start_x_server() {
    local screen="$1" first="$2" started="" waited
    for number in $(seq "$first" $((first + 40))); do
        [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 "${screen}x24" -nolisten tcp -displayfd 3 \
            3>"$display_dir/ready" 2>"$display_dir/xvfb.log" &
        display_pids+=($!)
        started=""
        waited=0
        read -r -t 30 started <"$display_dir/ready" || waited=$?
        [ "$started" = "$number" ] && break
        kill "${display_pids[-1]}" 2>/dev/null
        unset 'display_pids[-1]'
        # A server still silent after half a minute is not a number taken: another would not fare better.
        [ "$waited" -gt 128 ] && break
    done
    if [ "$started" != "$number" ]; then
        echo "Xvfb did not start: $(cat "$display_dir/xvfb.log")"
        return 1
    fi
    export DISPLAY=":$number"
}

# The framework learns the window manager's atoms when it opens the display, once: a program that starts
# before the window manager has made them dies on its first window with BadAtom. So the window manager
# must be up, however long a loaded machine takes, or the check fails, plainly. Up means done starting:
# openbox claims the screen first and names its theme last, after the desktop's work area, which the
# framework reads to place and fit a window (a third of a second between the two on a busy machine).
start_window_manager() {
    openbox >"$display_dir/openbox.log" 2>&1 &
    display_pids+=($!)
    for _ in $(seq 600); do
        [ "$(xprop -root _NET_SUPPORTING_WM_CHECK _OB_THEME 2>/dev/null | grep -c "window id\|_OB_THEME(UTF8_STRING) = ")" = 2 ] && return 0
        kill -0 "${display_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}

# What a client of display NUMBER meets: the server's process and sockets, and both logs.
describe_virtual_display() {
    local number="$1" server="${display_pids[0]:-}"
    echo "Xvfb :$number (process $server): $(kill -0 "$server" 2>/dev/null && echo running || echo gone)"
    echo "socket: $(ls -l --time-style=+%T.%N "/tmp/.X11-unix/X$number" 2>&1)"
    echo "abstract socket: $(grep -c "@/tmp/.X11-unix/X$number\$" /proc/net/unix) listening"
    echo "xprop now: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1 | head -1)"
    echo "Xvfb log: $(cat "$display_dir/xvfb.log")"
    echo "openbox log: $(cat "$display_dir/openbox.log")"
}

stop_virtual_display_processes() {
    local pid
    for pid in "${display_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    display_pids=()
}

stop_virtual_display() {
    stop_virtual_display_processes
    rm -rf "$display_dir"
}
