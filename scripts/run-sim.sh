#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds, and starts the kit software on the simulated kit.
# Without a display it runs the window on a virtual X server. LK3100_SIM passes kit options.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_BUILD_DIR:-$top/build}
"$top/scripts/setup-deps.sh"
"$top/scripts/build.sh"

export LK3100_DRIVER=sim
export LK3100_FIRMWARE="$build/firmware/LF310026-sim.bin"
program="$build/src/gui/ls5520kt"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "No display found and xvfb-run is missing: install the Debian package xvfb." >&2
        exit 1
    fi
    echo "No display found: ls5520kt runs on a virtual X server (Xvfb); press Ctrl+C to end it."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
fi
exec "$program"
