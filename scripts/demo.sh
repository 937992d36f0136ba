#!/usr/bin/env bash
# The main job: installs what is missing, builds every format of KV-3T (and nothing of the
# test suite), installs the VST3, LV2 and CLAP plug-ins and the factory presets where the
# archive's install.sh puts them, renders the demo clip through the plug-in with a level plot,
# and takes a snapshot of the editor.
#
#   scripts/demo.sh            installs into ~/.vst3, ~/.lv2, ~/.clap and ~/.vst3/presets
#   scripts/demo.sh --system   installs into /usr/local/lib/vst3, /usr/local/lib/lv2,
#                              /usr/local/lib/clap and /usr/local/share/vst3/presets (as root)
set -euo pipefail
cd "$(dirname "$0")/.."

installation=user

if [ "${1:-}" = "--system" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "--system installs for every user and needs root" >&2
        exit 1
    fi
    installation=system
fi

scripts/deps.sh
# The plug-ins, the standalone application, the programs this script runs and the presets.
scripts/build.sh KV3T_VST3 KV3T_LV2 KV3T_CLAP KV3T_Standalone kv3t-render kv3t-snapshot KV3T_Presets

# The places of the archive's install.sh.
. build/packaging/product.sh
places "$installation"

artefacts=build/KV3T_artefacts/Release
mkdir -p "$vst3" "$lv2" "$clap"
rm -rf "${vst3:?}/$product.vst3" "${lv2:?}/$product.lv2"
cp -r "$artefacts/VST3/$product.vst3" "$vst3/"
cp -r "$artefacts/LV2/$product.lv2" "$lv2/"
cp "$artefacts/CLAP/$product.clap" "$clap/"
mkdir -p "$presets/$preset_subdir"
cp build/presets/*.vstpreset "$presets/$preset_subdir/"

out=build/demo
mkdir -p "$out"
echo
build/tools/kv3t-render resources/demo/kv3t-demo.wav "$out/kv3t-demo-processed.wav" \
    --peak-reduction 60 --gain 62 --plot "$out/kv3t-demo-plot.png"
(cd "$out" && ../tools/kv3t-snapshot --out kv3t-editor --tone-db -8 > /dev/null)

cat <<DONE

Installed:
  VST3        $vst3/$product.vst3
  LV2         $lv2/$product.lv2   (URIs $lv2_uri and $lv2_uri:mono)
  CLAP        $clap/$product.clap
  presets     $presets/$preset_subdir
  Standalone  $artefacts/Standalone/$product
Rendered:
  audio       $out/kv3t-demo-processed.wav
  level plot  $out/kv3t-demo-plot.png
  editor      $out/kv3t-editor.png (and kv3t-editor@2x.png)
DONE
