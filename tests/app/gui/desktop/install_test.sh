#!/usr/bin/env bash
# cmake --install into a temporary prefix; the installed files are where a
# desktop looks for them and valid; the installed programs start from the
# prefix (moved elsewhere, too) without the build or source tree.
#
#     install_test.sh BUILD-DIR
set -euo pipefail
build=$1
work=$(mktemp -d /tmp/qv-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2; fail "cmake --install failed"; }

id=org.quorvane.Quorvane
for f in bin/quorvane bin/quorvane-cli \
         share/applications/$id.desktop \
         share/icons/hicolor/scalable/apps/$id.svg \
         share/metainfo/$id.metainfo.xml \
         share/quorvane/dati/Access/upgrade01.sql share/quorvane/dati/SqlServer/upgrade01.sql; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
libdir=$(cd "$prefix" && ls -d lib*/quorvane | head -1)
[ -n "$libdir" ] || fail "no lib*/quorvane folder"
for lib in QuorvaneSDK NX_TextExtractor QuorvaneApp QuorvaneGuiCommon; do
  [ -e "$prefix/$libdir/lib$lib.so" ] || fail "lib$lib.so is not in $libdir"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$id.svg" || fail "the icon is not SVG"
# The screenshot tool stays in the build: nothing installed holds its tour.
[ ! -e "$prefix/bin/quorvane-screenshots" ] || fail "the screenshot tool is installed"
if grep -rlaF QUORVANE_SCREENSHOTS "$prefix" >"$work/tour.txt"; then
  cat "$work/tour.txt" >&2; fail "installed files hold the screenshot tour"
fi

# The entry and the metadata pass the freedesktop tools when they are there.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
else
  echo "note: desktop-file-validate missing (scripts/setup test installs it)" >&2
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "appstreamcli validate"
else
  echo "note: appstreamcli missing (scripts/setup test installs it)" >&2
fi
grep -q '^Exec=quorvane$' "$prefix/share/applications/$id.desktop" || fail "Exec is not the program"
# The set-up mode, named by the start-failure box, is one of the entry's actions.
grep -q '^Actions=setup;$' "$prefix/share/applications/$id.desktop" || fail "no set-up action"
sed -n '/^\[Desktop Action setup\]/,$p' "$prefix/share/applications/$id.desktop" >"$work/action"
grep -q '^Name=Quorvane set-up$' "$work/action" || fail "the set-up action has no name"
grep -q '^Exec=quorvane -setup$' "$work/action" || fail "the set-up action does not run quorvane -setup"

# The run path is relative to the program, never the build folder.
for program in bin/quorvane bin/quorvane-cli; do
  runpath=$(readelf -d "$prefix/$program" | grep -E 'RUNPATH|RPATH' || true)
  echo "$runpath" | grep -q 'ORIGIN' || fail "$program has no run path of its own: $runpath"
  if echo "$runpath" | grep -qF "$build"; then fail "$program points into the build: $runpath"; fi
done

# Moved after installation, the tree still works: nothing in it names its prefix.
moved=$work/elsewhere
mv "$prefix" "$moved"
for program in bin/quorvane bin/quorvane-cli; do
  if ldd "$moved/$program" | grep -E 'Quorvane|NX_' | grep -vF "$moved/" | grep -q .; then
    ldd "$moved/$program" >&2
    fail "$program takes libraries from outside its prefix"
  fi
  if ldd "$moved/$program" | grep -q 'not found'; then
    ldd "$moved/$program" >&2
    fail "$program misses libraries"
  fi
done

cd /
unset LD_LIBRARY_PATH
export QUORVANE_HOME=$work/home
cli=$moved/bin/quorvane-cli
version=$("$cli" --version)
[[ "$version" == "quorvane-cli "* ]] || fail "quorvane-cli --version printed: $version"
mkdir -p "$work/tree/docs"
printf 'installed program test\n' >"$work/tree/docs/readme.txt"
"$cli" scan "$work/tree" --label Installed >/dev/null || fail "the installed quorvane-cli cannot scan"
"$cli" media | grep -q Installed || fail "the scanned medium is not listed"

# The desktop program opens the catalogue, shows its main window and leaves
# normally when a user closes it (played by the end-to-end test's input
# plugin on its shortest journey).
printf '{"plan": "visit", "log": "%s", "limitSeconds": 100}\n' "$work/visit.log" >"$work/visit.json"
QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$build/tests/app/gui/endtoend/plugins \
  QT_QPA_GENERIC_PLUGINS=quorvane-journey:$work/visit.json timeout 120 \
  "$moved/bin/quorvane" >"$work/gui.log" 2>&1 || {
  cat "$work/gui.log" >&2; fail "the installed quorvane did not start and leave normally"; }
grep -q 'ScanSubFolders=' "$QUORVANE_HOME/Quorvane.ini" || fail "no settings written at exit"
[ -f "$QUORVANE_HOME/dati/Access/upgrade01.sql" ] || fail "the shipped upgrade scripts were not copied"
grep -q 'the main window is shown' "$work/visit.log" || fail "the main window was not shown"
echo "installed program works from $moved"
