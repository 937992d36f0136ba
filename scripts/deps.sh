#!/usr/bin/env bash
# Installs the Debian packages that building and testing KV-3T need; does nothing when
# they are all there already.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxcomposite-dev libxext-dev
    libasound2-dev libjack-jackd2-dev
    lv2-dev liblilv-dev lilv-utils sordi
    # the CLAP headers (dpf-source carries them)
    dpf-source
    # the benchmarks' peer: a plain stereo compressor as an LV2 plug-in
    lsp-plugins-lv2
    # tests, and the sanitizer and fuzzing builds
    libgtest-dev libbenchmark-dev xvfb xauth libxtst-dev libsuil-dev jalv jackd2
    # packages, and checking them
    dpkg-dev file lintian man-db desktop-file-utils
    clang libclang-rt-dev
    # the Windows build (GoogleTest from source), and Wine to test it
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest wine wine64
    # the Windows installer, and the 32-bit Wine it runs on (Windows installers are 32-bit
    # programs, so that a 32-bit Windows can be told why it is refused); xdotool presses its buttons
    nsis wine32:i386 xdotool
    # the manual: its figures and its HTML
    python3-matplotlib python3-markdown
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
fi

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
