#!/usr/bin/env bash
# Checks that the includes between the top-level folders run one way: fails on a cycle in the
# folder graph (folder A includes "B/..." makes an edge from A to B), on a file outside tests/
# that includes a test header, and on an engine file outside TSetup's surface that includes a
# wizard header. Prints the folders bottom to top when all is well.
#   scripts/check-layers.sh [source root]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The sources of the tree, without build folders and hidden ones.
sources() { find "$1" -mindepth 1 \( -name 'build*' -o -name '.*' \) -prune -o -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.rc' \) -print; }
folders=$(sources . | cut -d/ -f2 | grep -v '\.' | sort -u)
edges=""
for folder in $folders; do
  for target in $(sources "$folder" | xargs -r sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([a-z_]+)\/.*/\1/p' | sort -u); do
    [ "$target" = "$folder" ] && continue
    [ -d "$target" ] || continue
    edges+="$folder $target"$'\n'
  done
done

status=0
if grep -E '^[^ ]+ tests$' <<<"$edges" | grep -v '^tests ' >/dev/null; then
  echo "check-layers: only tests/ may include test headers; these folders do:" >&2
  grep -E ' tests$' <<<"$edges" | grep -v '^tests ' | cut -d' ' -f1 >&2
  status=1
fi
# Inside the engine only TSetup's surface (SetupWizard*.cpp) and the wizard itself reach the
# wizard frame: the script run, the commands, the loader and the install run report through
# TSetupProgress.
frame_users=$(sources engine | grep -vE '^engine/(wizard/|SetupWizard[A-Za-z]*\.cpp$)' |
              xargs -r grep -lE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"engine/wizard/' || true)
if [ -n "$frame_users" ]; then
  echo "check-layers: only engine/SetupWizard*.cpp and engine/wizard/ may include wizard headers:" >&2
  echo "$frame_users" >&2
  status=1
fi
# tsort lists a folder before the folders it includes and reports every cycle it meets.
if ! order=$(printf '%s' "$edges" | tsort 2>/tmp/check-layers.$$); then
  echo "check-layers: the includes between top-level folders form a cycle:" >&2
  grep -v '^tsort: -: input contains a loop:$' /tmp/check-layers.$$ | sed 's/^tsort: /  /' >&2
  status=1
fi
rm -f /tmp/check-layers.$$
if [ "$status" -eq 0 ]; then
  echo "Layers, bottom to top (each includes only folders listed before it):"
  tac <<<"$order" | sed 's/^/  /'
fi
exit "$status"
