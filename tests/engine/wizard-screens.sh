#!/usr/bin/env bash
# Runs a windowed wizard test under Wine and takes a screenshot of the display whenever the test
# asks for one (it creates NAME.req in the shot folder and waits for NAME.done).
#   wizard-screens.sh SHOT_DIR PROGRAM [ARGS...]     (the Wine test variables as for wine-run.sh)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Pictures that are asked for and not taken would go unnoticed: no tool, no run.
command -v import >/dev/null || { echo "wizard-screens: ImageMagick's import is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
shots=$(realpath -m "$1"); shift
mkdir -p "$shots"
rm -f "$shots"/*.req "$shots"/*.done "$shots"/*.png
export WIZARD_SHOTS="Z:${shots//\//\\}"
display=$(cat "${SETUP_WINE_ROOT:-$PWD/wine}/display" 2>/dev/null || true)
"$here/../../scripts/wine-run.sh" "$@" &
pid=$!
failed=0
while kill -0 "$pid" 2>/dev/null; do
  for req in "$shots"/*.req; do
    [ -e "$req" ] || continue
    name=$(basename "$req" .req)
    DISPLAY=$display import -window root "$shots/$name.png" || { echo "wizard-screens: no picture $name" >&2; failed=1; }
    rm -f "$req"
    touch "$shots/$name.done"
  done
  sleep 0.1
done
wait "$pid"
rc=$?
[ $failed = 0 ] || exit 1
exit $rc
