#!/usr/bin/env bash
# Builds KV-3T and runs the whole test suite through CTest: first the normal Release build
# (with a soak of ten minutes of audio); then its packages are made, installed on this machine, tested
# and removed again (this needs root or sudo); then the Windows build, whose tests run under
# Wine; then a clang build with AddressSanitizer and UndefinedBehaviorSanitizer, which also
# runs the two fuzzers (saved states, files for kv3t-render) for a minute each; and last the
# concurrency tests built with ThreadSanitizer. "--quick" runs the first part only. The
# editor's tests open windows, so the suite runs on a virtual display, large enough for three
# editors at twice their size one above the other, so that tests running side by side do not
# cover the windows that others read back.
set -euo pipefail
cd "$(dirname "$0")/.."

display=(xvfb-run -a -s "-screen 0 2560x2160x24")

scripts/deps.sh
scripts/build.sh
"${display[@]}" ctest --test-dir build --output-on-failure --timeout 600 --parallel "$(nproc)"

if [ "${1:-}" = "--quick" ]; then
    exit 0
fi

scripts/package.sh
scripts/package-test.sh

scripts/build-windows.sh
"${display[@]}" ctest --test-dir build-windows --output-on-failure --timeout 600 --parallel "$(nproc)"

CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV3T_SANITIZE=address,undefined -DKV3T_BUILD_FUZZERS=ON -DKV3T_BUILD_BENCHMARKS=OFF
cmake --build build-asan --parallel "$(nproc)"
UBSAN_OPTIONS=print_stacktrace=1 "${display[@]}" ctest --test-dir build-asan --output-on-failure --timeout 900 --parallel "$(nproc)"

CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV3T_SANITIZE=thread -DKV3T_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --parallel "$(nproc)" --target kv3t-concurrency-tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "${display[@]}" ctest --test-dir build-tsan -R '^Concurrency\.' --output-on-failure --timeout 600
