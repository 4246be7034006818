#!/usr/bin/env bash
# Builds everything (plug-ins, application, tools, tests, benchmarks) and the Debian package, and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies
configure -DZT4_BUILD_TESTS=ON -DZT4_BUILD_BENCHMARKS=ON
build
# The package test inspects a package made from this very build.
make_package
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 600
