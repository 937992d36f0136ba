#!/bin/sh
# Removes what ./install.sh installed: ./uninstall.sh for your own installation,
# ./uninstall.sh --system (as root) for the one under /usr/local.
set -eu

case "${1:-}" in
    "")
        vst3="$HOME/.vst3" lv2="$HOME/.lv2" prefix="$HOME/.local" presets="$HOME/.vst3/presets" ;;
    --system)
        if [ "$(id -u)" -ne 0 ]; then
            echo "uninstall.sh: --system removes the installation for every user and needs root" >&2
            exit 1
        fi
        vst3=/usr/local/lib/vst3 lv2=/usr/local/lib/lv2 prefix=/usr/local presets=/usr/local/share/vst3/presets ;;
    *)
        echo "usage: uninstall.sh [--system]" >&2
        exit 2 ;;
esac

rm -rf "$vst3/KV-3T.vst3" "$lv2/KV-3T.lv2"

# The factory presets only: presets the user saved beside them stay, and so does their folder.
here=$(cd "$(dirname "$0")" && pwd)
for preset in "$here"/share/vst3/presets/Quillmark/KV-3T/*.vstpreset; do
    rm -f "$presets/Quillmark/KV-3T/$(basename "$preset")"
done
rmdir "$presets/Quillmark/KV-3T" "$presets/Quillmark" "$presets" 2> /dev/null || true
rm -f "$prefix/bin/kv3t" "$prefix/bin/kv3t-render" \
      "$prefix/share/applications/kv3t.desktop" \
      "$prefix/share/man/man1/kv3t.1.gz" "$prefix/share/man/man1/kv3t-render.1.gz" \
      "$prefix"/share/icons/hicolor/*/apps/kv3t.png \
      "$prefix/share/doc/kv3t/manual.html"
rmdir "$prefix/share/doc/kv3t" 2> /dev/null || true

echo "Removed KV-3T from $vst3, $lv2 and $prefix."
