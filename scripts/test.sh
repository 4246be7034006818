#!/usr/bin/env bash
# Builds everything (plug-in, tools, tests, benchmarks) and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies
configure -DZT4_BUILD_TESTS=ON -DZT4_BUILD_BENCHMARKS=ON
build
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 600
