#!/usr/bin/env bash
# How long the UI thread is kept from its event loop during a scripted session (exercise menu,
# chord identification with button, piano, staff and MIDI answers, interval identification and
# comparison): a 5 ms timer measures every gap (VL_STALL_TRACE), and every event handled for
# more than 30 ms is named. Runs the session N times (default 3) under Xvfb.
#   bench/ui_stall_bench.sh [N] [build dir]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
bin=${2:-build}/bin/virandole
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The session of the end-to-end test, without its screenshots.
sed -n '/const char\* kScript = R"(/,/^)";/p' tests/ui/e2e_test.cpp | sed '1s/.*R"(//; $d' |
  grep -v '^screenshot' > "$work/script.txt"
for i in $(seq 1 "$runs"); do
  home=$(mktemp -d -p "$work")
  # A scripted session has no one to answer the first-start wizard.
  mkdir -p "$home/.config/Halvaro"
  printf '[5.0]\nConfigWizard=FALSE\n' > "$home/.config/Halvaro/Virandole Lumen.ini"
  out=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/data XDG_RUNTIME_DIR=$home \
    VL_STALL_TRACE=1 timeout 240 xvfb-run -a -s '-screen 0 1280x900x24' "$bin" \
    --test-script "$work/script.txt" --test-log "$home/log" 2>&1 || true)
  echo "run $i: $(grep 'longest UI stall' <<<"$out")"
  grep 'slow event' <<<"$out" | sed 's/^/    /' || true
done
echo "(event 206: the window's first exposure, 77: a repaint, 1: a timer, the last one the close)"
