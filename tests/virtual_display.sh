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
    # -displayfd once it takes connections, and writes nothing when the number is taken meanwhile.
    mkfifo "$display_dir/ready" || return 1
    local number started="" waited
    for number in $(seq $((100 + $$ % 400)) $((140 + $$ % 400))); do
        [ -e "/tmp/.X$number-lock" ] && continue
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
    # The framework learns the window manager's atoms when it opens the display, once: a program that
    # starts before the window manager has made them dies on its first window with BadAtom. So the
    # window manager must be up, however long a loaded machine takes, or the check fails here, plainly.
    openbox >"$display_dir/openbox.log" 2>&1 &
    display_pids+=($!)
    for _ in $(seq 600); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        kill -0 "${display_pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    echo "openbox did not start: $(cat "$display_dir/openbox.log")"
    return 1
}

stop_virtual_display() {
    local pid
    for pid in "${display_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    display_pids=()
    rm -rf "$display_dir"
}
