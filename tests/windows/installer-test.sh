#!/usr/bin/env bash
# The Windows installer under Wine, in a new prefix of its own: installs silently where hosts
# and users look, registers with "Apps & features", upgrades in place (from an earlier version
# with files the new one no longer has, over the same version, to a later one, into another
# folder), serves the VST3 host tests from where it installed, and uninstalls without leaving
# anything of its own, but keeping the user's presets and settings. On a 32-bit Windows it
# refuses and installs nothing.
#   installer-test.sh SETUP_EXE STAGE PRODUCT_SH TESTS_EXE PREFIX
set -uo pipefail
setup=$1 stage=$2 product_sh=$3 tests=$4
. "$product_sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
# No Linux menu entries for the shortcuts.
export WINEPREFIX=$5 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
work=$(mktemp -d)
export HOME=$work/home # Wine links the prefix's Documents to the home folder
mkdir -p "$HOME/Documents"
trap 'wineserver -k >/dev/null 2>&1; rm -rf "$work"' EXIT

failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

drive=$WINEPREFIX/drive_c
vst3=$drive/Program\ Files/Common\ Files/VST3
clap=$drive/Program\ Files/Common\ Files/CLAP
presets=$drive/ProgramData/VST3\ Presets/Quillmark/KV-3T
menu=$drive/ProgramData/Microsoft/Windows/Start\ Menu/Programs/KV-3T
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KV-3T'

# Runs a program and waits for every process it started (an uninstaller copies itself away
# and returns at once): its own exit status.
run() {
    wine "$@"
    local status=$?
    wineserver -w
    return $status
}

# Runs an installer or uninstaller with its pages, as a user would who accepts each page's
# default button (Next, I Agree, Install, Finish, Close) with Enter, until it and what it
# started have ended: its own exit status. The titles of the windows it showed are kept in
# $work/windows.
click_through() {
    wine "$@" &
    local program=$!
    wineserver -w &
    local server=$! presses=0
    : >"$work/windows"
    while kill -0 $server 2>/dev/null; do
        sleep 1
        xdotool search --onlyvisible --name . getwindowname %@ >>"$work/windows" 2>/dev/null
        xdotool key Return
        presses=$((presses + 1))
        if [ $presses -gt 60 ]; then
            fail "$1 did not finish after $presses pages: $(sort -u "$work/windows")"
            wineserver -k
            break
        fi
    done
    wait $program
}

# What the prefix holds where the installer writes, and what the user's own folders hold.
listing() {
    (cd "$drive" && find -L "Program Files" "ProgramData" "Studio" users/*/Documents users/*/AppData/Roaming 2>/dev/null | LC_ALL=C sort)
}

