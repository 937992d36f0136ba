#!/usr/bin/env bash
# Runs a Windows program under Wine, in a prefix of the project's own (build-windows/wine-prefix,
# or $WINEPREFIX), which is created on first use. Its exit status is the program's.
#
# When the program fails, Wine itself is checked: if Wine cannot run a trivial program either
# (the prefix or its server failing, not the program), Wine is restarted, the prefix made anew
# if that is not enough, and the program run once more; if Wine still fails, that is reported
# as Wine's failure, with status 125. A failure is never turned into a pass.
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX="${WINEPREFIX:-$root/build-windows/wine-prefix}"
export WINEDEBUG=-all
# No offers to install Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="

prepare_prefix() {
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            # wineboot's messages (a missing 32-bit rundll32 without Debian's wine32) are of no use.
            wineboot -i >/dev/null 2>&1
            # A program that crashes ends with its exception code, as on Windows, rather than
            # in Wine's debugger, which would report success.
            wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /f >/dev/null 2>&1
            wineserver -w
        fi
    ) 9>"$WINEPREFIX.lock"
}

wine_works() {
    wine cmd /c exit 7 >/dev/null 2>&1
    [ $? -eq 7 ]
}

prepare_prefix
wine "$@"
status=$?

if [ "$status" -ne 0 ] && ! wine_works; then
    echo "wine-run: Wine itself failed (status $status); restarting it and running the program again" >&2
    wineserver -k >/dev/null 2>&1
    if ! wine_works; then
        rm -rf "$WINEPREFIX"
        prepare_prefix
    fi
    wine "$@"
    status=$?

    if [ "$status" -ne 0 ] && ! wine_works; then
        echo "wine-run: Wine itself failed again: not a result of the program" >&2
        exit 125
    fi
fi

exit "$status"
