#!/usr/bin/env bash
# Builds setup.exe and its distribution folder (setup.exe, Setup.bin of the stand-in suite, the
# signed CustomRes.dll, doc) for Win32 and runs the setup under Wine, in a prefix of its own in the
# build tree (build/mingw/wine/run-setup: made from the default 64-bit test prefix on first use and
# kept, so that "/u /s" later finds what an earlier run installed). Installs what is missing first.
#   With a display: the wizard, with the arguments given.
#   Without one: a silent install ("/s" unless arguments are given), on a virtual display (Xvfb),
#   since the program makes its windows also when silent.
# Arguments go to the program; with "/u" or "/m" it is the installed copy that runs, as the
# uninstall entry runs it. A short report of what is installed and the exit code follow. Each run
# starts the prefix anew, and Wine then carries out what an earlier run left for the restart (the
# setup's restart marker, a file that was in use), as a restarted Windows would.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target distribution
. scripts/wine-env.sh
. tests/support/prefix-state.sh
root=$PWD/build/mingw/wine
prefix=$root/run-setup
scripts/wine-prefix.sh setup "$root" >/dev/null
trap 'prefix_stop "$prefix"; scripts/wine-prefix.sh cleanup "$root"' EXIT
# The locale of LC_ALL or LANG, made when the system lacks it: else Wine names no file outside ASCII.
locale=${LC_ALL:-${LANG:-}}
scripts/wine-locales.sh "$root/locales" ${locale:+"$locale"}
[ -z "$locale" ] || [ ! -d "$root/locales/$locale" ] || export LOCPATH=$root/locales
if [ ! -f "$prefix/.ready" ]; then
  rm -rf "$prefix"
  prefix_clone "$root/win64" "$prefix"
  touch "$prefix/.ready"
fi
export WINEPREFIX=$prefix

args=("$@")
if [ -z "${DISPLAY:-}" ]; then
  DISPLAY=$(cat "$root/display")
  export DISPLAY
  [ ${#args[@]} -gt 0 ] || args=(/s)
fi

query() {  # KEY [VALUE]: the 32-bit view of the machine's registry, as the setup sees it
  { wine reg query "HKLM\\$1" ${2:+/v "$2"} /reg:32 2>/dev/null || true; } | tr -d '\r' | sed -n 's/^ \{4\}//p'
}
root_dir() { query 'Software\Ysel\Senkora KX5100' RootDir | sed -n 's/^RootDir *REG_SZ *//p'; }

program=$PWD/build/mingw/dist/setup.exe
case " ${args[*]:-} " in
  *" /u "* | *" /m "* | *" /U "* | *" /M "*)
    installed=$(root_dir)
    [ -n "$installed" ] || { echo "run-setup: the suite is not installed in $prefix"; exit 1; }
    program=$(wine winepath -u "$installed\\setup.exe" 2>/dev/null | tr -d '\r')
    ;;
esac

set +e
wine "$program" "${args[@]}"
rc=$?
set -e
[ "$rc" -lt 128 ] || rc=$((rc - 256))  # Wine passes the exit code's low byte
wineserver -w
echo
echo "=== What is installed in $prefix"
dir=$(root_dir)
if [ -n "$dir" ]; then
  unix=$(wine winepath -u "$dir" 2>/dev/null | tr -d '\r')
  echo "Install folder: $dir ($(find "$unix" -type f 2>/dev/null | wc -l) files)"
else
  echo "Install folder: none (the product key has no RootDir)"
fi
echo "Start-menu shortcuts:"
find "$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Ysel" -name '*.lnk' 2>/dev/null |
  sed "s|^$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/|  |" | sort || true
echo "Uninstall entry:"
wine uninstaller --list 2>/dev/null | tr -d '\r' | grep '^Ysel ' | sed 's/^/  /;s/|||.*//' || echo "  none"
echo "Product key HKLM\\Software\\Ysel\\Senkora KX5100:"
query 'Software\Ysel\Senkora KX5100' | sed 's/^/  /'
echo "Shared-DLL counts:"
query 'Software\Microsoft\Windows\CurrentVersion\SharedDLLs' | sed 's/^/  /'
echo "Exit code: $rc"
exit $rc
