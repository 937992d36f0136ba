#!/usr/bin/env bash
# scripts/wine-run.sh passes a program's own exit status through, and reports a Wine that
# cannot start at all (here: a prefix it cannot create) as Wine's failure, never a pass.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
failed=0

"$root/scripts/wine-run.sh" cmd /c exit 3 >/dev/null 2>&1
status=$?
if [ "$status" -ne 3 ]; then
    echo "a program's status 3 came back as $status"
    failed=1
fi

output=$(WINEPREFIX=/proc/kv3t-no-such-prefix "$root/scripts/wine-run.sh" cmd /c exit 0 2>&1)
status=$?
if [ "$status" -ne 125 ] || ! grep -q "Wine itself failed again" <<<"$output"; then
    echo "a Wine that cannot start gave status $status:"
    echo "$output"
    failed=1
fi

exit $failed
