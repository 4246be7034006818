#!/usr/bin/env bash
# Takes away what demo.sh installed for this user (scripts/install-user.sh): the VST3 and LV2 bundles,
# the application, zt4-render, the desktop entry and the icon in every size, and the folders that
# held only them. The application's settings stay; the script says where they are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

removed=0
for path in "$USER_VST3" "$USER_LV2" "$USER_APP" "$USER_RENDER" "$USER_DESKTOP" \
    "$USER_ICONS"/*/apps/zt4-multiband-fuzz.png; do
    [ -e "$path" ] || [ -L "$path" ] || continue
    rm -rf -- "$path"
    echo "Removed: $path"
    removed=$((removed + 1))
    # Folders the install made (~/.vst3, an icon size's apps folder) go once nothing else is in them;
    # a folder that holds anything of another program's stays.
    folder=$(dirname "$path")
    while [ "$folder" != "$HOME" ] && [ "$folder" != "${XDG_DATA_HOME:-$HOME}" ] && [ "$folder" != / ] \
        && rmdir -- "$folder" 2>/dev/null; do
        folder=$(dirname "$folder")
    done
done
[ $removed -gt 0 ] || echo "Nothing of ZT-4 Multiband Fuzz is installed for this user."

if [ -e "$USER_SETTINGS" ]; then
    echo "Left: $USER_SETTINGS (the application's audio settings and last state; delete it to forget them)"
fi
