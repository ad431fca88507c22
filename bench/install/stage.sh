# Sourced by the install benchmark's scripts (run, trace), from the root of the source tree:
# builds what they need, installs NSIS and Python (the trace's reader) when missing, and
# prepares the work folder build/mingw/bench-install: the template prefix (a 64-bit one, kept
# between runs) and its display, the programs' folder (stage: setup.exe beside what it installs
# from, and the benchmark's programs), the floor plans and the NSIS installer (plan). Defines the
# helpers below and the command lines of each program's install and uninstall. The work folder's
# runs/ is emptied: one benchmark script at a time.
# SETUP_BENCH_DIST names a distribution folder (setup.exe, "Setup.bin", "CustomRes.dll", "doc")
# other than the build's own, which is then not built.
src=$PWD
bash scripts/install-deps.sh nsis python3
cmake --preset mingw >/dev/null
targets=(suite_plan install_floor time_run wine_desktop)
[ -n "${SETUP_BENCH_DIST:-}" ] || targets+=(distribution)
cmake --build --preset mingw -j6 --target "${targets[@]}"
. scripts/wine-env.sh
. tests/support/prefix-state.sh

build=$src/build/mingw
dist=${SETUP_BENCH_DIST:-$build/dist}
work=$build/bench-install
rm -rf "$work/runs" "$work/stage" "$work/plan"
mkdir -p "$work/runs" "$work/stage" "$work/plan"
winpath() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# The template prefix and the display, made once and kept between runs of the benchmark.
SETUP_WINE_KINDS=win64 scripts/wine-prefix.sh setup "$work/wine" >/dev/null
template=$work/wine/win64
prefix_stop "$template"
export DISPLAY
DISPLAY=$(cat "$work/wine/display")
trap 'for p in "$work"/runs/*/; do prefix_stop "$p" 2>/dev/null; done; SETUP_WINE_KINDS=win64 scripts/wine-prefix.sh cleanup "$work/wine"' EXIT

# The programs' folder: setup.exe beside what it installs from, and the benchmark's programs.
cp -al "$dist/." "$work/stage/"
cp "$build/bench/install/"{suite_plan,install_floor,time_run}.exe "$build/tests/wine_desktop.exe" "$work/stage/"
stage=$(winpath "$work/stage")

# start PREFIX [SERVER-LOG]: its server, kept running, and a lasting desktop user, as a
# logged-in user has. With SERVER-LOG the server writes every request and reply there
# (wineserver -d1), each line after the time it arrived, in milliseconds; the line "end"
# follows once the server has ended.
start() {
  if [ -n "${2:-}" ]; then
    WINEPREFIX=$1 wineserver -p -d1 </dev/null >/dev/null \
      2> >(perl -MTime::HiRes=time -e '$| = 1; printf "%.3f %s", time() * 1000, $_ while <STDIN>; print "end\n"' >"$2")
  else
    WINEPREFIX=$1 wineserver -p </dev/null >/dev/null 2>&1
  fi
  wine_hold_desktop "$1" "$stage\\wine_desktop.exe" "$1.desktop" || exit 1
}
# clone FROM TO [PRIVATE [SERVER-LOG]]: a fresh prefix, started; the files listed in PRIVATE
# get copies of their own, so a run that changes them in place cannot change FROM.
clone() {
  prefix_clone "$1" "$2"
  if [ -n "${3:-}" ]; then
    while IFS= read -r f; do cp --remove-destination "$1/$f" "$2/$f"; done <"$3"
  fi
  start "$2" "${4:-}"
}
# timed PREFIX [--first-page] COMMAND-LINE: runs time_run in PREFIX; prints its line.
# A run that could not be timed prints "failed".
timed() {
  local prefix=$1 out
  shift
  out=$(WINEPREFIX=$prefix wine "$stage\\time_run.exe" "$@" </dev/null 2>>"$work/runs/wine.err" | tr -d '\r' | tail -1) || true
  [[ $out =~ ^[0-9.]+( -?[0-9]+)?$ ]] && echo "$out" || echo failed
}

# The plans and the NSIS installer, written in a clone of the template from setup.exe's folder.
clone "$template" "$work/runs/plan"
WINEPREFIX=$work/runs/plan wine "$stage\\suite_plan.exe" "$(winpath "$work/plan")" "$work/plan" "$work/stage" \
  </dev/null >/dev/null 2>>"$work/runs/wine.err" || { cat "$work/runs/wine.err"; exit 1; }
prefix_stop "$work/runs/plan"
rm -rf "$work/runs/plan"
makensis -V1 "$work/plan/suite.nsi"
fact() { sed -n "s/^$1=//p" "$work/plan/facts.txt" | tr -d '\r'; }
install_dir=$(fact InstallDir)
uninstaller=$(fact Uninstaller)
plan=$(winpath "$work/plan")

declare -A install_cmd=(
  [floor]="$stage\\install_floor.exe $plan\\install.plan $stage\\Setup.bin"
  [setup]="$stage\\setup.exe /s"
  [nsis]="$plan\\nsis-setup.exe /S"
  [nsis-ncrc]="$plan\\nsis-setup.exe /S /NCRC"
)
declare -A uninstall_cmd=(
  [floor]="$stage\\install_floor.exe $plan\\uninstall.plan"
  [setup]="\"$install_dir\\setup.exe\" /u /s"
  [nsis]="\"$uninstaller\" /S _?=$install_dir"
)
# Which installed prefix each uninstaller removes from.
declare -A installed_by=([floor]=floor [setup]=setup [nsis]=nsis)
