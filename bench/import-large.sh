#!/usr/bin/env bash
# Whole-process import of one large CSV exchange file of keyword records: wall and CPU seconds and
# peak memory, median of RUNS runs. Every record is parsed, applied, written and checked in the
# read-back. KIND says which path the records name:
#   iptc  /Iptc/Application/Keywords, into a JPEG (the engine spreads the keywords over as many
#         Photoshop segments as they need)
#   xmp   /Xmp/Dublin Core Schema/Subject, into a TIFF (a JPEG's XMP segment holds at most 64 KB)
#   mwg   /Mwg/Keywords, into a TIFF: IPTC keywords and XMP subjects at once
# Usage: bench/import-large.sh [RECORDS] [RUNS] [KIND]   (default: 572000 records of 64-byte keywords, 3 runs, iptc)
#        bench/import-large.sh --scaling [RUNS]        each kind at 10,000 and 100,000 records, and
#                                                        how many times longer the larger import takes
set -euo pipefail
cd "$(dirname "$0")/.."
tagrove=${TAGROVE:-build/tagrove}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prints the median run's wall seconds, CPU seconds and peak memory in KB.
median_import() {
    local records=$1 runs=$2 kind=$3 path photo
    case $kind in
    iptc) path=/Iptc/Application/Keywords photo=tests/data/samples/cameras/Canon_40D.jpg ;;
    xmp) path="/Xmp/Dublin Core Schema/Subject" photo=tests/data/samples/formats/Reagan.tiff ;;
    mwg) path=/Mwg/Keywords photo=tests/data/samples/formats/Reagan.tiff ;;
    *) echo "import-large: unknown kind '$kind' (iptc, xmp or mwg)" >&2; exit 2 ;;
    esac
    python3 - "$work/keywords.txt" "$records" "$path" <<'PY'
import sys
out_path, records, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(out_path, 'w', newline='') as out:
    for i in range(records):
        # A keyword holds at most 64 bytes.
        out.write(f'"{path}", "' + f'keyword {i:07d} '.ljust(64, 'x') + '"\r\n')
PY
    for ((r = 0; r < runs; r++)); do
        cp "$photo" "$work/photo.${photo##*.}"
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$tagrove" import --csv "$work/keywords.txt" \
            "$work/photo.${photo##*.}" >"$work/out" 2>&1 || true
        cat "$work/time"
    done | sort -n | sed -n "$(((runs + 1) / 2))p" | awk '{ printf "%.2f %.2f %d\n", $1, $2 + $3, $4 }'
}

if [ "${1:-}" = "--scaling" ]; then
    runs=${2:-3}
    for kind in iptc xmp mwg; do
        read -r small _ _ < <(median_import 10000 "$runs" "$kind")
        read -r large _ memory < <(median_import 100000 "$runs" "$kind")
        awk -v k="$kind" -v s="$small" -v l="$large" -v m="$memory" 'BEGIN {
            printf "%-4s 10,000 records %.2f s, 100,000 records %.2f s (%.1fx), peak memory %d MB\n", k, s, l, l / (s > 0 ? s : 0.01), m / 1024 }'
        echo "     tagrove said: $(tail -n 1 "$work/out")"
    done
    exit 0
fi

records=${1:-572000}
runs=${2:-3}
kind=${3:-iptc}
read -r wall cpu memory < <(median_import "$records" "$runs" "$kind")
echo "exchange file: $records records of $kind keywords, $(du -m "$work/keywords.txt" | cut -f1) MB"
printf "median run: wall %.2f s, cpu %.2f s, peak memory %d MB\n" "$wall" "$cpu" $((memory / 1024))
echo "tagrove said: $(tail -n 2 "$work/out" | tr '\n' ' ')"
