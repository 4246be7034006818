# Shared by the project's scripts: installs what is missing and configures the one build directory.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${ZT4_BUILD_DIR:-$ROOT/build}"
# Paths inside the checkout are hashed relative to it, so ccache also serves a fresh clone elsewhere.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}"

PACKAGES=(
    cmake make g++ pkg-config ccache
    juce-modules-source libflac-dev libvorbis-dev libogg-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    fonts-roboto-unhinted fonts-jetbrains-mono fonts-liberation2 fonts-liberation fonts-dejavu-core fonts-dejavu-extra
    # The standalone application's audio (ALSA, and JACK when a server runs); the Debian package;
    # the LV2 checks with Debian's lilv tools and the standalone's start-up check on a virtual display.
    libasound2-dev libjack-jackd2-dev dpkg-dev file desktop-file-utils lilv-utils xvfb openbox
    # sanitizer builds and the state fuzzer (scripts/sanitize.sh, scripts/fuzz-state.sh)
    clang-14 libclang-rt-14-dev llvm-14
)

install_dependencies() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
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
    "${sudo[@]}" apt-get update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

configure() {
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release "$@"
}

build() {
    cmake --build "$BUILD_DIR" --parallel "$(nproc)" "$@"
}

# Builds the Debian package from what is already built (zt4-package-contents) into $BUILD_DIR/package.
make_package() {
    (cd "$BUILD_DIR" && cpack -G DEB) >"$BUILD_DIR/cpack.log" 2>&1 || { cat "$BUILD_DIR/cpack.log"; return 1; }
    ls "$BUILD_DIR"/package/*.deb
}
