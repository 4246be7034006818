# Sourced by the checks that open windows: start_virtual_display [WIDTHxHEIGHT] starts a virtual X
# server with a screen of that size (1280x1024 unless given) and a window manager for this shell (under a
# bare X server the framework's window code fails on a missing atom); stop_virtual_display, or the end
# of the shell, stops both. Returns 77 (the tests' "skipped") when Xvfb or openbox is not installed.
server_answers() {
    if command -v xprop >/dev/null; then
        xprop -display "$1" -root >/dev/null 2>&1
    else
        sleep 0.5
    fi
}

start_virtual_display() {
    local screen="${1:-1280x1024}" tool
    for tool in Xvfb openbox; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            return 77
        fi
    done
    display_dir=$(mktemp -d)
    display_pids=()
    trap 'stop_virtual_display' EXIT
    # Never display 0: the framework connects to ":0.0" when DISPLAY is unset, so every headless test
    # running meanwhile would draw on this server and die with it.
    local number started=0
    for number in $(seq $((100 + $$ % 400)) $((140 + $$ % 400))); do
        [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 "${screen}x24" -nolisten tcp 2>"$display_dir/xvfb.log" &
        display_pids+=($!)
        for _ in $(seq 50); do
            kill -0 "${display_pids[-1]}" 2>/dev/null || break # the number was taken meanwhile
            # The socket appears before the server takes connections, and a window manager started in
            # between fails to open the display; so the server must answer first, where xprop can ask.
            if [ -S "/tmp/.X11-unix/X$number" ] && server_answers ":$number"; then
                kill -0 "${display_pids[-1]}" 2>/dev/null && started=1
                break
            fi
            sleep 0.1
        done
        [ $started -eq 1 ] && break
    done
    if [ $started -ne 1 ]; then
        echo "Xvfb did not start: $(cat "$display_dir/xvfb.log")"
        return 1
    fi
    export DISPLAY=":$number"
    openbox >"$display_dir/openbox.log" 2>&1 &
    display_pids+=($!)
    # A window mapped before the window manager has started is placed again as the window manager likes.
    if command -v xprop >/dev/null; then
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.1
        done
    else
        sleep 1
    fi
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
