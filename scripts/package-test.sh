#!/usr/bin/env bash
# Installs the packages that scripts/package.sh made on this machine, as a user would, and
# checks what hosts and users then find; needs root (or sudo), as installing does.
#
# The Debian package, twice (the second time over itself): the VST3, LV2 and CLAP host tests
# find and load the plug-in in /usr/lib/vst3, /usr/lib/lv2 and /usr/lib/clap with nothing in
# ~/.vst3, ~/.lv2 or ~/.clap and no path given, and the factory presets are where VST3 hosts look for them; kv3t-render
# on PATH renders the demo clip exactly as the built one does;
# "man kv3t-render" works; the manual is installed, and "kv3t-render --help" points to it; the
# standalone application starts and quits. Then it is purged,
# and no file of it may be left. The archive: install.sh and uninstall.sh, for the user and
# with --system, with the same host tests for the user's installation.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi

deb=$(ls build/packages/kv3t_*_amd64.deb)
archive=$(ls build/packages/kv3t-*-linux-x86_64.tar.gz)
display=(xvfb-run -a -s "-screen 0 2560x2160x24")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A user with nothing installed: an empty home, no plug-in paths of their own.
export HOME="$work/home"
mkdir -p "$HOME"
unset LV2_PATH VST3_PATH CLAP_PATH

fail() { echo "package test: $*" >&2; exit 1; }

