#!/usr/bin/env bash
# Builds a state fuzzer (build-asan, AddressSanitizer + UndefinedBehaviorSanitizer) and fuzzes a state
# restore for the given number of seconds, starting from its seed corpus:
#
#   scripts/fuzz-state.sh [--target state|vst3|lv2|preset] [--long] SECONDS [libFuzzer options...]
#
#   state  the plug-in's setStateInformation (tests/fuzz/corpus and the long regression inputs, written
#          into build-asan/fuzz-state-long/); the default
#   vst3   the built VST3 module's component setState, through the framework's wrapper
#          (tests/fuzz/corpus-vst3, and the long inputs, which are component states too)
#   lv2    the built LV2 module's state restore, through the framework's wrapper (tests/fuzz/corpus-lv2)
#   preset a .vstpreset file read and loaded as the panel loads one (tests/fuzz/corpus-preset)
#
# Inputs stay within 16 KB, a dozen times a real state, where each run is quick; --long lets them
# grow to a megabyte, where slow restores and deep nesting show (fewer runs a second, so give it time).
# Options given after SECONDS override the script's own.
#
# New inputs go into build-asan/fuzz-<target>/ (fuzz-state/, fuzz-vst3-state/, fuzz-lv2-state/), faults
# into crash-* there (and the run fails). A fault's input belongs in the target's corpus folder as
# regression-* once it is fixed. libFuzzer's own output goes to build-asan/fuzz-<target>.log; the run
# ends with one line: inputs, time and result (after the sanitizer's report, when there is a fault).
set -euo pipefail

target=state
if [ "${1:-}" = --target ]; then
    target="${2:-}"
    shift 2 || true
fi
max_len=16384
timeout=10
if [ "${1:-}" = --long ]; then
    max_len=1048576
    timeout=30
    shift
fi
seconds="${1:-}"
if ! [[ "$target" =~ ^(state|vst3|lv2|preset)$ ]] || ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [--target state|vst3|lv2|preset] [--long] SECONDS [libFuzzer options...]" >&2
    exit 2
fi
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ZT4_BUILD_DIR="$root/build-asan"
source "$root/scripts/sanitize-env.sh"

install_dependencies "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_sanitized address
long="$BUILD_DIR/fuzz-state-long"
dict="$ROOT/tests/fuzz/state.dict"
case "$target" in
    state)
        name=fuzz-state
        fuzzer=zt4-state-fuzzer
        corpora=("$ROOT/tests/fuzz/corpus" "$long")
        ;;
    vst3)
        name=fuzz-vst3-state
        fuzzer=zt4-vst3-state-fuzzer
        corpora=("$ROOT/tests/fuzz/corpus-vst3" "$long")
        ;;
    lv2)
        name=fuzz-lv2-state
        fuzzer=zt4-lv2-state-fuzzer
        corpora=("$ROOT/tests/fuzz/corpus-lv2")
        ;;
    preset)
        name=fuzz-preset
        fuzzer=zt4-preset-fuzzer
        corpora=("$ROOT/tests/fuzz/corpus-preset")
        ;;
esac
build --target "$fuzzer" zt4-state-seeds

work="$BUILD_DIR/$name"
mkdir -p "$work"
[[ "$target" =~ ^(lv2|preset)$ ]] || "$BUILD_DIR/tests/fuzz/zt4-state-seeds" --long "$long" >/dev/null
if [ "$target" != state ]; then
    # libFuzzer takes one dictionary: the state's tokens and the wrapper's together.
    cat "$dict" "$ROOT/tests/fuzz/$target.dict" >"$BUILD_DIR/$name.dict"
    dict="$BUILD_DIR/$name.dict"
fi
# One process unless -jobs says otherwise; the machine's cores are shared. With -jobs, libFuzzer writes
# fuzz-N.log into the current directory: that is the build directory, away from the sources and the
# corpus. Longer inputs than -max_len are cut short where they are read.
cd "$BUILD_DIR"
log="$BUILD_DIR/$name.log"
started="$BUILD_DIR/.$name-started"
touch "$started"
SECONDS=0
status=0
"$BUILD_DIR/tests/fuzz/$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" \
    -rss_limit_mb=4096 -dict="$dict" -artifact_prefix="$work/" -print_final_stats=1 \
    "$@" "$work" "${corpora[@]}" >"$log" 2>&1 || status=$?

# Each process's final statistics; with -jobs those are in the fuzz-N.log files of this run.
inputs=$(find "$log" "$BUILD_DIR" -maxdepth 1 \( -name "$name.log" -o -name 'fuzz-[0-9]*.log' \) -newer "$started" -print0 | sort -zu \
    | xargs -0 cat | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }')
faults=$(find "$work" -maxdepth 1 -newer "$started" \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
rm -f "$started"
if [ $status -eq 0 ] && [ -z "$faults" ]; then
    result="no faults"
else
    # The report, from the sanitizer's or libFuzzer's first line about the fault.
    sed -n '/^==[0-9]*==ERROR\|runtime error:\|^==[0-9]*== ERROR: libFuzzer\|ALARM: working on the last Unit/,$p' "$log" | head -80
    result="FAULT (exit $status)${faults:+, input kept in $(echo $faults)}"
    [ $status -ne 0 ] || status=1
fi
echo "$name: $inputs inputs in ${SECONDS} s: $result (libFuzzer's output: $log)"
exit $status
