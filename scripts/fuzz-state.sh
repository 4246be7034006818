#!/usr/bin/env bash
# Builds the state fuzzer (build-asan, AddressSanitizer + UndefinedBehaviorSanitizer) and fuzzes
# setStateInformation for the given number of seconds, starting from tests/fuzz/corpus and the long
# regression inputs (written into build-asan/fuzz-state-long/).
#
#   scripts/fuzz-state.sh [--long] SECONDS [libFuzzer options...]
#
# Inputs stay within 16 KB, a dozen times a real state, where each run is quick; --long lets them
# grow to a megabyte, where slow restores and deep nesting show (fewer runs a second, so give it time).
# Options given after SECONDS override the script's own.
#
# New inputs go into build-asan/fuzz-state/, faults into build-asan/fuzz-state/crash-* (and the
# run fails). A fault's input belongs in tests/fuzz/corpus/regression-* once it is fixed. libFuzzer's
# own output goes to build-asan/fuzz-state.log; the run ends with one line: inputs, time and result
# (after the sanitizer's report, when there is a fault).
set -euo pipefail

max_len=16384
timeout=10
if [ "${1:-}" = --long ]; then
    max_len=1048576
    timeout=30
    shift
fi
seconds="${1:-}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [--long] SECONDS [libFuzzer options...]" >&2
    exit 2
fi
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ZT4_BUILD_DIR="$root/build-asan"
source "$root/scripts/sanitize-env.sh"

install_dependencies "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_sanitized address
build --target zt4-state-fuzzer zt4-state-seeds

work="$BUILD_DIR/fuzz-state"
long="$BUILD_DIR/fuzz-state-long"
mkdir -p "$work"
corpus="$ROOT/tests/fuzz/corpus"
"$BUILD_DIR/tests/fuzz/zt4-state-seeds" --long "$long" >/dev/null
# One process unless -jobs says otherwise; the machine's cores are shared. With -jobs, libFuzzer writes
# fuzz-N.log into the current directory: that is the build directory, away from the sources and the
# corpus. Longer inputs than -max_len are cut short where they are read.
cd "$BUILD_DIR"
log="$BUILD_DIR/fuzz-state.log"
started="$BUILD_DIR/.fuzz-state-started"
touch "$started"
SECONDS=0
status=0
"$BUILD_DIR/tests/fuzz/zt4-state-fuzzer" -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" \
    -rss_limit_mb=4096 -dict="$ROOT/tests/fuzz/state.dict" -artifact_prefix="$work/" -print_final_stats=1 \
    "$@" "$work" "$corpus" "$long" >"$log" 2>&1 || status=$?

# Each process's final statistics; with -jobs those are in the fuzz-N.log files of this run.
inputs=$(find "$log" "$BUILD_DIR" -maxdepth 1 -name 'fuzz*.log' -newer "$started" -print0 | sort -zu \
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
echo "fuzz-state: $inputs inputs in ${SECONDS} s: $result (libFuzzer's output: $log)"
exit $status
