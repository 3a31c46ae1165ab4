#!/usr/bin/env bash
# check-install.sh BUILD DESTDIR: installs BUILD under DESTDIR with prefix /usr and checks it.
set -euo pipefail
build=$1
destdir=$2
rm -rf "$destdir"
DESTDIR="$destdir" cmake --install "$build" --prefix /usr >/dev/null
root="$destdir/usr"
failed=0
expect() {
    if [ ! -e "$root/$1" ]; then
        echo "missing: /usr/$1"
        failed=1
    fi
}
expect bin/ls5520kt
expect lib/udev/rules.d/60-lk3100.rules
expect share/applications/com.tarvo.ls5520kt.desktop
expect share/icons/hicolor/scalable/apps/com.tarvo.ls5520kt.svg
expect share/metainfo/com.tarvo.ls5520kt.metainfo.xml
expect share/man/man1/ls5520kt.1
expect share/ls5520kt
if [ -n "$(find "$root" -name 'LF310026*' -print -quit)" ]; then
    echo "the simulated kit's firmware must never be installed"
    failed=1
fi
expect bin/lk3100
# The command line's man page is made from its --help by help2man, when that is installed.
if [ -e "$build/src/cli/lk3100.1" ]; then
    expect share/man/man1/lk3100.1
fi
rule="$root/lib/udev/rules.d/60-lk3100.rules"
for part in 'ATTR{idVendor}=="0403"' 'ATTR{product}=="LK3100 Evaluation Kit"' 'TAG+="uaccess"'; do
    grep -qF "$part" "$rule" || { echo "udev rule lacks $part"; failed=1; }
done
# The validators come with scripts/setup-deps.sh; a machine without one skips its check.
have() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "skipped: $1 is not installed"
    return 1
}
if have desktop-file-validate; then
    desktop-file-validate "$root/share/applications/com.tarvo.ls5520kt.desktop" || failed=1
fi
if have appstreamcli; then
    appstreamcli validate --no-net "$root/share/metainfo/com.tarvo.ls5520kt.metainfo.xml" ||
        failed=1
fi
have man || exit $failed
for page in "$root"/share/man/man1/*.1; do
    if ! man --warnings -l "$page" >/dev/null 2>"$destdir/man-warnings"; then
        echo "man page does not format: $page"
        failed=1
    fi
    if [ -s "$destdir/man-warnings" ]; then
        cat "$destdir/man-warnings"
        failed=1
    fi
done
exit $failed
