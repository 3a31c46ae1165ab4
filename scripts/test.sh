#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds everything and runs every test through CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup-deps.sh"
"$top/scripts/build.sh" "$@"
export QT_QPA_PLATFORM=offscreen
cd "${LK_BUILD_DIR:-$top/build}"
ctest --output-on-failure -j "$(nproc)"
