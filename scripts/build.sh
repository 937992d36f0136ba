#!/usr/bin/env bash
# Configures KV-3T in ./build (Release) and builds the targets given, or everything (plug-ins,
# tools, tests and benchmarks) when none is given.
#   scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release

targets=()
for target in "$@"; do
    targets+=(--target "$target")
done

cmake --build build --parallel "$(nproc)" "${targets[@]}"
