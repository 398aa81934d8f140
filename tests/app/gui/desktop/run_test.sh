#!/usr/bin/env bash
# The README's first command, scripts/run, without its setup and build:
#   xvfb        under Xvfb it opens the desktop program, here on a demo
#               catalogue (the end-to-end test's input plugin, on its
#               shortest journey, closes it again as a user does);
#   no-display  without a display it says so in one line, pointing to the
#               command-line demo, and builds nothing.
#
#     run_test.sh BUILD-DIR xvfb|no-display
set -euo pipefail
build=$1
mode=$2
root=$(cd "$(dirname "$0")/../../../.." && pwd)
work=$(mktemp -d /tmp/qv-run.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
export QUORVANE_BUILD_DIR=$build

case "$mode" in
  no-display)
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM QUORVANE_BUILD_DIR="$work/no-build" \
      "$root/scripts/run" >"$work/out" 2>&1 || status=$?
    [ "$status" -ne 0 ] || fail "scripts/run succeeded without a display"
    [ "$(wc -l <"$work/out")" -eq 1 ] || { cat "$work/out" >&2; fail "more than one line"; }
    grep -q 'no display' "$work/out" || fail "it does not say there is no display"
    grep -q 'scripts/demo' "$work/out" || fail "it does not point to scripts/demo"
    [ ! -e "$work/no-build" ] || fail "it started a build"
    ;;
  xvfb)
    command -v xvfb-run >/dev/null || fail "xvfb-run is missing (scripts/setup test installs it)"
    mkdir -p "$work/folder/sub"
    printf 'a file to browse\n' >"$work/folder/sub/note.txt"
    printf '{"plan": "visit", "log": "%s", "limitSeconds": 150}\n' "$work/visit.log" >"$work/visit.json"
    QUORVANE_DEMO_HOME=$work/home QT_QPA_PLATFORM= \
      QT_PLUGIN_PATH=$build/tests/app/gui/endtoend/plugins \
      QT_QPA_GENERIC_PLUGINS=quorvane-journey:$work/visit.json \
      timeout 180 xvfb-run -a -s "-screen 0 1024x768x24" \
      "$root/scripts/run" --no-build --demo "$work/folder" >"$work/out" 2>&1 || {
      cat "$work/out" >&2; fail "scripts/run did not open and leave the program"; }
    grep -q 'the main window is shown' "$work/visit.log" || fail "no main window was shown"
    [ -f "$work/home/Database/Dati.sqlite" ] || fail "no SQLite catalogue in the demo home"
    grep -q 'ScanSubFolders=' "$work/home/Quorvane.ini" || fail "the program did not leave normally"
    ;;
  *) fail "unknown mode $mode" ;;
esac
echo "ok: $mode"
