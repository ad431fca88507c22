#!/usr/bin/env bash
# Runs a setup program without a display, in a private clone of the win64 prefix whose desktop
# therefore has none: Wine then creates no top-level window. Silent or not, installing,
# uninstalling or repairing, every run must end by itself with -106 and leave the prefix exactly
# as it was (both registry views, every file of drive_c). With LOG, a silent run with "/l" writes
# the failure to the script log at that path below drive_c, and nothing else changes. Last, the
# same program in the same prefix with the test display must run to its end with 0, which shows
# that the runs before failed for want of windows alone.
#   no-window-runs.sh PROGRAM [LOG]
#   SETUP_WINE_ROOT  the folder of the test prefixes and the display (ctest sets it)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../../scripts/wine-env.sh"
. "$here/prefix-state.sh"
program=$(realpath "$1") log=${2:-}
root=$(realpath "$SETUP_WINE_ROOT")
[ -f "$root/win64/.ready" ] || { echo "no prefix in $root (run scripts/wine-prefix.sh setup)"; exit 1; }
work=$(mktemp -d "$root/nowindow.XXXXXX")
prefix=$work/prefix
trap 'prefix_stop "$prefix"; rm -rf "$work"' EXIT
prefix_clone "$root/win64" "$prefix"
export WINEPREFIX=$prefix
unset DISPLAY WAYLAND_DISPLAY

# The program's folder as a user downloads it: a program that lies in its distribution folder
# (a "Setup.bin" beside it) comes with that whole folder; else the program and a package data
# file of the 6000 bytes of the wizard demo's package.
mkdir "$work/source"
if [ -f "$(dirname "$program")/Setup.bin" ]; then
  cp -r "$(dirname "$program")/." "$work/source/"
else
  cp "$program" "$work/source/"
  awk 'BEGIN { for (i = 0; i < 6000; i++) printf "%c", 65 + i % 23 }' >"$work/source/Setup.bin"
fi
exe=$work/source/$(basename "$program")

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# run ARGS...: runs the program, ended after 60 s at most, then waits until the prefix's server
# has ended and written the registry; $rc is the exit status (Wine gives the code's low byte).
run() {
  local start
  start=$(date +%s%N)
  timeout 60 wine "$exe" "$@" </dev/null >>"$work/wine.out" 2>&1
  rc=$?
  echo "$(basename "$exe") $*: exit status $rc after $((($(date +%s%N) - start) / 1000000)) ms"
  wineserver -w
}
expect_code() {
  local byte=$((($2 + 256) % 256))
  [ "$rc" = "$byte" ] || fail "$1: exit status $rc, expected $2 (low byte $byte)"
}

prefix_state "$prefix" "$work/before"
for args in "/s" "" "/u /s" "/m"; do
  # shellcheck disable=SC2086  # the switches are separate arguments
  run $args
  expect_code "'$args'" -106
  prefix_state "$prefix" "$work/after"
  prefix_diff "$work/before" "$work/after" || fail "'$args' changed the prefix"
done

if [ -n "$log" ]; then
  run /s /l
  expect_code "'/s /l'" -106
  prefix_state "$prefix" "$work/after"
  grep -q 'ErrorEvent: -106-Cannot create a window of class "ClasslibContainer"' "$prefix/drive_c/$log" ||
    fail "the script log $log does not name the failure: $(cat "$prefix/drive_c/$log" 2>/dev/null)"
  # The log and the folders it needed are new, and their folders' entries changed; nothing else.
  touched=() path=$log
  while [ "$path" != . ]; do touched+=("$path"); path=$(dirname "$path"); done
  others() { awk -F'\t' -v list="$(printf '%s\n' "${touched[@]}")" \
    'BEGIN { n = split(list, t, "\n"); for (i = 1; i <= n; i++) skip[t[i]] = 1 } !($5 in skip)' "$1"; }
  diff <(others "$work/before/drive_c.list") <(others "$work/after/drive_c.list") || fail "'/s /l' changed other files"
  for f in system.reg user.reg userdef.reg; do
    diff "$work/before/$f" "$work/after/$f" || fail "'/s /l' changed the registry ($f)"
  done
  diff <(grep -vF "drive_c/$log" "$work/before/drive_c.sha1") <(grep -vF "drive_c/$log" "$work/after/drive_c.sha1") ||
    fail "'/s /l' changed the content of other files"
fi

export DISPLAY
DISPLAY=$(cat "$root/display")
run /s
expect_code "'/s' with the display" 0

[ "$failed" = 0 ] || { echo "Wine's output:"; cat "$work/wine.out"; exit 1; }
echo "all runs ended with their code and left the prefix as it was"
