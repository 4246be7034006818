#!/usr/bin/env bash
# Inspects the Debian package with dpkg-deb and lintian, Debian's own package checker, and runs what it
# installs from an unpacked root. The package is built by scripts/package.sh (scripts/test.sh does that
# before the tests); without it the check is skipped.
set -u
deb="$1" uri="$2" version="$3"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

if [ ! -f "$deb" ]; then
    echo "SKIP: $deb not built (scripts/package.sh builds it)"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = zt4-multiband-fuzz ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer is \"$(field Maintainer)\", not a name with an address"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
[ "$(field Section)" = sound ] || fail "Section is $(field Section)"
field Description | head -1 | grep -q "distortion" || fail "short description: $(field Description | head -1)"
depends=$(field Depends)
echo "Depends: $depends"
# Computed from the binaries by dpkg-shlibdeps, plus the window system libraries opened at run time.
for package in libc6 libstdc++6 libfreetype6 libasound2 libflac12 libvorbis0a libx11-6 libxrandr2; do
    grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package"
done

dpkg-deb --contents "$deb" | awk '{ $1=$2=$3=$4=$5=""; print substr($0, 6) }' > "$work/contents"
for path in \
    "./usr/bin/zt4-render" \
    "./usr/bin/zt4-multiband-fuzz" \
    "./usr/lib/vst3/ZT-4 Multiband Fuzz.vst3/Contents/x86_64-linux/ZT-4 Multiband Fuzz.so" \
    "./usr/lib/lv2/ZT-4 Multiband Fuzz.lv2/libZT-4 Multiband Fuzz.so" \
    "./usr/lib/lv2/ZT-4 Multiband Fuzz.lv2/manifest.ttl" \
    "./usr/lib/lv2/ZT-4 Multiband Fuzz.lv2/dsp.ttl" \
    "./usr/share/applications/zt4-multiband-fuzz.desktop" \
    "./usr/share/icons/hicolor/48x48/apps/zt4-multiband-fuzz.png" \
    "./usr/share/icons/hicolor/256x256/apps/zt4-multiband-fuzz.png" \
    "./usr/share/doc/zt4-multiband-fuzz/copyright" \
    "./usr/share/doc/zt4-multiband-fuzz/changelog.Debian.gz" \
    "./usr/share/man/man1/zt4-render.1.gz" \
    "./usr/share/man/man1/zt4-multiband-fuzz.1.gz"; do
    grep -qxF "$path" "$work/contents" || fail "package lacks $path"
done
grep -v '^\./usr/\(bin\|lib/vst3\|lib/lv2\|share/applications\|share/icons\|share/doc\|share/man\|share/lintian\)\(/\|$\)' "$work/contents" \
    | grep -v '^\./\(usr/\(lib/\|share/\)\?\)\?$' | sed 's/^/  unexpected: /' | tee "$work/unexpected"
[ -s "$work/unexpected" ] && fail "files outside the expected folders"

root="$work/root"
dpkg-deb --extract "$deb" "$root"
for binary in "$root/usr/bin/"* "$root/usr/lib/vst3/"*/Contents/*/*.so "$root/usr/lib/lv2/"*/*.so; do
    file "$binary" | grep -q "stripped" && ! file "$binary" | grep -q "not stripped" || fail "$binary is not stripped"
    ldd "$binary" | grep -q "not found" && fail "$binary: $(ldd "$binary" | grep 'not found')"
done

programs=$("$root/usr/bin/zt4-render" --list-programs) || fail "zt4-render --list-programs from the package"
[ "$(wc -l <<<"$programs")" -eq 17 ] || fail "zt4-render lists $(wc -l <<<"$programs") programs"
"$root/usr/bin/zt4-render" --demo --program "Drum Smasher" "$work/demo.wav" >/dev/null || fail "zt4-render renders the demo"
"$root/usr/bin/zt4-multiband-fuzz" --help | grep -q "quit-after-start" || fail "zt4-multiband-fuzz --help"

# The unpacked LV2 bundle is what Debian's lilv finds at the package's path.
if command -v lv2ls >/dev/null; then
    LV2_PATH="$root/usr/lib/lv2" lv2ls | grep -qxF "$uri" || fail "lv2ls does not list $uri in the unpacked package"
fi

desktop="$root/usr/share/applications/zt4-multiband-fuzz.desktop"
grep -qx "Exec=zt4-multiband-fuzz" "$desktop" || fail "desktop entry does not start zt4-multiband-fuzz"
grep -qx "Icon=zt4-multiband-fuzz" "$desktop" || fail "desktop entry has no icon"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
for size in 48 128 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/zt4-multiband-fuzz.png" | grep -q "PNG image data, $size x $size" \
        || fail "icon ${size}x${size}"
done

# Errors and warnings are what Debian refuses a package for; an override must say why it is one.
if command -v lintian >/dev/null; then
    lintian --info "$deb" 2>&1 | grep -v "^running with root privileges" > "$work/lintian"
    sed 's/^/  lintian: /' "$work/lintian"
    grep -q '^[EW]: ' "$work/lintian" && fail "lintian reports errors or warnings"
    grep -q 'unused-override' "$work/lintian" && fail "a lintian override that no longer applies"
    overrides="$root/usr/share/lintian/overrides/zt4-multiband-fuzz"
    if [ -f "$overrides" ]; then
        awk '!/^#/ && NF && prev !~ /^#/ { print; bad = 1 } { prev = $0 } END { exit bad }' "$overrides" \
            || fail "a lintian override without a comment above it saying why"
    fi
else
    fail "lintian is not installed (scripts/test.sh installs it)"
fi

echo "$(wc -l < "$work/contents") entries, $(du -k "$deb" | cut -f1) KiB"
[ $failures -eq 0 ] || { echo "$failures failed"; exit 1; }
