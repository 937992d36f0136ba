#!/usr/bin/env bash
# The main job: installs what is missing, builds every format of KV-3T, installs the VST3 and
# LV2 plug-ins and the factory presets, renders the demo clip through the plug-in with a level
# plot, and takes a snapshot of the editor.
#
#   scripts/demo.sh            installs into ~/.vst3, ~/.lv2 and ~/.vst3/presets
#   scripts/demo.sh --system   installs into /usr/local/lib/vst3, /usr/local/lib/lv2 and
#                              /usr/local/share/vst3/presets (as root)
set -euo pipefail
cd "$(dirname "$0")/.."

vst3_dir="$HOME/.vst3"
lv2_dir="$HOME/.lv2"
presets_dir="$HOME/.vst3/presets"

if [ "${1:-}" = "--system" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "--system installs for every user and needs root" >&2
        exit 1
    fi
    vst3_dir=/usr/local/lib/vst3
    lv2_dir=/usr/local/lib/lv2
    presets_dir=/usr/local/share/vst3/presets
fi

scripts/deps.sh
scripts/build.sh

artefacts=build/KV3T_artefacts/Release
mkdir -p "$vst3_dir" "$lv2_dir"
rm -rf "$vst3_dir/KV-3T.vst3" "$lv2_dir/KV-3T.lv2"
cp -r "$artefacts/VST3/KV-3T.vst3" "$vst3_dir/"
cp -r "$artefacts/LV2/KV-3T.lv2" "$lv2_dir/"
mkdir -p "$presets_dir/Quillmark/KV-3T"
cp build/presets/*.vstpreset "$presets_dir/Quillmark/KV-3T/"

out=build/demo
mkdir -p "$out"
echo
build/tools/kv3t-render resources/demo/kv3t-demo.wav "$out/kv3t-demo-processed.wav" \
    --peak-reduction 60 --gain 62 --plot "$out/kv3t-demo-plot.png"
(cd "$out" && ../tools/kv3t-snapshot --out kv3t-editor --tone-db -8 > /dev/null)

cat <<DONE

Installed:
  VST3        $vst3_dir/KV-3T.vst3
  LV2         $lv2_dir/KV-3T.lv2   (URIs urn:quillmark:kv3t and urn:quillmark:kv3t:mono)
  presets     $presets_dir/Quillmark/KV-3T
  Standalone  $artefacts/Standalone/KV-3T
Rendered:
  audio       $out/kv3t-demo-processed.wav
  level plot  $out/kv3t-demo-plot.png
  editor      $out/kv3t-editor.png (and kv3t-editor@2x.png)
DONE
