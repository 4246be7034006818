#!/usr/bin/env bash
# Builds the state fuzzer (build-asan, AddressSanitizer + UndefinedBehaviorSanitizer) and fuzzes
# setStateInformation for the given number of seconds, starting from tests/fuzz/corpus.
#
#   scripts/fuzz-state.sh SECONDS [libFuzzer options...]
#
# New inputs go into build-asan/fuzz-state/, faults into build-asan/fuzz-state/crash-* (and the
# run fails). A fault's input belongs in tests/fuzz/corpus/regression-* once it is fixed.
set -euo pipefail

seconds="${1:-}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 SECONDS [libFuzzer options...]" >&2
    exit 2
fi
shift
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export ZT4_BUILD_DIR="$root/build-asan"
source "$root/scripts/sanitize-env.sh"

install_dependencies "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_sanitized address
build --target zt4-state-fuzzer

work="$BUILD_DIR/fuzz-state"
mkdir -p "$work"
corpus="$ROOT/tests/fuzz/corpus"
# One process unless -jobs says otherwise; the machine's cores are shared. -max_len leaves room for
# states a good deal longer than any real one. With -jobs, libFuzzer writes fuzz-N.log into the
# current directory: that is the build directory, away from the sources and the corpus.
cd "$BUILD_DIR"
"$BUILD_DIR/tests/fuzz/zt4-state-fuzzer" -max_total_time="$seconds" -max_len=16384 -timeout=10 \
    -rss_limit_mb=4096 -dict="$ROOT/tests/fuzz/state.dict" -artifact_prefix="$work/" -print_final_stats=1 \
    "$@" "$work" "$corpus"
