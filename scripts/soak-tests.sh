#!/usr/bin/env bash
# Runs the tests that open windows and host the plug-in (ctest label "display") again and again, side by
# side as test.sh runs them, while other processes keep every core busy, and reports each failure with
# its output. A test that passed once on a quiet machine may still fail one run in four on a busy one.
#
#   scripts/soak-tests.sh [--label REGEX] [--load stress|none] N
#
# --label picks other tests by their ctest label (host: everything that loads the built bundles); --load
# none runs them on the machine as it is (busy with a build of your own, say). Builds the tests first,
# in the one build directory. Logs go to build/soak/. Not part of test.sh: it takes minutes per round.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

label=display load=stress
while [ $# -gt 1 ]; do
    case "$1" in
        --label) label="$2"; shift 2 ;;
        --load) load="$2"; shift 2 ;;
        *) break ;;
    esac
done
rounds="${1:-}"
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]] || [[ ! "$load" =~ ^(stress|none)$ ]]; then
    echo "usage: $0 [--label REGEX] [--load stress|none] ROUNDS" >&2
    exit 2
fi

install_dependencies "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" stress-ng
[ -f "$BUILD_DIR/CMakeCache.txt" ] || configure -DZT4_BUILD_TESTS=ON
build

logs="$BUILD_DIR/soak"
rm -rf "$logs"
mkdir -p "$logs"
stress_pid=
if [ "$load" = stress ]; then
    # One busy worker per core, at the tests' own priority: the tests get half the machine at most.
    stress-ng --cpu "$(nproc)" --timeout 0 --quiet &
    stress_pid=$!
fi
trap '[ -n "$stress_pid" ] && kill "$stress_pid" 2>/dev/null; wait' EXIT

tests=$(ctest --test-dir "$BUILD_DIR" -N -L "$label" | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$tests" ] || { echo "No test has the label $label" >&2; exit 2; }
echo "Soaking $(wc -l <<<"$tests") tests labelled $label, $rounds rounds, $(nproc) at a time, load: $load"
sed 's/^/  /' <<<"$tests"

declare -A failed=()
failed_rounds=0 loads=()
SECONDS=0
for round in $(seq "$rounds"); do
    status=0
    ctest --test-dir "$BUILD_DIR" -L "$label" --parallel "$(nproc)" --timeout 600 --output-on-failure \
        --output-junit "$logs/round-$round.xml" >"$logs/round-$round.log" 2>&1 || status=$?
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    names=$(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\*\*\*.*/\1/p' "$logs/round-$round.log")
    if [ $status -ne 0 ]; then
        failed_rounds=$((failed_rounds + 1))
        echo "round $round: FAILED ${names:-(ctest exit $status)}; output: $logs/round-$round.log"
        for name in $names; do failed[$name]=$(( ${failed[$name]:-0} + 1 )); done
    else
        echo "round $round: passed (load ${loads[-1]}, ${SECONDS}s so far)"
    fi
done

echo
echo "$rounds rounds in ${SECONDS}s, load average $(printf '%s\n' "${loads[@]}" | sort -n | head -1) to $(printf '%s\n' "${loads[@]}" | sort -n | tail -1)"
for name in "${!failed[@]}"; do
    echo "  $name failed in ${failed[$name]} of $rounds rounds"
done
echo "$((rounds - failed_rounds)) passed, $failed_rounds failed"
[ $failed_rounds -eq 0 ]
