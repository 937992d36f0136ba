#!/usr/bin/env bash
# Cross-builds KV-3T for Windows x64 with Debian's mingw-w64, in build-windows/: the VST3
# bundle KV-3T.vst3, the CLAP plug-in KV-3T.clap, the standalone KV-3T.exe, kv3t-render.exe, the Windows tests, the zip
# build-windows/kv3t-VERSION-windows-x64.zip and the installer
# build-windows/kv3t-VERSION-windows-x64-setup.exe. Installs what is missing first.
#
# The Windows build embeds the faceplate drawn by the Linux build's kv3t-faceplate, and its
# tests compare with the Linux build's programs, so the Linux build (./build) is brought up
# to date for those first. libpng and libjpeg, which Debian has for Linux only, are built
# once from Debian's own sources into build-windows/deps/prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD
deps=$root/build-windows/deps
prefix=$deps/prefix
toolchain=$root/cmake/WindowsToolchain.cmake

scripts/deps.sh

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

# Fetches a Debian source package into the current folder: the current version, or the one
# of the release itself when the current one is not on the mirror.
fetch_source() {
    if ! apt-get source -qq "$1" >/dev/null 2>&1; then
        rm -rf ./*
        apt-get source -qq "$1/bookworm" >/dev/null
    fi
}

if [ ! -f "$prefix/lib/libpng16.a" ] || [ ! -f "$prefix/lib/libjpeg.a" ]; then
    if ! apt-get source --print-uris -qq libpng1.6 >/dev/null 2>&1; then
        echo "Enabling Debian's source packages"
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
                | $sudo tee /etc/apt/sources.list.d/kv3t-debian-src.sources >/dev/null
        else
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/kv3t-debian-src.list >/dev/null
        fi
        $sudo apt-get update -qq
    fi

    rm -rf "$deps"
    mkdir -p "$deps/jpeg" "$deps/png"
    (cd "$deps/jpeg" && fetch_source libjpeg-turbo)
    (cd "$deps/png" && fetch_source libpng1.6)

    cmake -S "$(echo "$deps"/jpeg/libjpeg-turbo-*/)" -B "$deps/jpeg-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
    cmake --build "$deps/jpeg-build" --target install >/dev/null
    cmake -S "$(echo "$deps"/png/libpng1.6-*/)" -B "$deps/png-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include >/dev/null
    cmake --build "$deps/png-build" --target install >/dev/null

    # The framework compiles libjpeg's headers inside a namespace of its own, with its
    # internals, and needs libjpeg's boolean type there even where Windows' headers have one.
    cp "$(echo "$deps"/jpeg/libjpeg-turbo-*/)jpegint.h" "$prefix/include/"
    sed -i 's|^#ifndef __RPCNDR_H__.*$|#if 1 /* always: the framework includes this in a namespace of its own */|' "$prefix/include/jconfig.h"
fi

# The Linux programs that the Windows build and its tests use.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --parallel "$(nproc)" --target kv3t-faceplate kv3t-host-tests kv3t-render kv3t-snapshot KV3T_Presets kv3t-manual

cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DKV3T_BUILD_BENCHMARKS=OFF -DKV3T_FACEPLATE_TOOL="$root/build/kv3t-faceplate"
cmake --build build-windows --parallel "$(nproc)"

# The zip: the four binaries, stripped, the factory presets (the same files on every system,
# as the Linux build wrote them), the manual, the README, the licence and the typefaces' licences.
. build-windows/packaging/product.sh
name=$package-$version-windows-x64
stage=build-windows/package/$name
rm -rf build-windows/package
mkdir -p "$stage/KV-3T.vst3" "$stage/fonts" "$stage/Presets"
cp -r build-windows/KV3T_artefacts/Release/VST3/KV-3T.vst3/. "$stage/KV-3T.vst3/"
cp build-windows/KV3T_artefacts/Release/Standalone/KV-3T.exe build-windows/KV3T_artefacts/Release/CLAP/KV-3T.clap build-windows/tools/kv3t-render.exe "$stage/"
x86_64-w64-mingw32-strip "$stage/KV-3T.vst3/Contents/x86_64-win/KV-3T.vst3" "$stage/KV-3T.clap" "$stage/KV-3T.exe" "$stage/kv3t-render.exe"
sed "s/@VERSION@/$version/" packaging/windows/README.txt | sed 's/$/\r/' > "$stage/README.txt"
cp README.md build/manual/manual.html "$stage/"
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
cp resources/fonts/README.md resources/fonts/*.txt "$stage/fonts/"
cp build/presets/*.vstpreset "$stage/Presets/"
rm -f "build-windows/$name.zip"
(cd build-windows/package && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "build-windows/$name.zip"

# The installer, from the same files.
packaging/windows/make-installer.sh "$stage" build-windows/packaging/product.sh "build-windows/$name-setup.exe"
echo "build-windows/$name-setup.exe"
