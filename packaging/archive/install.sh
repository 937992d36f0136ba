#!/bin/sh
# Installs KV-3T from this archive.
#
#   ./install.sh            for you alone: the plug-ins into ~/.vst3, ~/.lv2 and ~/.clap, the
#                           factory presets into ~/.vst3/presets/Quillmark/KV-3T, the
#                           programs, desktop entry, icon, manual pages and manual under ~/.local
#   ./install.sh --system   for every user (as root): /usr/local/lib/vst3, /usr/local/lib/lv2,
#                           /usr/local/lib/clap, /usr/local/share/vst3/presets and the rest
#                           under /usr/local
#
# An earlier KV-3T in the same places is replaced. ./uninstall.sh, with the same option,
# removes everything this installs. The folders are product.sh's.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/product.sh"

case "${1:-}" in
    "")
        places user ;;
    --system)
        if [ "$(id -u)" -ne 0 ]; then
            echo "install.sh: --system installs for every user and needs root" >&2
            exit 1
        fi
        places system ;;
    *)
        echo "usage: install.sh [--system]" >&2
        exit 2 ;;
esac

# Nothing is copied unless the system has what the binaries need (see README.txt).
if command -v ldd > /dev/null; then
    problems=$(ldd "$here/bin/$package" "$here/bin/kv3t-render" \
                   "$here/lib/vst3/$product.vst3/Contents/x86_64-linux/$product.so" \
                   "$here/lib/lv2/$product.lv2/lib$product.so" "$here/lib/clap/$product.clap" 2>&1 | grep "not found" | sort -u || true)
    if [ -n "$problems" ]; then
        echo "install.sh: $product cannot run on this system; the dynamic loader reports:" >&2
        echo "$problems" >&2
        echo "README.txt lists what $product needs." >&2
        exit 1
    fi
fi

mkdir -p "$vst3" "$lv2" "$clap" "$prefix/bin"
rm -rf "$vst3/$product.vst3" "$lv2/$product.lv2"
cp -R "$here/lib/vst3/$product.vst3" "$vst3/"
cp -R "$here/lib/lv2/$product.lv2" "$lv2/"
cp "$here/lib/clap/$product.clap" "$clap/"
cp "$here/bin/$package" "$here/bin/kv3t-render" "$prefix/bin/"
mkdir -p "$presets/$preset_subdir"
cp "$here"/share/vst3/presets/"$preset_subdir"/*.vstpreset "$presets/$preset_subdir/"

(cd "$here" && find share/applications share/icons share/man "$doc_dir/manual.html" -type f) | while read -r file; do
    mkdir -p "$(dirname "$prefix/$file")"
    cp "$here/$file" "$prefix/$file"
done

echo "Installed $product:"
echo "  VST3        $vst3/$product.vst3"
echo "  LV2         $lv2/$product.lv2"
echo "  CLAP        $clap/$product.clap"
echo "  presets     $presets/$preset_subdir"
echo "  programs    $prefix/bin/$package (standalone), $prefix/bin/kv3t-render"
echo "  manual      $prefix/$doc_dir/manual.html"

case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "Add $prefix/bin to PATH to run $package and kv3t-render by name." ;;
esac
