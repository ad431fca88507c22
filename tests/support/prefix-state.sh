# Sourced by tests that run programs in a private Wine prefix and compare the whole state of the
# prefix before and after: both registry views and every file of drive_c.
#   prefix_clone TEMPLATE CLONE  a private clone: hard links, private registry files (wineserver
#                                rewrites those, and a hard link would change the template) and
#                                empty temporary folders (tests that run in the template write
#                                their scratch files there, and a file still being written would
#                                change inside the clone)
#   prefix_state PREFIX OUT      writes the state of PREFIX into the folder OUT; the prefix's
#                                server must have ended (wineserver -w), so that the registry is
#                                on disk
#   prefix_diff BEFORE AFTER     prints the differences of two states; fails when there are any
#   prefix_stop PREFIX           ends the prefix's server and waits for it

prefix_clone() {
  mkdir -p "$2"
  cp -al "$1/." "$2/"
  local f
  for f in system.reg user.reg userdef.reg; do cp --remove-destination "$1/$f" "$2/$f"; done
  for f in "$2"/drive_c/users/*/Temp "$2"/drive_c/windows/temp; do
    [ -d "$f" ] && find "$f" -mindepth 1 -delete
  done
  return 0
}

prefix_state() {
  local prefix=$1 out=$2 f
  mkdir -p "$out"
  # system.reg holds both views of HKLM (the 32-bit one below Wow6432Node). Left out is what Wine
  # itself rewrites with the time of day: the time stamps of keys (on the key lines and in
  # "#time=" lines), renewed for a few keys whenever it starts, and the driver date and time of
  # the display adapters (class {4D36E968-...}), renewed whenever a desktop starts. Every other
  # key, value and datum stays.
  for f in system.reg user.reg userdef.reg; do
    awk '
      /^#time=/ { next }
      /^\[/ { sub(/\] [0-9]+$/, "]"); display = index(tolower($0), "\\\\control\\\\class\\\\{4d36e968-e325-11ce-bfc1-08002be10318}") > 0 }
      display && /^"DriverDate(Data)?"=/ { next }
      { print }' "$prefix/$f" >"$out/$f"
  done
  # Type, mode, size, modification time and path of everything below drive_c, and the hash of
  # every file's content.
  (cd "$prefix" && find drive_c -printf '%y\t%m\t%s\t%T@\t%P\t%l\n' | LC_ALL=C sort -t$'\t' -k5) >"$out/drive_c.list"
  (cd "$prefix" && find drive_c -type f -print0 | xargs -0 -r -P6 -n100 sha1sum | LC_ALL=C sort -k2) >"$out/drive_c.sha1"
}

prefix_diff() {
  diff -r "$1" "$2"
}

prefix_stop() {
  WINEPREFIX=$1 wineserver -k 2>/dev/null || true
  WINEPREFIX=$1 wineserver -w 2>/dev/null || true
}
