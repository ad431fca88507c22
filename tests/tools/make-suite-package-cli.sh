#!/usr/bin/env bash
# The suite package tool on a folder of suite files, as a release runs it: the stand-in files of
# the build make the same "Setup.bin" as the build's; a file of another size is refused by name
# and no package is left.
#   make-suite-package-cli.sh TOOL STANDIN_FOLDER DIST_SETUP_BIN
set -euo pipefail
tool=$1 standins=$2 dist=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$standins" "$dir/files"
"$tool" files "$dir/files" "$dir/Setup.bin"
cmp "$dir/Setup.bin" "$dist" || { echo "package differs from the distribution's"; exit 1; }
printf 'x' >>"$dir/files/SKSVC.exe"
if "$tool" files "$dir/files" "$dir/bad.bin" 2>"$dir/err"; then echo "wrong size accepted"; exit 1; fi
grep -q 'SKSVC.exe: size 2873345, table says 2873344' "$dir/err" || { cat "$dir/err"; exit 1; }
[ ! -e "$dir/bad.bin" ] || { echo "partial package left"; exit 1; }
echo ok
