#!/usr/bin/env bash
# Whole-process import of one large CSV exchange file of keyword records into a JPEG: wall and CPU
# seconds and peak memory, median of RUNS runs. Every record is parsed, applied, written (the engine
# spreads the keywords over as many Photoshop segments as they need) and checked in the read-back.
# Usage: bench/import-large.sh [RECORDS] [RUNS]   (default: 572000 records of 64-byte keywords, 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-572000}
runs=${2:-3}
tagrove=${TAGROVE:-build/tagrove}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/keywords.txt" "$records" <<'PY'
import sys
path, records = sys.argv[1], int(sys.argv[2])
with open(path, 'w', newline='') as out:
    for i in range(records):
        # A keyword holds at most 64 bytes.
        out.write('"/Iptc/Application/Keywords", "' + f'keyword {i:07d} '.ljust(64, 'x') + '"\r\n')
PY
echo "exchange file: $records records, $(du -m "$work/keywords.txt" | cut -f1) MB"
for ((r = 0; r < runs; r++)); do
    cp tests/data/samples/cameras/Canon_40D.jpg "$work/photo.jpg"
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$tagrove" import --csv "$work/keywords.txt" "$work/photo.jpg" \
        >"$work/out" 2>&1 || true
    cat "$work/time"
done | sort -n | sed -n "$(((runs + 1) / 2))p" |
    awk '{ printf "median run: wall %.2f s, cpu %.2f s (user %.2f, sys %.2f), peak memory %d MB\n", $1, $2 + $3, $2, $3, $4 / 1024 }'
echo "tagrove said: $(tail -n 2 "$work/out" | tr '\n' ' ')"
