#!/usr/bin/env bash
# The standalone application starts, opens its window on a virtual display and keeps
# running (with ALSA, or JACK when a server runs) until it is stopped.
set -u
app="$1"

xvfb-run -a timeout 5 "$app" >/dev/null 2>&1
status=$?

# 124: still running when the timeout stopped it.
if [ "$status" -ne 124 ]; then
    echo "the standalone application ended by itself with status $status"
    exit 1
fi
