#!/usr/bin/env bash
# Whole-process comparison of `tagrove show --tsv` with `exiv2 -pa` and exiftool
# over a folder of photos, all files in one call and a single file, as median wall times and ratios.
# Usage: bench/compare-show.sh [FOLDER] [RUNS]   (default: ../shared/samples, 11 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-../shared/samples}
runs=${2:-11}
tagrove=${TAGROVE:-build/tagrove}
tools/install-deps.sh --bench

mapfile -d '' files < <(find "$folder" -type f \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.tif' -o -iname '*.tiff' \
    -o -iname '*.png' -o -iname '*.psd' -o -iname '*.dng' -o -iname '*.crw' -o -iname '*.jp2' \) -print0 | sort -z)
single=$(find "$folder" -type f -iname '*.jpg' -path '*cameras*' | sort | head -n 1)
[ -n "$single" ] || single=${files[0]}

# Median wall seconds of RUNS runs of a command (its output and exit status are ignored).
median() {
    local times=()
    for ((i = 0; i < runs; i++)); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        times+=("$(((end - start) / 1000))")
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

row() {
    printf '%-38s %9d us %9d us %7s\n' "$1" "$2" "$3" "$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2fx", a / b }')"
}

echo "files: ${#files[@]} in $folder; single: $single; runs: $runs (median wall time)"
printf '%-38s %12s %12s %8s\n' "" "tagrove" "other" "ratio"
all_ours=$(median "$tagrove" show --tsv "${files[@]}")
row "all files: show --tsv / exiv2 -pa" "$all_ours" "$(median exiv2 -pa "${files[@]}")"
row "one file:  show --tsv / exiv2 -pa" "$(median "$tagrove" show --tsv "$single")" "$(median exiv2 -pa "$single")"
row "all files: show --tsv / exiftool" "$all_ours" "$(median exiftool "${files[@]}")"
if "$tagrove" --help | grep -q "export"; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "${files[@]}" "$work"/
    mapfile -d '' copies < <(find "$work" -type f -print0 | sort -z)
    row "all files: export --xml / show --tsv" "$(median "$tagrove" export --xml "${copies[@]}")" "$all_ours"
fi
