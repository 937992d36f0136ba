#!/usr/bin/env bash
# Builds KV-3T and runs its benchmarks; the results go to build/bench-results.json (and a
# table to the terminal). The editor's windows need a display: without one, a virtual one.
# Extra arguments go to Google Benchmark, for example
#   scripts/bench.sh --benchmark_filter=processBlock/music
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh

display=()
if [ -z "${DISPLAY:-}" ]; then
    display=(xvfb-run -a -s "-screen 0 2560x2160x24")
fi

"${display[@]}" build/bench/kv3t-bench --benchmark_out=build/bench-results.json --benchmark_out_format=json "$@"
echo "Results: build/bench-results.json"
