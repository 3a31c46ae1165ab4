#!/usr/bin/env bash
# Builds everything but the benchmarks with AddressSanitizer and UBSan into build-sanitize/
# (or $LK_SANITIZE_BUILD_DIR) and runs the whole suite there. Any report fails its test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_SANITIZE_BUILD_DIR:-$top/build-sanitize}
# Warnings are checked by the normal build: with the sanitizers' instrumentation GCC warns of
# uninitialised values inside the standard library that are not there.
# -O1 with line tables only, as the sanitizers advise: reports keep their file and line, and the
# build takes about a third less time than the usual -O2 -g.
LK_BUILD_DIR="$build" "$top/scripts/build.sh" -DLK_SANITIZE=ON -DLK_BUILD_BENCH=OFF -DLK_WERROR=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" "$@"
export ASAN_OPTIONS="strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j "$(nproc)"
