#!/usr/bin/env bash
# Start-up of the program to a visible, responsive exercise menu, with warm caches: the program
# is started N times (default 10) under one Xvfb server with a home folder of its own; each run
# prints its moments (VL_STARTUP_TRACE) and ends as soon as the first events after showing the
# menu were processed. The first run warms the caches and creates the user; it is not counted.
# Prints the wall time from launch to exit and the program's own time to the responsive menu.
#   bench/startup_bench.sh [N] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10}
bin=${2:-build}/bin/virandole
home=$(mktemp -d)
trap 'rm -rf "$home"; [[ -n "${xpid:-}" ]] && kill "$xpid" 2>/dev/null || true' EXIT
display=:$((RANDOM % 400 + 100))
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
sleep 1
export DISPLAY=$display HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/data \
  XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb VL_STARTUP_TRACE=quit
walls=() inner=() launch=()
for i in $(seq 0 "$runs"); do
  start=$(date +%s%N)
  out=$("$bin" 2>&1 >/dev/null)
  end=$(date +%s%N)
  [[ $i -eq 0 ]] && continue
  walls+=($(( (end - start) / 1000000 )))
  shown=$(grep 'first events processed' <<<"$out" | sed 's/.*epoch ns \([0-9]*\).*/\1/')
  launch+=($(( (shown - start) / 1000000 )))
  inner+=("$(grep 'first events processed' <<<"$out" | awk '{print $2}')")
done
stats() { sort -n | awk '{a[NR]=$1} END {printf "min %s  median %s  max %s", a[1], a[int((NR+1)/2)], a[NR]}'; }
echo "start-up to a responsive exercise menu, $runs warm runs"
echo "  in the program (main() to first events after show), ms: $(printf '%s\n' "${inner[@]}" | stats)"
echo "  launch to the responsive menu (incl. exec and loading the libraries), ms: $(printf '%s\n' "${launch[@]}" | stats)"
echo "  wall time, launch to exit (incl. exec and shutdown), ms: $(printf '%s\n' "${walls[@]}" | stats)"
echo "  moments of the last run:"
grep '^startup' <<<"$out" | sed 's/^/    /'
