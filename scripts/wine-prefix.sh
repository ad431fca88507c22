#!/usr/bin/env bash
# Creates the test prefixes once and starts one persistent wineserver per prefix
# (stdio detached, so ctest does not wait for it), plus an Xvfb display for window tests.
#   wine-prefix.sh setup ROOT [DESKTOP]  create (if missing) and start; DESKTOP is a Win32
#                                        program left running in each prefix to hold its desktop
#   wine-prefix.sh cleanup ROOT   stop the servers and the display
# SETUP_WINE_LOCALES names the locales that runs take from LC_ALL; those the system lacks are
# compiled into ROOT/locales (scripts/wine-locales.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-env.sh"
cmd=$1 root=$(realpath -m "$2") desktop=${3:-}
mkdir -p "$root"

make_prefix() {
  local kind=$1 dir=$root/$1
  [ -f "$dir/.ready" ] && return 0
  rm -rf "$dir"
  case $kind in
    win64) WINEPREFIX=$dir wineboot -i ;;
    winxp|win2003) WINEARCH=win32 WINEPREFIX=$dir wineboot -i ;;
  esac
  WINEPREFIX=$dir wineserver -w
  case $kind in
    winxp|win2003) WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine' /v Version /d "$kind" /f ;;
  esac
  # Without a window manager, hiding a shown window blocks for seconds unless unmanaged.
  WINEPREFIX=$dir wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
  WINEPREFIX=$dir wineserver -w
  # The first window of a prefix on a display describes the display devices anew (the adapter
  # and monitor class keys lose their names). Done here, and saved as the server ends, before
  # any clone copies the registry: a clone made before the server's next save would otherwise
  # see it happen inside a test's run.
  if [ -n "$desktop" ]; then
    DISPLAY=$(cat "$root/display") wine_hold_desktop "$dir" "$desktop" "$dir.first" || true
    WINEPREFIX=$dir wineserver -k
    WINEPREFIX=$dir wineserver -w
    rm -f "$dir.first"
  fi
  touch "$dir/.ready"
}

case $cmd in
  setup)
    if [ ! -s "$root/display" ] || ! kill -0 "$(cat "$root/xvfb.pid" 2>/dev/null)" 2>/dev/null; then
      exec 3>"$root/display.tmp"
      setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
      echo $! >"$root/xvfb.pid"
      exec 3>&-
      # Xvfb writes its display number once it accepts clients; a loaded machine may take long.
      for _ in $(seq 600); do
        if [ -s "$root/display.tmp" ] || ! kill -0 "$(cat "$root/xvfb.pid")" 2>/dev/null; then break; fi
        sleep 0.1
      done
      [ -s "$root/display.tmp" ] || { echo "Xvfb did not start" >&2; exit 1; }
      echo ":$(cat "$root/display.tmp")" >"$root/display"
    fi
    # Named for scripts/wine-run.sh, whose clones hold their desktops with the same program.
    if [ -n "$desktop" ]; then echo "$desktop" >"$root/desktop-holder"; else rm -f "$root/desktop-holder"; fi
    [ -z "${SETUP_WINE_LOCALES:-}" ] || "$here/wine-locales.sh" "$root/locales" $SETUP_WINE_LOCALES
    pids=()
    for k in $SETUP_WINE_KINDS; do make_prefix "$k" </dev/null >"$root/$k.log" 2>&1 & pids+=($!); done
    for p in "${pids[@]}"; do wait "$p"; done
    for k in $SETUP_WINE_KINDS; do
      # Fails harmlessly when the prefix's server is already running (a setup without cleanup).
      WINEPREFIX=$root/$k wineserver -p </dev/null >/dev/null 2>&1 || true
      # Start the prefix's service processes now, detached: otherwise the first test's Wine
      # starts them with that test's output pipes, and ctest waits for them to close.
      WINEPREFIX=$root/$k wine cmd.exe /c exit </dev/null >/dev/null 2>&1
      # A lasting user of the desktop (see tests/WineDesktop.cpp), detached like the server.
      [ -z "$desktop" ] || wine_hold_desktop "$root/$k" "$desktop" "$root/$k.desktop" || exit 1
    done
    echo "prefixes ready in $root, display $(cat "$root/display")"
    ;;
  cleanup)
    # Wait for each server to be gone: a setup right after must not meet a server still stopping.
    for k in $SETUP_WINE_KINDS; do
      WINEPREFIX=$root/$k wineserver -k 2>/dev/null || true
      WINEPREFIX=$root/$k wineserver -w 2>/dev/null || true
    done
    if [ -f "$root/xvfb.pid" ]; then kill "$(cat "$root/xvfb.pid")" 2>/dev/null || true; rm -f "$root/xvfb.pid" "$root/display"; fi
    ;;
  *) echo "usage: $0 setup ROOT [DESKTOP] | cleanup ROOT" >&2; exit 2 ;;
esac
