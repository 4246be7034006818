#!/usr/bin/env bash
# The per-user install (scripts/install-user.sh, which demo.sh runs after building) and
# scripts/uninstall.sh, in a throw-away home that already holds other programs' files in the same
# folders: everything lands where hosts and the desktop look, a second install replaces the first,
# and uninstall takes away exactly what was installed, leaving only what it says it leaves.
set -u
build="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
unset XDG_DATA_HOME
export ZT4_BUILD_DIR="$build"
# Without ~/.local/bin on PATH, as on a first login.
export PATH=/usr/local/bin:/usr/bin:/bin

mkdir -p "$HOME/.lv2/other.lv2" "$HOME/.local/bin" "$HOME/.local/share/applications"
touch "$HOME/.lv2/other.lv2/manifest.ttl" "$HOME/.local/bin/other-tool" "$HOME/.local/share/applications/other.desktop"
snapshot() { (cd "$HOME" && find . -mindepth 1 | sort); }
snapshot > "$work/before"
# An icon size an earlier build installed and this one no longer draws is still ours to remove.
install -D /dev/null "$HOME/.local/share/icons/hicolor/64x64/apps/zt4-multiband-fuzz.png"

for run in first second; do
    "$root/scripts/install-user.sh" > "$work/install.out" 2>&1 || fail "$run install exits with $?: $(cat "$work/install.out")"
done
cat "$work/install.out"
grep -q "$HOME/.local/bin is not on your PATH" "$work/install.out" || fail "install does not say that ~/.local/bin is not on PATH"

for path in \
    ".vst3/ZT-4 Multiband Fuzz.vst3/Contents/x86_64-linux/ZT-4 Multiband Fuzz.so" \
    ".lv2/ZT-4 Multiband Fuzz.lv2/manifest.ttl" \
    ".lv2/ZT-4 Multiband Fuzz.lv2/dsp.ttl" \
    ".local/bin/zt4-multiband-fuzz" \
    ".local/bin/zt4-render" \
    ".local/share/applications/zt4-multiband-fuzz.desktop" \
    ".local/share/icons/hicolor/48x48/apps/zt4-multiband-fuzz.png" \
    ".local/share/icons/hicolor/256x256/apps/zt4-multiband-fuzz.png"; do
    [ -f "$HOME/$path" ] || fail "not installed: ~/$path"
done
# Copying a bundle over an installed one would put the new one inside the old.
[ -e "$HOME/.vst3/ZT-4 Multiband Fuzz.vst3/ZT-4 Multiband Fuzz.vst3" ] && fail "second install nested the VST3 bundle"
[ -e "$HOME/.lv2/ZT-4 Multiband Fuzz.lv2/ZT-4 Multiband Fuzz.lv2" ] && fail "second install nested the LV2 bundle"
[ "$("$HOME/.local/bin/zt4-render" --list-programs | wc -l)" -eq 17 ] || fail "the installed zt4-render does not list 17 programs"
grep -qx "Exec=$HOME/.local/bin/zt4-multiband-fuzz" "$HOME/.local/share/applications/zt4-multiband-fuzz.desktop" \
    || fail "desktop entry does not start the installed application"

# What the application writes when it quits.
mkdir -p "$HOME/.config"
echo '<?xml version="1.0" encoding="UTF-8"?><PROPERTIES/>' > "$HOME/.config/ZT-4 Multiband Fuzz.settings"

"$root/scripts/uninstall.sh" > "$work/uninstall.out" 2>&1 || fail "uninstall exits with $?"
cat "$work/uninstall.out"
left=$(sed -n 's/^Left: \(.*\) (.*$/\1/p' "$work/uninstall.out")
[ "$left" = "$HOME/.config/ZT-4 Multiband Fuzz.settings" ] || fail "uninstall says it leaves \"$left\", not the settings file"
(cat "$work/before"; echo "./.config"; echo "./.config/ZT-4 Multiband Fuzz.settings") | sort > "$work/expected"
snapshot > "$work/after"
diff "$work/expected" "$work/after" > "$work/diff" || fail "after uninstall the home differs from before the install (< missing, > left):
$(cat "$work/diff")"

"$root/scripts/uninstall.sh" > "$work/again.out" 2>&1 || fail "a second uninstall exits with $?"
grep -q "^Removed" "$work/again.out" && fail "a second uninstall removed: $(cat "$work/again.out")"

[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "ok: installed $(grep -c '^Installed' "$work/install.out") parts, uninstall removed $(grep -c '^Removed' "$work/uninstall.out") and left the settings"
