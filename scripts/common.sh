# Shared by the project's scripts: installs what is missing and configures the one build directory.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZT4_BUILD_DIR:-$ROOT/build}"
# Paths inside the checkout are hashed relative to it, so ccache also serves a fresh clone elsewhere.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

# What building the product needs (demo.sh): compilers and build tools, the framework, the libraries
# the product links (audio file formats; ALSA, and JACK when a server runs; the loudness meter the
# renderer reports with) and the free fonts that stand in for the panel's type faces.
BUILD_PACKAGES=(
    cmake make g++ pkg-config ccache
    # the build patches a copy of the framework's plug-in wrappers (cmake/patches)
    patch
    juce-modules-source libflac-dev libvorbis-dev libogg-dev libasound2-dev libjack-jackd2-dev libebur128-dev
    fonts-roboto-unhinted fonts-jetbrains-mono fonts-liberation2 fonts-liberation fonts-dejavu-core fonts-dejavu-extra
)
# Making the Debian package: CPack's dependency computation runs dpkg-shlibdeps and file.
PACKAGING_PACKAGES=(dpkg-dev file)
# What only the tests need (test.sh): GoogleTest and Google Benchmark; Debian's lilv tools and the LV2
# core bundle (the class names) for the LV2 bundle; a virtual display with a window manager, and the X tools that
# measure, photograph and click the standalone window on it; the package checks; clang's sanitizers and
# libFuzzer with the symbolizer.
# The unit tests alone (test.sh --quick) need GoogleTest, and the German locale's sources for the typed
# values in a decimal-comma locale.
UNIT_TEST_PACKAGES=(libgtest-dev libgmock-dev locales)
TEST_PACKAGES=(
    "${UNIT_TEST_PACKAGES[@]}" libbenchmark-dev
    lilv-utils lv2-dev xvfb openbox x11-utils x11-apps xdotool
    # the LV2 check with jalv on a JACK server's dummy driver
    jalv jackd2
    # the renderer spread over several machines, run here on one
    parallel
    desktop-file-utils lintian
    clang-14 libclang-rt-14-dev llvm-14
)

# Per-user install (install-user.sh, which demo.sh runs) and uninstall.sh: where each part goes.
USER_DATA="${XDG_DATA_HOME:-$HOME/.local/share}"
USER_BIN="$HOME/.local/bin"
USER_VST3="$HOME/.vst3/ZT-4 Multiband Fuzz.vst3"
USER_LV2="$HOME/.lv2/ZT-4 Multiband Fuzz.lv2"
USER_APP="$USER_BIN/zt4-multiband-fuzz"
USER_RENDER="$USER_BIN/zt4-render"
USER_DESKTOP="$USER_DATA/applications/zt4-multiband-fuzz.desktop"
USER_ICONS="$USER_DATA/icons/hicolor" # SIZE/apps/zt4-multiband-fuzz.png
# Written by the application itself (the framework's properties file: audio settings, plug-in state).
USER_SETTINGS="$HOME/.config/ZT-4 Multiband Fuzz.settings"

# install_dependencies PACKAGE...: installs those of the packages that are not installed yet.
install_dependencies() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing: ${missing[*]}" >&2
            echo "Install them as root (apt-get install ${missing[*]}), or install sudo, and run this again." >&2
            exit 1
        fi
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    apt_get "${sudo[@]}" -- update
    apt_get "${sudo[@]}" -- install -y --no-install-recommends "${missing[@]}"
}

# apt_get [sudo] -- ARGS...: apt-get ARGS, waiting up to ten minutes for another package manager to let
# go of the package lock (on a new desktop, in its first minutes, often the system's own automatic
# updates) instead of failing at once.
apt_get() {
    local sudo=() errors status waited=0
    while [ "$1" != "--" ]; do sudo+=("$1"); shift; done
    shift
    errors=$(mktemp)
    while :; do
        status=0
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$errors" || status=$?
        if [ $status -ne 0 ] && [ $waited -lt 600 ] && grep -q "Could not get lock" "$errors"; then
            [ $waited -eq 0 ] && echo "Waiting up to 10 minutes for another package manager to finish:" \
                "$(grep -m 1 "Could not get lock" "$errors" | sed 's/^E: //')"
            sleep 5
            waited=$((waited + 5))
            continue
        fi
        [ $waited -gt 0 ] && [ $status -eq 0 ] && echo "The package lock was free after ${waited} s."
        cat "$errors" >&2
        rm -f "$errors"
        return $status
    done
}

configure() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
}

# For the product alone: a fresh build directory leaves out the tests and benchmarks (and so needs
# none of TEST_PACKAGES); one that test.sh configured keeps them.
configure_product() {
    if [ -f "$BUILD_DIR/CMakeCache.txt" ]; then
        configure
    else
        configure -DZT4_BUILD_TESTS=OFF -DZT4_BUILD_BENCHMARKS=OFF
    fi
}

build() {
    cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@"
}

# run_tests [ctest options...]: runs the build directory's tests. ctest shows no output of a skipped test,
# so the reason each one printed (a line "SKIP: ..." from the shell checks, the message after GoogleTest's
# "Skipped") is listed after ctest's summary, from its JUnit report.
run_tests() {
    local report="$BUILD_DIR/ctest-report.xml" status=0
    ctest --test-dir "$BUILD_DIR" --output-on-failure --output-junit "$report" "$@" || status=$?
    [ -f "$report" ] && awk '
        /<testcase / { match($0, /name="[^"]*"/); name = substr($0, RSTART + 6, RLENGTH - 7); skipped = 0; reason = "" }
        /<skipped/ { skipped = 1 }
        /<system-out>/ { out = 1; sub(/.*<system-out>/, ""); previous = "" }
        out && reason == "" {
            if ($0 ~ /^SKIP: /) reason = substr($0, 7)
            else if (previous ~ /: Skipped$/) reason = $0
            previous = $0
        }
        /<\/system-out>/ { out = 0 }
        /<\/testcase>/ && skipped { print "Skipped " name ": " (reason != "" ? reason : "no reason given") }
    ' "$report"
    return $status
}

# Builds the Debian package from what is already built (zt4-package-contents) into $BUILD_DIR/package.
make_package() {
    (cd "$BUILD_DIR" && cpack -G DEB) >"$BUILD_DIR/cpack.log" 2>&1 || { cat "$BUILD_DIR/cpack.log"; return 1; }
    ls "$BUILD_DIR"/package/*.deb
}
