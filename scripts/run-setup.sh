#!/usr/bin/env bash
# Builds the setup program and its distribution folder for Win32 and runs it under Wine in a
# prefix of its own (build/mingw/wine/win64). Installs what is missing first. Arguments go to the
# program. Its windows appear on the caller's display; a machine without one gets a virtual
# display (Xvfb) of the prefix set-up, so that the program can make its windows there too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset mingw >/dev/null
cmake --build --preset mingw --target distribution
root=build/mingw/wine
scripts/wine-prefix.sh setup "$root"
trap 'scripts/wine-prefix.sh cleanup "$root"' EXIT
SETUP_WINE_ROOT=$root SETUP_WINE_DISPLAY=auto scripts/wine-run.sh build/mingw/dist/setup.exe "$@"
