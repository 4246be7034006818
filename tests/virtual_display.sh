# Sourced by the checks that open windows: starts a virtual X server with a window manager for this
# shell (under a bare X server the framework's window code fails on a missing atom) and stops both on
# exit. Returns 77 (the tests' "skipped") when Xvfb or openbox is not installed.
start_virtual_display() {
    local tool
    for tool in Xvfb openbox; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            return 77
        fi
    done
    display_dir=$(mktemp -d)
    display_pids=()
    trap 'stop_virtual_display' EXIT
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_dir/display" 2>"$display_dir/xvfb.log" &
    display_pids+=($!)
    for _ in $(seq 50); do
        [ -s "$display_dir/display" ] && break
        sleep 0.1
    done
    if [ ! -s "$display_dir/display" ]; then
        echo "Xvfb did not start: $(cat "$display_dir/xvfb.log")"
        return 1
    fi
    export DISPLAY=":$(cat "$display_dir/display")"
    openbox >"$display_dir/openbox.log" 2>&1 &
    display_pids+=($!)
    sleep 1
}

stop_virtual_display() {
    local pid
    for pid in "${display_pids[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    rm -rf "$display_dir"
}
