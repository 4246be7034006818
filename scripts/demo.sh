#!/usr/bin/env bash
# Builds the plug-in and the renderer, installs the VST3 bundle for this user, and renders
# the built-in demo through every factory program into out/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies
configure
build --target ZT4_VST3 zt4-render

bundle="$BUILD_DIR/ZT4_artefacts/Release/VST3/ZT-4 Multiband Fuzz.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/ZT-4 Multiband Fuzz.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed: $HOME/.vst3/ZT-4 Multiband Fuzz.vst3"

render="$BUILD_DIR/zt4-render"
out="$ROOT/out"
mkdir -p "$out"
echo
printf '%-26s %s\n' "file" "summary"
"$render" --list-programs | while read -r number name; do
    slug=$(echo "$name" | tr '[:upper:]' '[:lower:]' | tr -c 'a-z0-9\n' '-')
    file=$(printf '%02d-%s.wav' "$number" "$slug")
    summary=$("$render" --program "$number" "$out/$file")
    printf '%-26s %s\n' "$file" "$summary"
done
echo
echo "Rendered into $out"