# The value of one item of the uninstall key, as `reg query` prints it.
registered() {
    wine reg query "$key" /v "$1" /reg:64 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# Every file of the stage is installed where it belongs, byte for byte; the registration says
# the version and folder given; there is one installed copy and one entry.
check_installed() {
    local installed_version=$1 folder=$2 windows_folder=$3
    local file target
    while IFS= read -r file; do
        case $file in
            KV-3T.vst3/*) target=$vst3/$file ;;
            KV-3T.clap) target=$clap/$file ;;
            Presets/*) target=$presets/${file#Presets/} ;;
            *) target=$folder/$file ;;
        esac
        cmp -s "$stage/$file" "$target" || fail "$file is not installed as $target"
    done < <(cd "$stage" && find . -type f | sed 's|^\./||')
    [ -f "$folder/uninstall.exe" ] || fail "no uninstaller in $folder"
    [ -f "$menu/KV-3T.lnk" ] && [ -f "$menu/Uninstall KV-3T.lnk" ] && [ -f "$menu/KV-3T Manual.lnk" ] \
        || fail "the Start-menu shortcuts are missing"
    local shortcut help
    shortcut=$(strings "$menu/KV-3T Manual.lnk"; strings -el "$menu/KV-3T Manual.lnk")
    grep -qF "$windows_folder\manual.html" <<<"$shortcut" || fail "the manual's shortcut does not lead to $windows_folder\manual.html"
    help=$(wine "$folder/kv3t-render.exe" --help 2>/dev/null | tr -d '\r')
    grep -qF "behaves: $windows_folder\manual.html" <<<"$help" \
        || fail "kv3t-render.exe --help does not point to $windows_folder\manual.html"

    local copies
    copies=$(cd "$drive" && find . \( -name KV-3T.exe -o -name KV-3T.vst3 -type d -o -name KV-3T.clap -o -name uninstall.exe -path '*KV-3T*' \) | wc -l)
    [ "$copies" -eq 4 ] || fail "$copies copies of the programs, bundles and uninstallers, not one each: $(cd "$drive" && find . -name 'KV-3T*' -o -name uninstall.exe)"
    wine reg query "$key" /reg:32 >/dev/null 2>&1 && fail "a second entry, in the 32-bit registry"

    local expected=(
        "DisplayName=KV-3T"
        "DisplayVersion=$installed_version"
        "Publisher=Quillmark"
        "DisplayIcon=$windows_folder\\uninstall.exe,0"
        "InstallLocation=$windows_folder"
        "UninstallString=\"$windows_folder\\uninstall.exe\""
        "QuietUninstallString=\"$windows_folder\\uninstall.exe\" /S"
        "NoModify=0x1"
        "NoRepair=0x1")
    local item value
    for item in "${expected[@]}"; do
        value=$(registered "${item%%=*}")
        [ "$value" = "${item#*=}" ] || fail "${item%%=*} is '$value', not '${item#*=}'"
    done
    # The installed size in KiB: what the files take, give or take the cluster rounding.
    local size actual
    size=$(($(registered EstimatedSize)))
    actual=$(du -sk --apparent-size "$folder" "$vst3/KV-3T.vst3" "$clap/KV-3T.clap" "$presets" | awk '{ s += $1 } END { print s }')
    [ "$size" -ge $((actual * 9 / 10)) ] && [ "$size" -le $((actual * 11 / 10)) ] ||
        fail "EstimatedSize is $size KiB, the files take $actual KiB"
}

rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
wineserver -w

# The user's own presets and settings, and a preset of theirs in the shared presets folder.
documents=$(winepath -u "$(wine cmd /c echo %USERPROFILE%\\Documents | tr -d '\r')")
appdata=$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d '\r')")
mkdir -p "$documents/VST3 Presets/Quillmark/KV-3T" "$appdata/KV-3T" "$presets"
echo "mine" >"$documents/VST3 Presets/Quillmark/KV-3T/Mine.vstpreset"
echo "mine" >"$appdata/KV-3T/settings.xml"
echo "mine" >"$presets/Shared.vstpreset"
before=$(listing)

# An earlier version, with a preset and a file that this one no longer has.
cp -r "$stage" "$work/earlier"
echo "retired" >"$work/earlier/Presets/Retired.vstpreset"
echo "retired" >"$work/earlier/CHANGES.txt"
"$root/packaging/windows/make-installer.sh" "$work/earlier" "$product_sh" "$work/earlier-setup.exe" 0.0.9 || fail "makensis failed"
"$root/packaging/windows/make-installer.sh" "$stage" "$product_sh" "$work/later-setup.exe" 99.0.0 || fail "makensis failed"

echo "== an earlier version, then this one over it"
run "$work/earlier-setup.exe" /S || fail "the earlier installer failed"
[ -f "$presets/Retired.vstpreset" ] || fail "the earlier version did not install its preset"
run "$setup" /S || fail "the installer failed"
check_installed "$version" "$drive/Program Files/KV-3T" 'C:\Program Files\KV-3T'
[ -e "$presets/Retired.vstpreset" ] && fail "the upgrade left the earlier version's preset"
[ -e "$drive/Program Files/KV-3T/CHANGES.txt" ] && fail "the upgrade left the earlier version's file"

echo "== the installer and the uninstaller need nothing but Windows"
"$root/tests/windows/check-imports.sh" "$setup" "$drive/Program Files/KV-3T/uninstall.exe" || fail "they import DLLs that Windows does not ship"

echo "== the VST3 host tests, on the installed plug-in"
KV3T_TEST_INSTALLED=1 wine "$tests" --gtest_brief=1 --gtest_filter='VST3Host.*:VST3Factory.*' || fail "the host tests failed on the installed plug-in"
wineserver -w

echo "== the same version again, then a later one"
run "$setup" /S || fail "the installer failed over the same version"
check_installed "$version" "$drive/Program Files/KV-3T" 'C:\Program Files\KV-3T'
run "$work/later-setup.exe" /S || fail "the later installer failed"
check_installed 99.0.0 "$drive/Program Files/KV-3T" 'C:\Program Files\KV-3T'

echo "== into a folder of the studio's choice"
run "$setup" /S '/D=C:\Studio\Plug-ins\KV-3T' || fail "the installer failed with /D="
check_installed "$version" "$drive/Studio/Plug-ins/KV-3T" 'C:\Studio\Plug-ins\KV-3T'
[ -e "$drive/Program Files/KV-3T" ] && fail "the earlier folder is still there"

echo "== uninstalling leaves what was there before, and the user's files"
run "$drive/Studio/Plug-ins/KV-3T/uninstall.exe" /S || fail "the uninstaller failed"
wine reg query "$key" /reg:64 >/dev/null 2>&1 && fail "the uninstall key is still there"
left=$(listing)
if [ "$left" != "$before" ]; then
    fail "the uninstaller left (>) or removed (<) these:"
    diff <(echo "$before") <(echo "$left")
fi

echo "== the same, page by page"
click_through "$setup" || fail "the installer failed, page by page"
grep -q "KV-3T $version Setup" "$work/windows" || fail "the installer showed no pages: $(sort -u "$work/windows")"
check_installed "$version" "$drive/Program Files/KV-3T" 'C:\Program Files\KV-3T'
click_through "$drive/Program Files/KV-3T/uninstall.exe" || fail "the uninstaller failed, page by page"
[ "$(listing)" = "$before" ] || fail "the uninstaller, page by page, did not leave what was there before"

echo "== a 32-bit Windows is refused, with a message when not silent"
export WINEPREFIX=$work/win32 WINEARCH=win32
wineboot -i >/dev/null 2>&1
run "$setup" /S
status=$?
[ "$status" -eq 2 ] || fail "the installer on a 32-bit Windows ended with status $status, not 2 (cancelled)"
[ -e "$WINEPREFIX/drive_c/Program Files/KV-3T" ] && fail "the installer installed on a 32-bit Windows"
wine reg query "$key" >/dev/null 2>&1 && fail "the installer registered on a 32-bit Windows"

click_through "$setup"
status=$?
grep -q "KV-3T $version Setup" "$work/windows" || fail "no message on a 32-bit Windows: $(sort -u "$work/windows")"
[ "$status" -eq 2 ] || fail "the installer on a 32-bit Windows ended with status $status after its message"
[ -e "$WINEPREFIX/drive_c/Program Files/KV-3T" ] && fail "the installer installed on a 32-bit Windows"

exit $failed
