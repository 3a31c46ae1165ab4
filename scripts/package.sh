#!/usr/bin/env bash
# Builds the programs in Release and makes the Debian package (build-package/*.deb) with CPack;
# its dependencies come from the programs' shared libraries plus libftdi1, loaded at run time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${LK_PACKAGE_DIR:-$top/build-package}
"$top/scripts/setup-deps.sh"
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$top"
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$top" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX=/usr -DLK_BUILD_TESTS=OFF -DLK_BUILD_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
# Only what the package installs.
targets=(ls5520kt)
available=$(cmake --build "$build" --target help)
for optional in lk3100 lk3100_man; do
    if grep -q "^$optional:" <<<"$available"; then
        targets+=("$optional")
    fi
done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
(cd "$build" && cpack -G DEB)
ls "$build"/*.deb
