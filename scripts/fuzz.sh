#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (into build-fuzz/ or $LK_FUZZ_BUILD_DIR) and
# runs each for LK_FUZZ_SECONDS (default 20), two at a time. Names given as arguments run only
# those targets. New inputs go to build-fuzz/corpus/<target>/; a crash leaves its input there
# as crash-<hash> and fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${LK_FUZZ_SECONDS:-20}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(compiler_fuzz message_assembler_fuzz receive_fuzz text_file_fuzz binary_file_fuzz
             wave_file_fuzz script_text_fuzz entry_value_fuzz number_texts_fuzz pll_fuzz)
fi
CC=clang CXX=clang++ LK_BUILD_DIR="$build" LK_BUILD_TARGETS="${targets[*]}" \
    "$top/scripts/build.sh" -DLK_FUZZ=ON -DLK_BUILD_BENCH=OFF

# Seeds: the corpus of the tree, and for the compiler every script of the tests and examples.
seeds_of() {
    local name=${1%_fuzz}
    [ -d "$top/fuzz/corpus/$name" ] && echo "$top/fuzz/corpus/$name"
    if [ "$name" = compiler ]; then
        echo "$top/tests/script/cases" "$top/examples"
    fi
}

run_one() {
    local target=$1 work="$build/corpus/${1%_fuzz}"
    mkdir -p "$work"
    # shellcheck disable=SC2046
    if (cd "$work" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 "$work" $(seeds_of "$target") \
            >"$build/$target.log" 2>&1); then
        echo "$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' \
                             "$build/$target.log" | grep -o '[0-9]*$') runs, no fault"
    else
        echo "$target: FAILED"
        tail -n 40 "$build/$target.log"
        return 1
    fi
}

# shellcheck source=run-each.sh
source "$top/scripts/run-each.sh"
run_each run_one "${targets[@]}"
