# Sourced by the Wine helpers: the environment every Wine run of the project uses.
export WINEDEBUG=-all
# No Mono/Gecko download prompts; no Linux menu entries for shortcuts that tests create.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${SETUP_WINE_OVERRIDES:+;$SETUP_WINE_OVERRIDES}"
# Prefix kinds: win64 (default 64-bit prefix, Windows 7 as WOW64), winxp and win2003 (32-bit
# prefixes); a caller that needs fewer names them.
SETUP_WINE_KINDS=${SETUP_WINE_KINDS:-"win64 winxp win2003"}

# wine_hold_desktop PREFIX HOLDER LOG: starts HOLDER (the test program wine_desktop, see
# tests/WineDesktop.cpp) detached in PREFIX, whose server runs, and waits until it says "ready".
# Its output goes to LOG. Wine makes a prefix's desktop when a process first asks for it and
# closes it a second after its last user has gone; a process that meets it half made can make no
# window. A lasting user, as a logged-in user's shell is on Windows, keeps it whole from here on.
# With a display (DISPLAY set) the holder also proves that top-level windows can be made there.
# Fails, printing what the holder wrote, when it ends without its desktop or does not say ready.
wine_hold_desktop() {
  local prefix=$1 holder=$2 log=$3 pid _
  : >"$log"
  WINEPREFIX=$prefix setsid wine "$holder" ${DISPLAY:+--window} </dev/null >>"$log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q ready "$log" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q ready "$log" && return 0
  echo "no desktop in $prefix: $(cat "$log")" >&2
  return 1
}
