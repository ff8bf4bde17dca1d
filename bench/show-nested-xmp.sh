#!/usr/bin/env bash
# Output size and peak memory of `show --json` against the input's size, for PNGs whose XMP holds
# deeply nested structures (bench/make-nested-xmp.py). For each size it prints the input, the
# JSON, the peak memory of the whole run, and that of loading alone (`--family File`: the engine's
# data and our container, no XMP printed), which is what the engine and the container keep.
# Usage: bench/show-nested-xmp.sh [DEPTH:WIDTH...]   (default: 200:8 200:80 400:80 800:80)
set -euo pipefail
cd "$(dirname "$0")/.."
tagrove=$(realpath "${TAGROVE:-build/tagrove}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200:8 200:80 400:80 800:80)

peak_kb() {
    /usr/bin/time -f '%M' -o "$work/time" "$@" >"$work/out" 2>/dev/null
    cat "$work/time"
}

printf '%-9s %10s %12s %7s %11s %11s\n' depth:width input json json/in "peak show" "peak load"
for size in "${sizes[@]}"; do
    python3 bench/make-nested-xmp.py "$work/nested.png" "${size%:*}" "${size#*:}"
    input=$(stat -c %s "$work/nested.png")
    show=$(peak_kb "$tagrove" show --json "$work/nested.png")
    json=$(stat -c %s "$work/out")
    load=$(peak_kb "$tagrove" show --json --family File "$work/nested.png")
    awk -v size="$size" -v input="$input" -v json="$json" -v show="$show" -v load="$load" 'BEGIN {
        printf "%-9s %8.2f MB %9.2f MB %6.1fx %8.1f MB %8.1f MB\n", size, input / 1048576, json / 1048576,
            json / input, show / 1024, load / 1024 }'
done
