#!/bin/sh
# Removes what ./install.sh installed: ./uninstall.sh for your own installation,
# ./uninstall.sh --system (as root) for the one under /usr/local.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/product.sh"

case "${1:-}" in
    "")
        places user ;;
    --system)
        if [ "$(id -u)" -ne 0 ]; then
            echo "uninstall.sh: --system removes the installation for every user and needs root" >&2
            exit 1
        fi
        places system ;;
    *)
        echo "usage: uninstall.sh [--system]" >&2
        exit 2 ;;
esac

rm -rf "$vst3/$product.vst3" "$lv2/$product.lv2"
rm -f "$clap/$product.clap"

# The factory presets only: presets the user saved beside them stay, and so does their folder.
for preset in "$here"/share/vst3/presets/"$preset_subdir"/*.vstpreset; do
    rm -f "$presets/$preset_subdir/$(basename "$preset")"
done
rmdir "$presets/$preset_subdir" "$presets/$(dirname "$preset_subdir")" "$presets" 2> /dev/null || true
rm -f "$prefix/bin/$package" "$prefix/bin/kv3t-render" \
      "$prefix/share/applications/$package.desktop" \
      "$prefix/share/man/man1/$package.1.gz" "$prefix/share/man/man1/kv3t-render.1.gz" \
      "$prefix"/share/icons/hicolor/*/apps/"$package".png \
      "$prefix/$doc_dir/manual.html"
rmdir "$prefix/$doc_dir" 2> /dev/null || true

echo "Removed $product from $vst3, $lv2, $clap and $prefix."
