#!/usr/bin/env bash
# Collects what the Linux build gives, for the Windows build's tests to compare with: the host
# tests' signal table and saved state, the demo clip rendered by kv3t-render, and the editor
# drawn by kv3t-snapshot with the power off at the scales the editor test shows.
#   linux-reference.sh LINUX_BUILD_DIR DEMO_CLIP OUT_DIR
set -euo pipefail
build=$1 clip=$2 out=$3

rm -rf "$out"
mkdir -p "$out"

KV3T_REFERENCE_OUT="$out" "$build/tests/kv3t-host-tests" --gtest_brief=1 \
    --gtest_filter='VST3Host.ProcessesTheSignalTableTheSameOnEverySystem:VST3Host.SavesTheSameStateOnEverySystem'
"$build/tools/kv3t-render" "$clip" "$out/demo-rendered.wav" --quiet >/dev/null
"$build/tools/kv3t-snapshot" --out "$out/reference" --set power=0 --settle-ms 1200 --scales 1,1.25,1.5,2 >/dev/null
ls "$out"
