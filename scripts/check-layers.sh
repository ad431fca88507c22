#!/usr/bin/env bash
# Checks the includes between the top-level folders against the layer list of the README's
# Layout section (folder A includes "B/..." makes an edge from A to B): a folder includes only
# folders listed before it, folders marked "}" side by side include none of each other, and no
# folder of the list includes one beside the product (tests/, oracles/, bench/). Fails also on a
# cycle among the folders beside the product, on a top-level folder with sources that is neither
# listed nor beside the product, on an engine file outside TSetup's surface that includes the
# frame's controls or another wizard header, and on an app/ file that includes one. Prints the
# layers bottom to top when all is well.
#   scripts/check-layers.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The sources of the tree, without build folders and hidden ones.
sources() { find "$1" -mindepth 1 \( -name 'build*' -o -name '.*' \) -prune -o -type f \( -name '*.h' -o -name '*.c' -o -name '*.cpp' -o -name '*.rc' \) -print; }
folders=$(sources . | cut -d/ -f2 | grep -v '\.' | sort -u)
edges=""
for folder in $folders; do
  for target in $(sources "$folder" | xargs -r sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+)\/.*/\1/p' | sort -u); do
    [ "$target" = "$folder" ] && continue
    [ -d "$target" ] || continue
    edges+="$folder $target"$'\n'
  done
done

# The layer list: "    name/   text", one line a folder, bottom first; consecutive lines marked
# "}" share one layer. Gives "folder rank" lines.
ranks=$(awk '/^## /{inside = ($0 == "## Layout"); next}
             inside && match($0, /^    [a-z_]+\//) {
               name = substr($0, 5, RLENGTH - 5); marked = ($0 ~ /}[[:space:]]*$/)
               if (!(marked && previous)) rank++
               previous = marked; print name, rank }' README.md)
if [ -z "$ranks" ]; then
  echo "check-layers: README.md has no layer list under \"## Layout\"" >&2
  exit 1
fi
beside="tests oracles bench"
rank_of() { awk -v f="$1" '$1 == f {print $2}' <<<"$ranks"; }

status=0
for folder in $folders; do
  if [ -z "$(rank_of "$folder")" ] && ! grep -qw "$folder" <<<"$beside"; then
    echo "check-layers: $folder/ is neither in the README's layer list nor beside the product" >&2
    status=1
  fi
done
while read -r from to; do
  [ -n "$from" ] || continue
  from_rank=$(rank_of "$from") to_rank=$(rank_of "$to")
  [ -n "$from_rank" ] || continue  # beside the product: checked for cycles below
  if [ -z "$to_rank" ]; then
    echo "check-layers: $from/ includes $to/, which is beside the product" >&2
    status=1
  elif [ "$to_rank" -eq "$from_rank" ]; then
    echo "check-layers: $from/ includes $to/, which stands beside it in the layer list" >&2
    status=1
  elif [ "$to_rank" -gt "$from_rank" ]; then
    echo "check-layers: $from/ includes $to/, which lies above it in the layer list" >&2
    status=1
  fi
done <<<"$edges"
# forbid FOLDER ALLOWED INCLUDED WHAT: fails when a file of FOLDER whose path does not match the
# pattern ALLOWED ("^$": none is) includes a header matching INCLUDED; WHAT says who may.
forbid() {
  local users
  users=$(sources "$1" | grep -vE "$2" |
          xargs -r grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"'"$3" || true)
  [ -z "$users" ] && return
  echo "check-layers: $4:" >&2
  echo "$users" >&2
  status=1
}
# Inside the engine only TSetup's surface files (SetupWizard*.cpp) and the wizard itself reach the
# frame's controls (engine/wizard/SetupForm.h): the script run, the commands, the loader, the
# install run and the start-up checks report through TSetupProgress and TSetup's own operations.
forbid engine '^engine/(wizard/|SetupWizard[A-Za-z]*\.cpp$)' 'engine/wizard/SetupForm\.h"' \
  "only engine/SetupWizard*.cpp and engine/wizard/ may include the frame's controls (engine/wizard/SetupForm.h)"
# The other wizard headers: besides those, only TSetup's header, which holds the frame's look
# without its controls (engine/wizard/FrameSurface.h).
forbid engine '^engine/(wizard/|SetupWizard([A-Za-z]*\.cpp|\.h)$)' 'engine/wizard/' \
  "only engine/SetupWizard.h, engine/SetupWizard*.cpp and engine/wizard/ may include wizard headers"
# The main form reaches the wizard frame only through TSetup's surface.
forbid app '^$' 'engine/wizard/' "app/ may not include wizard headers (engine/wizard/)"
# tsort reports every cycle it meets, among the folders beside the product too.
if ! printf '%s' "$edges" | tsort >/dev/null 2>/tmp/check-layers.$$; then
  echo "check-layers: the includes between top-level folders form a cycle:" >&2
  grep -v '^tsort: -: input contains a loop:$' /tmp/check-layers.$$ | sed 's/^tsort: /  /' >&2
  status=1
fi
rm -f /tmp/check-layers.$$
if [ "$status" -eq 0 ]; then
  echo "Layers, bottom to top (each includes only layers listed before it):"
  awk '{line[$2] = line[$2] (line[$2] == "" ? "" : " ") $1 "/"} END {for (r = 1; r in line; r++) print "  " line[r]}' <<<"$ranks"
fi
exit "$status"
