#!/usr/bin/env bash
# The package tool from the command line: a good table writes the files back to back and prints
# the table with sizes; a wrong size fails and leaves no package behind.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/in"
printf 'AAA' >"$dir/in/a.dll"
printf 'BBBBB' >"$dir/in/B.exe"
printf 'a.dll 3\nB.exe\n' >"$dir/table"
out=$("$tool" "$dir/in" "$dir/table" "$dir/Setup.bin")
[ "$out" = "$(printf 'a.dll 3\nB.exe 5')" ] || { echo "table printed: $out"; exit 1; }
[ "$(cat "$dir/Setup.bin")" = "AAABBBBB" ] || { echo "package: $(cat "$dir/Setup.bin")"; exit 1; }
printf 'a.dll 4\n' >"$dir/bad"
if "$tool" "$dir/in" "$dir/bad" "$dir/bad.bin" 2>"$dir/err"; then echo "wrong size accepted"; exit 1; fi
grep -q 'a.dll: size 3, table says 4' "$dir/err" || { cat "$dir/err"; exit 1; }
[ ! -e "$dir/bad.bin" ] || { echo "partial package left"; exit 1; }
"$tool" --compress "$dir/in" "$dir/table" "$dir/z.bin" >/dev/null 2>&1 && { echo "compressed size check missing"; exit 1; }
echo ok
