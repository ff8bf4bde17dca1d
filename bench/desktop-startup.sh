#!/usr/bin/env bash
# Whole-process time from start to the painted Properties window (tagrove-desktop's screenshot mode)
# against an empty Qt Widgets window that does the same, run alternately on one X server; medians.
# Usage: bench/desktop-startup.sh [PHOTO] [RUNS]   (default: a camera JPEG, 21 runs)
# Needs the benchmarks built: cmake -B build -DTAGROVE_BENCHMARKS=ON && cmake --build build
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1000x24" "$0" "$@"
fi
photo=${1:-tests/data/samples/cameras/Canon_40D.jpg}
runs=${2:-21}
desktop=${TAGROVE_DESKTOP:-build/desktop/tagrove-desktop}
empty=${EMPTY_WINDOW:-build/bench/empty_window_start}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config

elapsed_us() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

# One untimed run of each fills the file cache.
"$desktop" properties --screenshot "$work/w.png" "$photo" >/dev/null 2>&1
"$empty" "$work/e.png" >/dev/null 2>&1
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
    ours+=("$(elapsed_us "$desktop" properties --screenshot "$work/w.png" "$photo")")
    theirs+=("$(elapsed_us "$empty" "$work/e.png")")
done
window=$(printf '%s\n' "${ours[@]}" | median)
yardstick=$(printf '%s\n' "${theirs[@]}" | median)
echo "photo: $photo; runs: $runs (median wall time, start to painted window and exit)"
printf '%-36s %9d us\n' "tagrove-desktop properties" "$window" "empty Qt Widgets window" "$yardstick"
awk -v a="$window" -v b="$yardstick" 'BEGIN { printf "ratio: %.2fx\n", a / b }'
