#!/usr/bin/env bash
# Builds KV-3T and runs its benchmarks; the results go to build/bench-results.json (and a
# table to the terminal). Extra arguments go to Google Benchmark, for example
#   scripts/bench.sh --benchmark_filter=processBlock/music
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh

build/bench/kv3t-bench --benchmark_out=build/bench-results.json --benchmark_out_format=json "$@"
echo "Results: build/bench-results.json"
