#!/usr/bin/env bash
# Builds the Debian package build/package/zt4-multiband-fuzz_1.1.0-1_amd64.deb: the VST3 and LV2
# plug-ins, the standalone application, zt4-render, the desktop entry and the icon, the manual pages,
# the copyright file and the changelog.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies "${BUILD_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"
configure_product
build --target zt4-package-contents
echo "Built: $(make_package)"
