#!/usr/bin/env bash
# Builds everything (plug-ins, application, tools, tests, benchmarks) and the Debian package, runs
# every test, then the sanitizer and fuzz runs. With --quick: builds and runs the unit tests only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

if [ "${1:-}" = "--quick" ]; then
    # The loop while working on the code: the unit tests alone, a few seconds after a build; it needs
    # neither the packaging tools nor the host, display and sanitizer tests' packages.
    install_dependencies "${BUILD_PACKAGES[@]}" "${UNIT_TEST_PACKAGES[@]}"
    configure -DZT4_BUILD_TESTS=ON
    build --target zt4-tests
    ctest --test-dir "$BUILD_DIR" -L unit --output-on-failure --parallel "$(nproc)" --timeout 300
    exit
fi

install_dependencies "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

configure -DZT4_BUILD_TESTS=ON -DZT4_BUILD_BENCHMARKS=ON
build
# The package test inspects a package made from this very build.
make_package
run_tests --parallel "$(nproc)" --timeout 600

# Then, in build directories of their own: the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a minute of fuzzing the state restore from the seed corpora: half of
# it the plug-in's own, the rest through the VST3 and the LV2 wrapper and a preset file.
"$ROOT/scripts/sanitize.sh" address
"$ROOT/scripts/fuzz-state.sh" 30 -seed=1
"$ROOT/scripts/fuzz-state.sh" --target vst3 15 -seed=1
"$ROOT/scripts/fuzz-state.sh" --target lv2 15 -seed=1
"$ROOT/scripts/fuzz-state.sh" --target preset 15 -seed=1

# The Windows build, cross-compiled in build-windows and tested under Wine against this build.
"$ROOT/scripts/test-windows.sh" || [ $? -eq 77 ]
