#!/usr/bin/env bash
# Runs clang-tidy with the tree's .clang-tidy over the sources of src/, tests/ and fuzz/ that the
# build in build/ (or $LK_BUILD_DIR) compiles.
#   tidy.sh                 every source (about 12 minutes on 2 cores)
#   tidy.sh --since REV [REGEX...]
#                           the sources changed since REV (committed or not), and for each
#                           changed header its own source or one that includes it
#   tidy.sh REGEX...        the sources whose path matches one of the expressions
# With --since, expressions after REV narrow the changed sources the same way.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_BUILD_DIR:-$top/build}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "No $build/compile_commands.json: run scripts/build.sh first" >&2
    exit 1
fi

# Prints the sources to check for the files changed since $1, one path per line.
changed_sources() {
    local file included
    git -C "$top" diff --name-only --diff-filter=d "$1" -- src tests fuzz |
        while read -r file; do
            case $file in
            *.cpp) echo "$top/$file" ;;
            *.h)
                # A header is checked through its own source, or else one that includes it
                # (by its path under src/, tests/ or fuzz/).
                if [ -f "$top/${file%.h}.cpp" ]; then
                    echo "$top/${file%.h}.cpp"
                else
                    included=${file#*/}
                    grep -rlF --include='*.cpp' "#include \"$included\"" "$top/src" \
                        "$top/tests" "$top/fuzz" | head -n 1 || true
                fi
                ;;
            esac
        done | sort -u
}

filter="^$top/(src|tests|fuzz)/.*\\.cpp\$"
since=""
if [ "${1:-}" = --since ]; then
    [ $# -ge 2 ] || { echo "usage: tidy.sh --since REV [REGEX...]" >&2; exit 2; }
    since=$2
    shift 2
fi
narrow=""
if [ $# -gt 0 ]; then
    narrow=$(IFS='|'; echo "$*")
    filter=$narrow
fi
if [ -n "$since" ]; then
    if git -C "$top" rev-parse --verify --quiet "$since^{commit}" >/dev/null; then
        mapfile -t sources < <(changed_sources "$since" | grep -E "${narrow:-.}" || true)
        if [ ${#sources[@]} -eq 0 ]; then
            echo "No source changed since $since"
            exit 0
        fi
        echo "Checking ${#sources[@]} sources changed since $since"
        filter=$(printf '^%s$|' "${sources[@]//./\\.}")
        filter=${filter%|}
    else
        # A shallow clone lacks the base: check everything rather than nothing.
        echo "$since is not in this clone: checking every source"
    fi
fi
# Files generated into the build (moc) are not ours to tidy.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -p "$build" -j "$(nproc)" -quiet "$filter" >"$log" 2>&1 || status=$?
grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed [0-9]* warnings' \
    -e 'Use -header-filter=' -e '^Running clang-tidy' -e '^clang-tidy-[0-9]* ' "$log" || true
exit $status
