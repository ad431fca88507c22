#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test the project, and the packages
# named as arguments (what a benchmark needs besides). Packages already present are left alone;
# nothing is installed when all are there.
# ImageMagick takes the wizard tests' screenshots; Wine draws its texts with DejaVu (Latin, Greek,
# Cyrillic) and WenQuanYi Micro Hei (Chinese, Japanese, Korean), the fonts the fit checks measure.
# The locale sources (package locales) let the tests compile the locales they run Wine in.
set -euo pipefail
packages=(cmake ninja-build g++ git googletest zlib1g-dev libssl-dev openssl libgmp-dev libbenchmark-dev
          g++-mingw-w64-i686 binutils-mingw-w64-i686 libz-mingw-w64-dev
          wine wine32:i386 wine64 xvfb xauth imagemagick fonts-dejavu-core fonts-wqy-microhei locales "$@")
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} = 0 ] && exit 0
echo "installing: ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then $sudo dpkg --add-architecture i386; fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
