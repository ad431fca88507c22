# Sourced by the Wine helpers: the environment every Wine run of the project uses.
export WINEDEBUG=-all
# No Mono/Gecko download prompts; no Linux menu entries for shortcuts that tests create.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d${SETUP_WINE_OVERRIDES:+;$SETUP_WINE_OVERRIDES}"
# Prefix kinds: win64 (default 64-bit prefix, Windows 7 as WOW64), winxp and win2003 (32-bit
# prefixes); a caller that needs fewer names them.
SETUP_WINE_KINDS=${SETUP_WINE_KINDS:-"win64 winxp win2003"}
