#!/usr/bin/env bash
# Builds the Windows installer from a staged Windows package (as scripts/build-windows.sh
# stages it for the zip) with makensis and packaging/windows/kv3t.nsi.
#   make-installer.sh STAGE PRODUCT_SH SETUP_EXE [VERSION]
# The product's names, version and uninstall key come from the build's product.sh; the tests
# give another version to make an earlier and a later installer.
# The installer names each file it installs in the program folder and the presets folder, so
# that its uninstaller removes exactly those: the list is generated here from STAGE.
set -euo pipefail
stage=$(cd "$1" && pwd) setup=$3
. "$2"
version=${4:-$version}
here=$(cd "$(dirname "$0")" && pwd)
files=$(mktemp --suffix=.nsh)
trap 'rm -f "$files"' EXIT

# Every file of the stage's top folder and its sub-folders, but for the plug-ins, the presets
# and the two programs, which have components of their own.
program_files=$(cd "$stage" && find . -type f ! -path "./$product.vst3/*" ! -path './Presets/*' \
                    ! -name "$product.exe" ! -name "$product.clap" ! -name kv3t-render.exe | sed 's|^\./||' | LC_ALL=C sort)
{
    echo "!macro ProgramFiles action"
    while IFS= read -r path; do
        folder=$(dirname "$path")
        if [ "$folder" = . ]; then folder=""; else folder="\\${folder//\//\\}"; fi
        echo "    !insertmacro \${action} \"$folder\" \"$(basename "$path")\""
    done <<<"$program_files"
    echo "!macroend"

    echo "!macro ProgramFolders action"
    (cd "$stage" && find . -mindepth 1 -type d ! -path "./$product.vst3*" ! -path './Presets*' | sed 's|^\./||' | LC_ALL=C sort -r) |
        while IFS= read -r folder; do echo "    !insertmacro \${action} \"\\${folder//\//\\}\""; done
    echo "!macroend"

    echo "!macro FactoryPresets action"
    for preset in "$stage"/Presets/*.vstpreset; do
        echo "    !insertmacro \${action} \"$(basename "$preset")\""
    done
    echo "!macroend"
} >"$files"

mkdir -p "$(dirname "$setup")"
makensis -V2 -DPRODUCT="$product" -DPUBLISHER="$vendor" -DVERSION="$version" -DUNINSTALL_KEY="$uninstall_key" \
    -DSTAGE="$stage" -DFILES="$files" -DOUTFILE="$(realpath -m "$setup")" "$here/kv3t.nsi"
