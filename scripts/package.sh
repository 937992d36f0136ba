#!/usr/bin/env bash
# Builds KV-3T's packages in build/packages:
#   kv3t_<version>_amd64.deb                 the Debian package (checked with lintian)
#   kv3t-<version>-linux-x86_64.tar.gz       the portable archive, with install.sh and uninstall.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
# What the packages hold.
scripts/build.sh KV3T_VST3 KV3T_LV2 KV3T_CLAP KV3T_Standalone kv3t-render kv3t-install-files kv3t-manual KV3T_Presets

. build/packaging/product.sh
packages="$PWD/build/packages"
mkdir -p "$packages"
rm -f "$packages/${package}"_*.deb "$packages/${package}"-*.tar.gz

# The Debian package, with its dependencies found by dpkg-shlibdeps.
(cd build && cpack --config CPackConfig.cmake > /dev/null)
rm -rf "$packages/_CPack_Packages"
deb="$packages/${package}_${version}_amd64.deb"

# CPack gives the package maintainer scripts that run ldconfig when it holds a shared object in
# a folder of /usr/lib, as KV-3T.clap in /usr/lib/clap is. A plug-in is no library for the
# dynamic linker to know, and plug-in packages have no such scripts: they are taken out again.
unpacked=$(mktemp -d)
dpkg-deb -R "$deb" "$unpacked/root"
rm -f "$unpacked/root/DEBIAN/postinst" "$unpacked/root/DEBIAN/postrm"
dpkg-deb --root-owner-group --build "$unpacked/root" "$deb" > /dev/null
rm -rf "$unpacked"
echo "$deb"
dpkg-deb --field "$deb" Depends
# Lintian's errors and warnings fail the build; its informational notes are shown.
lintian --fail-on error,warning --display-info $([ "$(id -u)" -eq 0 ] && echo --allow-root) "$deb"

# The archive: the same files, installed under a prefix of its own.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name="${package}-${version}-linux-x86_64"
prefix="$stage/$name"
cmake --install build --prefix "$prefix" --strip > /dev/null
cp packaging/archive/install.sh packaging/archive/uninstall.sh build/packaging/product.sh "$prefix/"

# What the binaries need of the system, read from their symbol versions and libraries.
binaries=("$prefix"/bin/* "$prefix/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" "$prefix/lib/lv2/$product.lv2/lib$product.so" "$prefix/lib/clap/$product.clap")
newest() { objdump -T "${binaries[@]}" | grep -o "$1_[0-9.]*" | sort -uV | tail -n 1 | sed "s/$1_//"; }
libraries=$(objdump -p "${binaries[@]}" | awk '/NEEDED/ { print $2 }' | sort -u | tr '\n' ' ')
sed -e "s/@VERSION@/$version/g" -e "s/@GLIBC@/$(newest GLIBC)/g" -e "s/@GLIBCXX@/$(newest GLIBCXX)/g" \
    -e "s/@LIBRARIES@/$libraries/g" packaging/archive/README.txt > "$prefix/README.txt"

tar -C "$stage" --owner=0 --group=0 -czf "$packages/$name.tar.gz" "$name"
echo "$packages/$name.tar.gz"
