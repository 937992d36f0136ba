#!/usr/bin/env bash
# The main job: installs what is missing, builds KV-3T, installs the VST3 plug-in into
# ~/.vst3 and runs audio through it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh

bundle=build/KV3T_artefacts/Release/VST3/KV-3T.vst3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/KV-3T.vst3"
cp -r "$bundle" "$HOME/.vst3/"
echo "Installed the VST3 plug-in: $HOME/.vst3/KV-3T.vst3"
echo

build/tools/kv3t-demo
