#!/usr/bin/env bash
# Builds the plug-ins, the standalone application and the renderer, installs them for this user
# (VST3 into ~/.vst3, LV2 into ~/.lv2, the application into ~/.local/bin with a desktop entry), and
# renders the built-in demo through every factory program into out/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_dependencies
configure
build --target zt4-package-contents

artefacts="$BUILD_DIR/ZT4_artefacts/Release"
install_bundle() { # bundle, folder
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
    echo "Installed: $2/$(basename "$1")"
}
install_bundle "$artefacts/VST3/ZT-4 Multiband Fuzz.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/ZT-4 Multiband Fuzz.lv2" "$HOME/.lv2"

app="$HOME/.local/bin/zt4-multiband-fuzz"
install -D -m 755 "$artefacts/Standalone/ZT-4 Multiband Fuzz" "$app"
echo "Installed: $app"
applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
sed "s|@ZT4_DESKTOP_EXEC@|$app|" "$ROOT/cmake/zt4-multiband-fuzz.desktop.in" > "$applications/zt4-multiband-fuzz.desktop"
for icon in "$BUILD_DIR"/icons/*/zt4-multiband-fuzz.png; do
    size=$(basename "$(dirname "$icon")")
    install -D -m 644 "$icon" "${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor/$size/apps/zt4-multiband-fuzz.png"
done
echo "Installed: $applications/zt4-multiband-fuzz.desktop"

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