# The factory presets, as the build wrote them, in a folder where VST3 hosts look.
check_presets() {
    for preset in build/presets/*.vstpreset; do
        cmp "$preset" "$1/Quillmark/KV-3T/$(basename "$preset")" || fail "$(basename "$preset") is not in $1/Quillmark/KV-3T"
    done
}

for place in /usr/local/lib/vst3/KV-3T.vst3 /usr/local/lib/lv2/KV-3T.lv2 /usr/local/lib/clap/KV-3T.clap; do
    [ ! -e "$place" ] || fail "$place exists; the test needs the package to be the only KV-3T"
done

build/tools/kv3t-render resources/demo/kv3t-demo.wav "$work/expected.wav" --quiet > /dev/null

# The plug-in as hosts find it, the renderer and the standalone application by name.
check_installed() {
    local vst3=$1 lv2=$2 clap=$3
    KV3T_TEST_INSTALLED=1 "${display[@]}" build/tests/kv3t-host-tests \
        --gtest_brief=1 | tee "$work/vst3.log"
    grep -q "installed bundle: $vst3/KV-3T.vst3" "$work/vst3.log" || fail "the VST3 tests did not use $vst3"
    KV3T_TEST_INSTALLED=1 "${display[@]}" build/tests/kv3t-lv2-tests --gtest_brief=1 | tee "$work/lv2.log"
    grep -q "installed bundle: $lv2/KV-3T.lv2" "$work/lv2.log" || fail "the LV2 tests did not use $lv2"
    # The CLAP tests but for the load cycles, which the test suite runs on the built module.
    KV3T_TEST_INSTALLED=1 "${display[@]}" build/tests/kv3t-clap-tests --gtest_brief=1 --gtest_filter=-ClapLoadCycles.* | tee "$work/clap.log"
    grep -q "installed module: $clap/KV-3T.clap" "$work/clap.log" || fail "the CLAP tests did not use $clap"

    rm -f "$work/rendered.wav"
    kv3t-render resources/demo/kv3t-demo.wav "$work/rendered.wav" --quiet > /dev/null
    cmp "$work/expected.wav" "$work/rendered.wav" || fail "$(command -v kv3t-render) renders differently from the build"
    tests/standalone_starts.sh "$(command -v kv3t)"
}

# The manual as the build made it, where the renderer (and the editor's menu) finds it.
check_manual() {
    cmp build/manual/manual.html "$1" || fail "the manual is not installed as $1"
    local help
    help=$("$2" --help)
    grep -qF "manual, on what each control does and how KV-3T behaves: $1" <<<"$help" || fail "$2 --help does not point to $1"
}

files_of_package() { dpkg-query -L kv3t | while read -r path; do [ -d "$path" ] || echo "$path"; done; }

for round in 1 2; do
    echo "== Debian package, installation $round"
    $sudo apt-get install -y -qq --reinstall --no-install-recommends "./$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
    [ "$(command -v kv3t-render)" = /usr/bin/kv3t-render ] || fail "kv3t-render is not /usr/bin/kv3t-render"
    check_installed /usr/lib/vst3 /usr/lib/lv2 /usr/lib/clap
    check_presets /usr/share/vst3/presets
    check_manual /usr/share/doc/kv3t/manual.html /usr/bin/kv3t-render
    MANWIDTH=80 man -P cat kv3t-render 2> /dev/null | grep -q -- "--peak-reduction N" || fail "man kv3t-render does not show the manual"
    desktop-file-validate /usr/share/applications/kv3t.desktop
done

files_of_package > "$work/files"
$sudo apt-get purge -y -qq kv3t > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get purge failed"; }
while read -r path; do
    [ ! -e "$path" ] || fail "$path is left after the package was removed"
done < "$work/files"
for place in /usr/lib/vst3/KV-3T.vst3 /usr/lib/lv2/KV-3T.lv2 /usr/lib/clap/KV-3T.clap /usr/share/doc/kv3t /usr/share/vst3/presets/Quillmark/KV-3T; do
    [ ! -e "$place" ] || fail "$place is left after the package was removed"
done
echo "== Debian package removed: none of its $(wc -l < "$work/files") files is left"

echo "== Archive, installed for the user"
tar -C "$work" -xzf "$archive"
unpacked=$(ls -d "$work"/kv3t-*-linux-x86_64)
export PATH="$HOME/.local/bin:$PATH"
before=$(find "$HOME" | sort)
"$unpacked/install.sh"
[ "$(command -v kv3t-render)" = "$HOME/.local/bin/kv3t-render" ] || fail "kv3t-render is not in ~/.local/bin"
check_installed "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap"
check_presets "$HOME/.vst3/presets"
check_manual "$HOME/.local/share/doc/kv3t/manual.html" "$HOME/.local/bin/kv3t-render"
MANPATH="$HOME/.local/share/man:" MANWIDTH=80 man -P cat kv3t-render 2> /dev/null | grep -q -- "--peak-reduction N" \
    || fail "man kv3t-render does not find the user's manual page"
# A preset of the user's own, beside the factory ones, which uninstalling must leave.
printf 'mine' > "$HOME/.vst3/presets/Quillmark/KV-3T/My Voice.vstpreset"
"$unpacked/uninstall.sh"
[ -f "$HOME/.vst3/presets/Quillmark/KV-3T/My Voice.vstpreset" ] || fail "uninstall.sh removed the user's own preset"
rm "$HOME/.vst3/presets/Quillmark/KV-3T/My Voice.vstpreset"
# What the tests and programs themselves keep in the home folder (settings) is not the archive's.
left=$(comm -13 <(echo "$before") <(find "$HOME" -not -path "$HOME/.config*" | sort) | while read -r path; do [ -d "$path" ] || echo "$path"; done)
[ -z "$left" ] || fail "uninstall.sh left: $left"

echo "== Archive, installed for every user"
$sudo "$unpacked/install.sh" --system
[ -x /usr/local/bin/kv3t-render ] && [ -f /usr/local/lib/vst3/KV-3T.vst3/Contents/x86_64-linux/KV-3T.so ] \
    && [ -f /usr/local/lib/lv2/KV-3T.lv2/manifest.ttl ] && [ -f /usr/local/lib/clap/KV-3T.clap ] \
    || fail "install.sh --system did not install into /usr/local"
check_presets /usr/local/share/vst3/presets
check_manual /usr/local/share/doc/kv3t/manual.html /usr/local/bin/kv3t-render
/usr/local/bin/kv3t-render resources/demo/kv3t-demo.wav "$work/rendered.wav" --quiet > /dev/null
cmp "$work/expected.wav" "$work/rendered.wav" || fail "/usr/local/bin/kv3t-render renders differently from the build"
$sudo "$unpacked/uninstall.sh" --system
for place in /usr/local/lib/vst3/KV-3T.vst3 /usr/local/lib/lv2/KV-3T.lv2 /usr/local/lib/clap/KV-3T.clap /usr/local/bin/kv3t /usr/local/bin/kv3t-render \
             /usr/local/share/applications/kv3t.desktop /usr/local/share/man/man1/kv3t-render.1.gz \
             /usr/local/share/vst3/presets/Quillmark/KV-3T /usr/local/share/doc/kv3t; do
    [ ! -e "$place" ] || fail "$place is left after uninstall.sh --system"
done
[ -z "$(ls /usr/local/share/icons/hicolor/*/apps/kv3t.png 2> /dev/null)" ] || fail "icons are left after uninstall.sh --system"

echo "package test: passed"
