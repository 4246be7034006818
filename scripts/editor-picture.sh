#!/usr/bin/env bash
# Builds the gallery and paints the editor, live with the demo playing, into docs/editor.png
# (the picture the README shows). The same build always paints the same bytes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies "${BUILD_PACKAGES[@]}"
configure_product
build --target zt4-gallery

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BUILD_DIR/zt4-gallery" "$work"
mkdir -p "$ROOT/docs"
cp "$work/editor-100.png" "$ROOT/docs/editor.png"
echo "Wrote $ROOT/docs/editor.png"
