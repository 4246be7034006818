#!/usr/bin/env bash
# Cross-builds the VST3 plug-in and zt4-render for 64-bit Windows with Debian's MinGW-w64, into
# build-windows (ZT4_WINDOWS_BUILD_DIR), and packs the bundle into a zip there. With --tests it also
# builds the Windows tests that scripts/test-windows.sh runs under Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

WINDOWS_BUILD_DIR="${ZT4_WINDOWS_BUILD_DIR:-$ROOT/build-windows}"
# Debian's framework leaves its bundled zlib, PNG, JPEG and FLAC code out and links the system's
# libraries; Windows has none, so these are built once from Debian's own sources and kept here.
LIBS="$WINDOWS_BUILD_DIR/libraries"
TOOLCHAIN="$ROOT/cmake/windows/mingw-w64-x86_64.cmake"

WINDOWS_PACKAGES=(
    cmake make pkg-config ccache patch zip dpkg-dev
    juce-modules-source
    gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
    # the GoogleTest sources, compiled for Windows for the host tests
    googletest
)

with_tests=OFF
if [ "${1:-}" = "--tests" ]; then
    with_tests=ON
fi

install_dependencies "${WINDOWS_PACKAGES[@]}"

# fetch_source PACKAGE DIR: unpacks Debian's source package PACKAGE into DIR (its only subfolder).
# The machine's apt sources may list binaries only, so a private list adds the source lines beside them.
fetch_source() {
    local package="$1" into="$2" apt="$WINDOWS_BUILD_DIR/apt"
    mkdir -p "$apt/lists/partial" "$into"
    if [ ! -f "$apt/sources.list" ]; then
        # The suites and mirrors the machine already uses, as deb-src lines.
        {
            cat /etc/apt/sources.list 2>/dev/null || true
            cat /etc/apt/sources.list.d/*.list 2>/dev/null || true
        } | sed -n 's/^deb \(.*\)/deb-src \1/p' >"$apt/sources.list"
        local sources
        for sources in /etc/apt/sources.list.d/*.sources; do
            [ -f "$sources" ] || continue
            awk '
                /^Types:/ { print "Types: deb-src"; next }
                /^URIs:|^Suites:|^Components:|^Signed-By:|^$/ { print }
            ' "$sources" >>"$apt/deb-src.sources"
            echo >>"$apt/deb-src.sources"
        done
    fi
    local options=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::State::Lists="$apt/lists")
    if [ -f "$apt/deb-src.sources" ]; then
        mkdir -p "$apt/parts"
        cp "$apt/deb-src.sources" "$apt/parts/"
        options+=(-o Dir::Etc::SourceParts="$apt/parts")
    else
        options+=(-o Dir::Etc::SourceParts=/dev/null)
    fi
    [ -n "$(ls "$apt/lists" 2>/dev/null | grep -v partial)" ] || apt-get "${options[@]}" update
    # A mirror may list a security update whose files it does not hold (yet): each version listed is
    # tried in turn, newest first.
    local version
    for version in $(apt-cache "${options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -ruV); do
        rm -rf "${into:?}"/*
        if (cd "$into" && apt-get "${options[@]}" source --only-source "$package=$version" >/dev/null 2>&1); then
            return
        fi
        echo "Could not fetch the source of $package $version; trying an older version" >&2
    done
    echo "No source of $package could be fetched" >&2
    return 1
}

# logged LOG COMMAND...: runs a step of another project's build into LOG, warnings included (they are that
# project's, not this one's); the log is shown when the step fails.
logged() {
    local log="$1"
    shift
    "$@" >>"$log" 2>&1 || { cat "$log"; return 1; }
}

build_libraries() {
    local stamp="$LIBS/built" sources="$WINDOWS_BUILD_DIR/library-sources"
    if [ -f "$stamp" ]; then
        return
    fi
    rm -rf "$LIBS" "$sources"
    mkdir -p "$sources"
    fetch_source libjpeg-turbo "$sources/jpeg"
    fetch_source libpng1.6 "$sources/png"
    fetch_source flac "$sources/flac"
    local jpeg png flac
    jpeg="$(find "$sources/jpeg" -mindepth 1 -maxdepth 1 -type d | head -1)"
    png="$(find "$sources/png" -mindepth 1 -maxdepth 1 -type d | head -1)"
    flac="$(find "$sources/flac" -mindepth 1 -maxdepth 1 -type d | head -1)"

    # The SIMD code needs nasm and is of no use to a plug-in that decodes no pictures in its audio path.
    logged "$sources/jpeg.log" cmake -S "$jpeg" -B "$sources/jpeg-build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$LIBS" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
        -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
    logged "$sources/jpeg.log" cmake --build "$sources/jpeg-build" --parallel "$(nproc)" --target install
    # The framework compiles with JPEG_INTERNALS, which reads the library's private header.
    cp "$jpeg/jpegint.h" "$LIBS/include/"

    logged "$sources/png.log" cmake -S "$png" -B "$sources/png-build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$LIBS" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_EXECUTABLES=ON \
        -DZLIB_ROOT=/usr/x86_64-w64-mingw32 -Wno-dev
    logged "$sources/png.log" cmake --build "$sources/png-build" --parallel "$(nproc)" --target install

    # zt4-render reads and writes FLAC; Ogg is not needed. MinGW's stack protector needs a library of its
    # own at link time, so the protector is left to the compiler's default here.
    logged "$sources/flac.log" cmake -S "$flac" -B "$sources/flac-build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$LIBS" -DBUILD_SHARED_LIBS=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF \
        -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
        -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF -Wno-dev
    logged "$sources/flac.log" cmake --build "$sources/flac-build" --parallel "$(nproc)" --target install
    touch "$stamp"
}

build_libraries

# The cross compiler goes through ccache as the native one does (the project's CMakeLists.txt sets the
# launcher), with paths hashed relative to the checkout.
# The framework's CMake package is the build machine's, in its multiarch folder, which a cross build
# does not search.
juce_dir="$(dirname "$(ls /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake | head -1)")"
cmake -S "$ROOT" -B "$WINDOWS_BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release -DJUCE_DIR="$juce_dir" \
    -DZT4_WINDOWS_LIBS="$LIBS" -DZT4_BUILD_TESTS="$with_tests" -DZT4_BUILD_BENCHMARKS=OFF >"$WINDOWS_BUILD_DIR/configure.log" \
    || { cat "$WINDOWS_BUILD_DIR/configure.log"; exit 1; }
targets=(--target ZT4_VST3 zt4-render)
if [ "$with_tests" = ON ]; then
    targets+=(zt4-windows-host-tests zt4-windows-unit-tests)
fi
cmake --build "$WINDOWS_BUILD_DIR" --parallel "$(nproc)" "${targets[@]}"

# The zip a Windows user unpacks: the bundle (to copy into C:\Program Files\Common Files\VST3), the
# renderer, the licence and a few lines on where each goes.
version="$(sed -n 's/^project(ZT4 VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
name="zt4-multiband-fuzz-$version-windows-x64"
stage="$WINDOWS_BUILD_DIR/zip/$name"
rm -rf "$WINDOWS_BUILD_DIR/zip"
mkdir -p "$stage"
cp -r "$WINDOWS_BUILD_DIR/ZT4_artefacts/Release/VST3/ZT-4 Multiband Fuzz.vst3" "$stage/"
cp "$WINDOWS_BUILD_DIR/zt4-render.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage/ZT-4 Multiband Fuzz.vst3/Contents/x86_64-win/"*.vst3 "$stage/zt4-render.exe"
sed 's/$/\r/' "$ROOT/LICENSE" >"$stage/LICENSE.txt"
sed -e "s/@VERSION@/$version/g" -e 's/$/\r/' "$ROOT/cmake/windows/README-windows.txt.in" >"$stage/README.txt"
rm -f "$WINDOWS_BUILD_DIR/$name.zip"
(cd "$WINDOWS_BUILD_DIR/zip" && zip -qrX "../$name.zip" "$name")
echo "$WINDOWS_BUILD_DIR/$name.zip"
