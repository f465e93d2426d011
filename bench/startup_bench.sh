#!/usr/bin/env bash
# Start-up of the program to a visible, responsive exercise menu, with warm caches, against a
# bare Qt window measured the same way in the same run (build/bench/bare_window). Both are
# started N times (default 10), taking turns, under one Xvfb server with a home folder of their
# own; each run prints its moments (VL_STARTUP_TRACE) and ends as soon as the first events after
# showing its window were processed. The first run of each warms the caches (and creates the
# user); it is not counted. Prints, for both, the program's own time to the responsive window,
# the time from launch to it and the wall time to exit, then the ratio of the medians from launch
# to the responsive window (the goal: at most 2.0).
#   bench/startup_bench.sh [N] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
build=${2:-build}
bin=$build/bin/virandole
bare=$build/bench/bare_window
for b in "$bin" "$bare"; do
  [[ -x $b ]] || { echo "missing $b (cmake --build $build --target virandole bare_window)" >&2; exit 2; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"; [[ -n "${xpid:-}" ]] && kill "$xpid" 2>/dev/null || true' EXIT
display=:$((RANDOM % 400 + 100))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/data \
  XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb VL_STARTUP_TRACE=quit
declare -A walls inner launch
last=""
# One start of $1 (program or bare); its figures are added to the lists of $2 unless $3 is 0.
measure() {
  local start end out shown
  start=$(date +%s%N)
  out=$("$1" 2>&1 >/dev/null)
  end=$(date +%s%N)
  [[ $3 -eq 0 ]] && return
  shown=$(grep 'first events processed' <<<"$out" | sed 's/.*epoch ns \([0-9]*\).*/\1/')
  walls[$2]+="$(( (end - start) / 1000000 )) "
  launch[$2]+="$(( (shown - start) / 1000000 )) "
  inner[$2]+="$(grep 'first events processed' <<<"$out" | awk '{print $2}') "
  [[ $2 == program ]] && last=$out
  return 0
}
for i in $(seq 0 "$runs"); do
  # Taking turns, each going first every other time, so that neither always follows the other.
  if (( i % 2 )); then
    measure "$bare" bare "$i"; measure "$bin" program "$i"
  else
    measure "$bin" program "$i"; measure "$bare" bare "$i"
  fi
done
median() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
stats() { tr ' ' '\n' | grep . | sort -n | awk '{a[NR]=$1} END {printf "min %s  median %s  max %s", a[1], a[int((NR+1)/2)], a[NR]}'; }
echo "start-up to a responsive window, $runs warm runs each"
for who in program bare; do
  [[ $who == program ]] && echo " the program (exercise menu):" || echo " a bare Qt window (bench/bare_window):"
  echo "  in the program (main() to first events after show), ms: $(stats <<<"${inner[$who]}")"
  echo "  launch to the responsive window (incl. exec and loading the libraries), ms: $(stats <<<"${launch[$who]}")"
  echo "  wall time, launch to exit (incl. exec and shutdown), ms: $(stats <<<"${walls[$who]}")"
done
p=$(median <<<"${launch[program]}")
b=$(median <<<"${launch[bare]}")
echo "ratio program / bare window, median launch to responsive: $p ms / $b ms = $(awk -v p="$p" -v b="$b" 'BEGIN {printf "%.2f", p / b}')"
echo "  moments of the program's last run:"
grep '^startup' <<<"$last" | sed 's/^/    /'
