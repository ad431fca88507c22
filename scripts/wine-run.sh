#!/usr/bin/env bash
# Test emulator for the Win32 build: runs a program under Wine in one of the project's prefixes.
#   SETUP_WINE_ROOT    folder holding the prefixes (ctest sets it; default: ./wine)
#   SETUP_WINE_PREFIX  prefix kind: win64 (default), winxp, win2003
#   SETUP_WINE_CLONE=1 run in a private clone of the prefix, removed afterwards
#   SETUP_WINE_DRIVE_D=DIR with a clone: the clone's drive D: is the folder DIR
#   SETUP_WINE_DISPLAY=1 run on the test Xvfb display; =auto on the caller's display, or on the
#                      test display when the caller has none
#   SETUP_WINE_OVERRIDES extra WINEDLLOVERRIDES entries
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
. "$here/../tests/support/prefix-state.sh"
root=$(realpath -m "${SETUP_WINE_ROOT:-$PWD/wine}")
kind=${SETUP_WINE_PREFIX:-win64}
prefix=$root/$kind
[ -f "$prefix/.ready" ] || { echo "wine-run: prefix $prefix not set up (run scripts/wine-prefix.sh setup $root)" >&2; exit 125; }
# A locale that the system lacks, compiled for the tests (scripts/wine-locales.sh): without it
# Wine could name no file outside ASCII.
locale=${LC_ALL:-${LANG:-}}
[ -z "$locale" ] || [ ! -d "$root/locales/$locale" ] || export LOCPATH=$root/locales
case ${SETUP_WINE_DISPLAY:-0} in
  1) export DISPLAY=$(cat "$root/display") ;;
  auto) [ -n "${DISPLAY:-}" ] || export DISPLAY=$(cat "$root/display") ;;
  *) unset DISPLAY ;;
esac

if [ "${SETUP_WINE_CLONE:-0}" = 1 ]; then
  clone=$(mktemp -d "$root/clone-$kind.XXXXXX")
  prefix_clone "$prefix" "$clone"
  [ -z "${SETUP_WINE_DRIVE_D:-}" ] || ln -sfn "$SETUP_WINE_DRIVE_D" "$clone/dosdevices/d:"
  export WINEPREFIX=$clone
  # The clone's desktop is held from before the program's start to the end, as each prefix's own
  # is (wine-prefix.sh): the program and the test's own look-ups of windows would otherwise make
  # it together, and one of them could meet it half made. A desktop that came up without its
  # display driver (its shell started too slowly) is made anew with a new server, at most twice.
  holder=$(cat "$root/desktop-holder" 2>/dev/null || true)
  rc=125
  for attempt in 1 2 3; do
    wineserver -p5 </dev/null >/dev/null 2>&1
    if [ -z "$holder" ] || wine_hold_desktop "$clone" "$holder" "$clone/desktop.log"; then
      wine "$@"; rc=$?
      break
    fi
    [ "$attempt" = 3 ] || { wineserver -k 2>/dev/null; wineserver -w 2>/dev/null; }
  done
  wineserver -k 2>/dev/null; wineserver -w 2>/dev/null
  # A process still starting when the server went (a desktop process started for a new console,
  # for one) outlives it, holding the caller's output open: ctest would wait for it for good.
  # One grep over every process's environment (entries end with NUL); processes of other
  # users and those already gone cannot be read and are passed over.
  for environ in $(grep -lzxF "WINEPREFIX=$clone" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}; pid=${pid%/environ}
    [ "$pid" = $$ ] || kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$clone"
  exit $rc
fi
export WINEPREFIX=$prefix
exec wine "$@"
