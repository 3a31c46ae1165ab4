#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over every source of src/, tests/ and fuzz/ that
# the build in build/ (or $LK_BUILD_DIR) compiles. Arguments narrow it to files matching them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_BUILD_DIR:-$top/build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "No $build/compile_commands.json: run scripts/build.sh first" >&2
    exit 1
fi
filter="^$top/(src|tests|fuzz)/.*\\.cpp\$"
if [ $# -gt 0 ]; then
    filter=$(printf '%s|' "$@")
    filter=${filter%|}
fi
# Files generated into the build (moc) are not ours to tidy.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$filter" >"$log" 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed [0-9]* warnings' \
    -e 'Use -header-filter=' -e '^Running clang-tidy' -e '^clang-tidy-[0-9]* ' "$log" || true
exit $status
