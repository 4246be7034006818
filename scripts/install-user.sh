#!/usr/bin/env bash
# Installs what the build directory holds for this user, where hosts and the desktop look: the VST3
# bundle into ~/.vst3, the LV2 bundle into ~/.lv2, the application and zt4-render into ~/.local/bin,
# the desktop entry and the icon in every size into ~/.local/share. demo.sh runs it after building;
# scripts/uninstall.sh takes it all away again. ZT4_BUILD_DIR names another build directory.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

artefacts="$BUILD_DIR/ZT4_artefacts/Release"
# A bundle is a folder: copying over an older one would nest the new one inside it.
install_bundle() { # bundle, installed path
    mkdir -p "$(dirname "$2")"
    rm -rf "$2"
    cp -R "$1" "$2"
    echo "Installed: $2"
}
install_bundle "$artefacts/VST3/ZT-4 Multiband Fuzz.vst3" "$USER_VST3"
install_bundle "$artefacts/LV2/ZT-4 Multiband Fuzz.lv2" "$USER_LV2"

install -D -m 755 "$artefacts/Standalone/ZT-4 Multiband Fuzz" "$USER_APP"
echo "Installed: $USER_APP"
install -D -m 755 "$BUILD_DIR/zt4-render" "$USER_RENDER"
echo "Installed: $USER_RENDER"

mkdir -p "$(dirname "$USER_DESKTOP")"
sed "s|@ZT4_DESKTOP_EXEC@|$USER_APP|" "$ROOT/cmake/zt4-multiband-fuzz.desktop.in" > "$USER_DESKTOP"
for icon in "$BUILD_DIR"/icons/*/zt4-multiband-fuzz.png; do
    size=$(basename "$(dirname "$icon")")
    install -D -m 644 "$icon" "$USER_ICONS/$size/apps/zt4-multiband-fuzz.png"
done
echo "Installed: $USER_DESKTOP, with its icon in $USER_ICONS"

case ":$PATH:" in
    *":$USER_BIN:"* | *":$USER_BIN/:"*) ;;
    *)
        echo "Note: $USER_BIN is not on your PATH, so type the programs' full paths (or add it; Debian's"
        echo "      default ~/.profile adds it at your next login now that the folder exists)."
        ;;
esac
