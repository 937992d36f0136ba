#!/usr/bin/env bash
# Rebuilds the user's manual: measures its figures from the current engine with kv3t-plot,
# draws them into docs/manual/ (commit them with the change that moved them), and builds the
# HTML page, build/manual/manual.html. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build build --parallel "$(nproc)" --target kv3t-plot

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
build/tools/kv3t-plot "$data"
rm -f docs/manual/*.png
tools/plot/draw-figures.py "$data" docs/manual

cmake --build build --target kv3t-manual
echo "build/manual/manual.html"
