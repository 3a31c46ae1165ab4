#!/usr/bin/env bash
# Builds the thread-heavy tests (link, board, simulated kit, kit session, script run) with
# ThreadSanitizer into build-tsan/ (or $LK_TSAN_BUILD_DIR) and runs them, two programs at a
# time. Any report fails the run; tests/tsan.supp silences only reports from inside Qt.
# Warnings are the normal build's check. Arguments go to cmake.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_TSAN_BUILD_DIR:-$top/build-tsan}
areas=(link board sim kit scriptrun)
programs=()
for area in "${areas[@]}"; do
    [ -f "$top/tests/$area/CMakeLists.txt" ] || continue
    while read -r name; do
        programs+=("$area/$name")
    done < <(grep -o 'lk_add_test([A-Za-z0-9_]*' "$top/tests/$area/CMakeLists.txt" | cut -d'(' -f2)
done
LK_BUILD_DIR="$build" LK_BUILD_TARGETS="${programs[*]##*/}" \
    "$top/scripts/build.sh" -DLK_TSAN=ON -DLK_BUILD_GUI=OFF -DLK_BUILD_BENCH=OFF -DLK_WERROR=OFF "$@"
export TSAN_OPTIONS="suppressions=$top/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1"

run_one() {
    local log="$build/${1##*/}.log"
    if timeout 900 "$build/tests/$1" --gtest_brief=1 >"$log" 2>&1; then
        echo "$1: $(grep -m1 -o '[0-9]* tests\? from [0-9]* test suites\? ran' "$log")"
    else
        echo "$1: FAILED"
        tail -n 80 "$log"
        return 1
    fi
}

# shellcheck source=run-each.sh
source "$top/scripts/run-each.sh"
run_each run_one "${programs[@]}"
