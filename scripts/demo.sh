#!/usr/bin/env bash
# Builds the plug-ins, the standalone application and the renderer, installs them for this user
# (scripts/install-user.sh: VST3 into ~/.vst3, LV2 into ~/.lv2, the application and zt4-render into
# ~/.local/bin with a desktop entry; scripts/uninstall.sh removes them), and renders the built-in
# demo through every factory program into out/. It installs only what building needs.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies "${BUILD_PACKAGES[@]}"
configure_product
build --target zt4-package-contents

"$ROOT/scripts/install-user.sh"

render="$BUILD_DIR/zt4-render"
out="$ROOT/out"
mkdir -p "$out"
echo
printf '%-26s %s\n' "file" "summary"
"$render" --list-programs | while read -r number name; do
    slug=$(echo "$name" | tr '[:upper:]' '[:lower:]' | tr -c 'a-z0-9\n' '-')
    file=$(printf '%02d-%s.wav' "$number" "$slug")
    summary=$("$render" --demo --overwrite --program "$number" "$out/$file")
    printf '%-26s %s\n' "$file" "$summary"
done
echo
echo "Rendered into $out"
