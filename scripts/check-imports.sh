#!/usr/bin/env bash
# Fails when a Win32 program or library built under DIR imports anything but a Known DLL.
# Windows searches the program's own folder first for every other imported library.
set -euo pipefail
dir=$1
allowed='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|shlwapi|psapi|setupapi|imm32|msvcrt)\.dll$'
bad=0 n=0
while IFS= read -r -d '' f; do
  # bench-install holds the install benchmark's NSIS installer, which is not ours.
  case $f in */wine/*|*/CMakeFiles/*|*/_deps/*|*/bench-install/*) continue ;; esac
  n=$((n+1))
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then echo "$f imports $dll"; bad=1; fi
  done < <(i686-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p')
done < <(find "$dir" \( -name '*.exe' -o -name '*.dll' \) -print0)
echo "checked $n Win32 files"
[ "$n" -gt 0 ] && [ "$bad" = 0 ]
