#!/usr/bin/env bash
# Whole-process batch comparison on COPIES copies of the camera samples, on the disk holding WORK:
# tagrove show/set/export in one call against exiv2 and exiftool, median wall and
# CPU (user + system) times, and tagrove's peak memory.
# Usage: bench/compare-batch.sh [COPIES] [RUNS]   (default: 1000 copies, 5 runs; WORK=build/bench-batch)
# SAMPLES names the folders whose JPEGs are copied (default: the cameras); VARIED=1 takes every
# folder of camera, maker-note and XMP samples, so that the corpus has many cameras' layouts.
set -euo pipefail
cd "$(dirname "$0")/.."
copies=${1:-1000}
runs=${2:-5}
tagrove=${TAGROVE:-build/tagrove}
samples=${SAMPLES:-tests/data/samples/cameras}
if [[ ${VARIED:-0} == 1 ]]; then
    samples="tests/data/samples/cameras tests/data/samples/makernotes tests/data/samples/xmp-iptc tests/data/samples/formats"
fi
read -ra sample_folders <<<"$samples"
work=${WORK:-build/bench-batch}
tools/install-deps.sh --bench

mapfile -d '' originals < <(find "${sample_folders[@]}" -type f \( -iname '*.jpg' -o -iname '*.jpeg' \) -print0 | sort -z)
rm -rf "$work"
mkdir -p "$work"
timing=$(mktemp)
trap 'rm -rf "$work" "$timing"' EXIT
for ((i = 0; i < copies; i++)); do
    original=${originals[i % ${#originals[@]}]}
    cp "$original" "$work/$i-$(basename "$original")"
done
mapfile -d '' files < <(find "$work" -type f -print0 | sort -z)
single=${originals[0]}

# "WALL_US CPU_US": the medians of RUNS runs (output and exit status ignored).
measure() {
    local walls=() cpus=()
    for ((r = 0; r < runs; r++)); do
        /usr/bin/time -o "$timing" -f '%e %U %S' "$@" >/dev/null 2>&1 || true
        read -r e u s <"$timing"
        walls+=("$(awk -v e="$e" 'BEGIN { printf "%d", e * 1e6 }')")
        cpus+=("$(awk -v u="$u" -v s="$s" 'BEGIN { printf "%d", (u + s) * 1e6 }')")
    done
    echo "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" \
        "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
}

row() {
    read -r ours_wall ours_cpu <<<"$2"
    read -r other_wall other_cpu <<<"$3"
    printf '%-44s wall %9d / %9d us = %5s   cpu %5s\n' "$1" "$ours_wall" "$other_wall" \
        "$(awk -v a="$ours_wall" -v b="$other_wall" 'BEGIN { printf "%.2fx", a / b }')" \
        "$(awk -v a="$ours_cpu" -v b="$other_cpu" 'BEGIN { printf "%.2fx", a / b }')"
}

echo "files: ${#files[@]} in $work ($(df --output=fstype "$work" | tail -n 1)); runs: $runs (medians)"
row "show --tsv / exiv2 -pa, all files" "$(measure "$tagrove" show --tsv "${files[@]}")" \
    "$(measure exiv2 -pa "${files[@]}")"
# One file takes milliseconds: hyperfine starts each command 200 times, without a shell.
hyperfine -N -w 10 -r 200 --export-json "$timing" "$tagrove show --tsv $single" "exiv2 -pa $single" >/dev/null
python3 - "$timing" <<'EOF'
import json, sys
ours, other = (r["median"] * 1e6 for r in json.load(open(sys.argv[1]))["results"])
print(f"{'show --tsv / exiv2 -pa, one file (x200)':44} wall {ours:9.0f} / {other:9.0f} us = {ours / other:.2f}x")
EOF
row "set Artist / exiv2 -M set, all files" \
    "$(measure "$tagrove" set /Exif/Image/Artist=X -- "${files[@]}")" \
    "$(measure exiv2 -M"set Exif.Image.Artist X" "${files[@]}")"
row "set Artist / exiftool -Artist, all files" \
    "$(measure "$tagrove" set /Exif/Image/Artist=X -- "${files[@]}")" \
    "$(measure exiftool -overwrite_original -Artist=X "${files[@]}")"
row "export --csv / exiftool -csv, all files" "$(measure "$tagrove" export --csv "${files[@]}")" \
    "$(measure exiftool -csv "${files[@]}")"
/usr/bin/time -o "$timing" -f '%M' "$tagrove" show --tsv "${files[@]}" >/dev/null 2>&1 || true
echo "peak memory of show --tsv over all files: $(cat "$timing") KB"
