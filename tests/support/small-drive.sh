#!/usr/bin/env bash
# A small file system of its own (a tmpfs of SIZE, so mounting needs root) at DIR, for a test
# whose prefix clone takes it as drive D: (SETUP_WINE_DRIVE_D); and its end.
#   small-drive.sh mount DIR SIZE
#   small-drive.sh unmount DIR
set -euo pipefail
dir=$2
case $1 in
  mount)
    mkdir -p "$dir"
    # A mount left by an earlier run that ended before its cleanup.
    if mountpoint -q "$dir"; then umount -l "$dir"; fi
    mount -t tmpfs -o "size=$3,mode=0755" setup-small-drive "$dir"
    ;;
  unmount)
    if mountpoint -q "$dir"; then umount -l "$dir"; fi
    rmdir "$dir" 2>/dev/null || true
    ;;
  *) echo "usage: $0 mount DIR SIZE | unmount DIR" >&2; exit 2 ;;
esac
