#!/usr/bin/env bash
# Builds the product library and the unit tests with clang's sanitizers, each kind in a build
# directory of its own, and runs them; any sanitizer report fails the run.
#
#   scripts/sanitize.sh address   AddressSanitizer + UndefinedBehaviorSanitizer (build-asan): every
#                                 unit test and the state fuzzers' corpora (the plug-in's own, and the
#                                 VST3 and LV2 modules' through their wrappers)
#   scripts/sanitize.sh thread    ThreadSanitizer (build-tsan): the tests that start threads
set -euo pipefail

mode="${1:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "$mode" in
    address) export ZT4_BUILD_DIR="$root/build-asan" ;;
    thread) export ZT4_BUILD_DIR="$root/build-tsan" ;;
    *)
        echo "usage: $0 address|thread" >&2
        exit 2
        ;;
esac
source "$root/scripts/sanitize-env.sh"
# Worth its cost for the unit tests; the fuzzer runs without it, for speed.
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_stack_use_after_return=1"

install_dependencies "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_sanitized "$mode"

if [ "$mode" = address ]; then
    # The wrapper fuzzers bring the VST3 and LV2 modules with them: their corpus tests load them.
    build --target zt4-tests zt4-state-fuzzer zt4-state-seeds zt4-vst3-state-fuzzer zt4-lv2-state-fuzzer zt4-preset-fuzzer
    run_tests --parallel "$(nproc)" --timeout 900
else
    build --target zt4-tests
    # Panel workers in the texture tests; the editor opened and closed while another thread processes.
    run_tests --parallel "$(nproc)" --timeout 900 \
        -R '^(BatteredPanel|EditorThreads)\.'
fi
