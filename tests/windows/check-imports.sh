#!/usr/bin/env bash
# Checks that each Windows binary given imports only DLLs that Windows itself ships, so that
# it runs on a Windows machine with nothing else installed: no compiler runtime such as
# libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll.
set -u

system_dlls="advapi32 comctl32 comdlg32 d2d1 dwrite dxgi gdi32 imm32 kernel32 msvcrt ole32 oleaut32 rpcrt4 shell32 shlwapi user32 version wininet winmm ws2_32 wsock32"
failed=0

for binary in "$@"; do
    imports=$(x86_64-w64-mingw32-objdump -p "$binary" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)

    if [ -z "$imports" ]; then
        echo "$binary: no import table found"
        failed=1
        continue
    fi

    echo "$binary imports: $(echo $imports)"

    for dll in $imports; do
        if ! [[ " $system_dlls " == *" ${dll%.dll} "* ]]; then
            echo "  $dll is not part of Windows"
            failed=1
        fi
    done
done

exit $failed
