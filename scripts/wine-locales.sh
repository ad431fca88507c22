#!/usr/bin/env bash
# Wine names files on the Unix side in the character set of the locale that LC_ALL (or LANG)
# names. Where the system lacks that locale, Wine is left with the C locale's ASCII, and no file
# whose name holds any other letter can be made or opened: a translated shortcut, for one, fails
# as if its folder were missing. This compiles each named locale (ll_CC.UTF-8) that the system
# lacks into DIR, once (other names are left alone); scripts/wine-run.sh points LOCPATH there for a run in such a locale.
#   wine-locales.sh DIR LOCALE...
set -euo pipefail
dir=$1; shift
mkdir -p "$dir"
pids=()
for locale in "$@"; do
  case $locale in [a-z][a-z]_[A-Z][A-Z].UTF-8) ;; *) continue ;; esac
  [ ! -e "$dir/$locale/LC_CTYPE" ] || continue
  # A locale the system has: LOCPATH would hide the system's own locales, so none is made.
  [ "$(LC_ALL=$locale locale charmap 2>/dev/null)" != UTF-8 ] || continue
  # localedef warns (and exits 1) over details of some sources; the locale is made all the same.
  localedef -i "${locale%%.*}" -f UTF-8 "$dir/$locale" >/dev/null 2>&1 & pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || true; done
for locale in "$@"; do
  case $locale in [a-z][a-z]_[A-Z][A-Z].UTF-8) ;; *) continue ;; esac
  [ "$(LC_ALL=$locale locale charmap 2>/dev/null)" = UTF-8 ] || [ -e "$dir/$locale/LC_CTYPE" ] ||
    { echo "wine-locales: cannot make the locale $locale (Debian package locales)" >&2; exit 1; }
done
