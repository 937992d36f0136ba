#!/usr/bin/env bash
# Builds KV-3T and runs the whole test suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/build.sh

ctest --test-dir build --output-on-failure --timeout 600
