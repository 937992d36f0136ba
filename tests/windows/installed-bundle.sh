#!/usr/bin/env bash
# The zip's plug-in installed as its README says, into C:\Program Files\Common Files\VST3 (of
# the tests' Wine prefix): the host tests find it where hosts look and use it. The bundle is
# removed again afterwards.
#   installed-bundle.sh ZIP TESTS_EXE
set -euo pipefail
zip=$1 tests=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine-prefix}"

"$root/scripts/wine-run.sh" cmd /c exit 0 # makes the prefix if there is none yet
vst3="$WINEPREFIX/drive_c/Program Files/Common Files/VST3"
work=$(mktemp -d)
trap 'rm -rf "$work" "$vst3/KV-3T.vst3"' EXIT

(cd "$work" && cmake -E tar xf "$zip")
mkdir -p "$vst3"
cp -r "$work"/*/KV-3T.vst3 "$vst3/"

KV3T_TEST_INSTALLED=1 "$root/scripts/wine-run.sh" "$tests" --gtest_brief=1 --gtest_filter='VST3Host.*:VST3Factory.*'
