#!/bin/sh
# Installs KV-3T from this archive.
#
#   ./install.sh            for you alone: the plug-ins into ~/.vst3 and ~/.lv2, the factory
#                           presets into ~/.vst3/presets/Quillmark/KV-3T, the programs,
#                           desktop entry, icon, manual pages and manual under ~/.local
#   ./install.sh --system   for every user (as root): /usr/local/lib/vst3, /usr/local/lib/lv2,
#                           /usr/local/share/vst3/presets and the rest under /usr/local
#
# An earlier KV-3T in the same places is replaced. ./uninstall.sh, with the same option,
# removes everything this installs.
set -eu
here=$(cd "$(dirname "$0")" && pwd)

case "${1:-}" in
    "")
        vst3="$HOME/.vst3" lv2="$HOME/.lv2" prefix="$HOME/.local" presets="$HOME/.vst3/presets" ;;
    --system)
        if [ "$(id -u)" -ne 0 ]; then
            echo "install.sh: --system installs for every user and needs root" >&2
            exit 1
        fi
        vst3=/usr/local/lib/vst3 lv2=/usr/local/lib/lv2 prefix=/usr/local presets=/usr/local/share/vst3/presets ;;
    *)
        echo "usage: install.sh [--system]" >&2
        exit 2 ;;
esac

# Nothing is copied unless the system has what the binaries need (see README.txt).
if command -v ldd > /dev/null; then
    problems=$(ldd "$here"/bin/kv3t "$here"/bin/kv3t-render \
                   "$here"/lib/vst3/KV-3T.vst3/Contents/x86_64-linux/KV-3T.so \
                   "$here"/lib/lv2/KV-3T.lv2/libKV-3T.so 2>&1 | grep "not found" | sort -u || true)
    if [ -n "$problems" ]; then
        echo "install.sh: KV-3T cannot run on this system; the dynamic loader reports:" >&2
        echo "$problems" >&2
        echo "README.txt lists what KV-3T needs." >&2
        exit 1
    fi
fi

mkdir -p "$vst3" "$lv2" "$prefix/bin"
rm -rf "$vst3/KV-3T.vst3" "$lv2/KV-3T.lv2"
cp -R "$here/lib/vst3/KV-3T.vst3" "$vst3/"
cp -R "$here/lib/lv2/KV-3T.lv2" "$lv2/"
cp "$here/bin/kv3t" "$here/bin/kv3t-render" "$prefix/bin/"
mkdir -p "$presets/Quillmark/KV-3T"
cp "$here"/share/vst3/presets/Quillmark/KV-3T/*.vstpreset "$presets/Quillmark/KV-3T/"

(cd "$here" && find share/applications share/icons share/man share/doc/kv3t/manual.html -type f) | while read -r file; do
    mkdir -p "$(dirname "$prefix/$file")"
    cp "$here/$file" "$prefix/$file"
done

echo "Installed KV-3T:"
echo "  VST3        $vst3/KV-3T.vst3"
echo "  LV2         $lv2/KV-3T.lv2"
echo "  presets     $presets/Quillmark/KV-3T"
echo "  programs    $prefix/bin/kv3t (standalone), $prefix/bin/kv3t-render"
echo "  manual      $prefix/share/doc/kv3t/manual.html"

case ":$PATH:" in
    *":$prefix/bin:"*) ;;
    *) echo "Add $prefix/bin to PATH to run kv3t and kv3t-render by name." ;;
esac
