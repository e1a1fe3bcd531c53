# Shared by scripts/play and scripts/test: the Debian packages the project needs, and their installation.
# Sourced, not run.

TH_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything a fresh Debian 12 machine needs to build, test and play.
TH_PACKAGES=(
    cmake ninja-build g++ clang libclang-rt-14-dev clang-format clang-tidy pkg-config python3
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    libsdl2-dev libgl-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
    libopenal-dev liblua5.1-0-dev libxerces-c-dev libcurl4-openssl-dev libsodium-dev zlib1g-dev
    xvfb xauth libpng-dev libgif-dev xdotool xclip pngquant imagemagick
    dpkg-dev lintian desktop-file-utils appstream
)

th_as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs only what is missing, so a second run costs a few dpkg queries.
th_install_packages() {
    local missing=()
    local p
    for p in "${TH_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        th_as_root apt-get update -qq
        th_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    fi
}

# th_configure BUILD_DIR CMAKE_ARGS...: configures once; later runs let Ninja re-run CMake when needed.
th_configure() {
    local dir=$1
    shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$TH_ROOT" -B "$dir" -G Ninja "$@"
    fi
}

# th_shrink_png FILE...: fewer colours where it does not show, so the pictures the repository keeps stay small.
th_shrink_png() {
    local f
    for f in "$@"; do
        pngquant --force --quality 70-95 --strip --output "$f.small" "$f" && mv "$f.small" "$f"
    done
}
