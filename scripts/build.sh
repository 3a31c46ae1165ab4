#!/usr/bin/env bash
# Configures and builds into build/ (or $LK_BUILD_DIR). Extra arguments go to cmake.
# LK_BUILD_TARGETS (space-separated) builds only those targets.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_BUILD_DIR:-$top/build}
launcher=()
if command -v ccache >/dev/null; then
    # Paths relative to the tree let separate checkouts share one compiler cache.
    export CCACHE_BASEDIR="$top"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${LK_BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
