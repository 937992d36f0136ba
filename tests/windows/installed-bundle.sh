#!/usr/bin/env bash
# The zip's plug-in installed as its README says, into C:\Program Files\Common Files\VST3 (of
# the tests' Wine prefix): the host tests find it where hosts look and use it. The bundle is
# removed again afterwards. The zip's manual is the one the Linux build made, and the zip's
# kv3t-render.exe, run where it was unpacked, names it.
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
unpacked=$(echo "$work"/*)
cmp "$root/build/manual/manual.html" "$unpacked/manual.html"
manual=$(WINEDEBUG=-all winepath -w "$unpacked/manual.html")
help=$("$root/scripts/wine-run.sh" "$unpacked/kv3t-render.exe" --help | tr -d '\r')
grep -qF "behaves: $manual" <<<"$help" || { echo "kv3t-render.exe --help does not name $manual" >&2; exit 1; }

mkdir -p "$vst3"
cp -r "$unpacked/KV-3T.vst3" "$vst3/"

KV3T_TEST_INSTALLED=1 "$root/scripts/wine-run.sh" "$tests" --gtest_brief=1 --gtest_filter='VST3Host.*:VST3Factory.*'
