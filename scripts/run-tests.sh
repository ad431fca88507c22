#!/usr/bin/env bash
# Builds the project natively, natively with sanitizers and for Win32, and runs every test
# (the Win32 tests under Wine). Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
for preset in native native-asan mingw; do
  echo "=== $preset ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
