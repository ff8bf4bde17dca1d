#!/usr/bin/env bash
# Whole-process edits of one large uncompressed TIFF: wall seconds and peak memory of `set` (an
# Artist of the same length, in place, and a longer one, appended) against `exiv2 -M`, median of RUNS.
# Usage: bench/save-large-tiff.sh [MEGAPIXELS] [RUNS]   (default: 100 megapixels, 300 MB; 3 runs)
set -euo pipefail
cd "$(dirname "$0")/.."
megapixels=${1:-100}
runs=${2:-3}
tagrove=${TAGROVE:-build/tagrove}
work=$(mktemp -d "${WORK:-/tmp}/tagrove-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work/large.tif" "$megapixels" <<'PY'
import struct, sys
path, side = sys.argv[1], int((int(sys.argv[2]) * 1e6) ** 0.5)
rows = 64
strip = side * 3 * rows
strips = (side + rows - 1) // rows
sizes = [min(strip, side * 3 * side - i * strip) for i in range(strips)]
pixels = side * 3 * side
ifd = 8 + pixels
arrays = ifd + 2 + 12 * 11 + 4
entries = [(256, 4, 1, side), (257, 4, 1, side), (258, 3, 3, arrays + 8 * strips), (259, 3, 1, 1),
           (262, 3, 1, 2), (273, 4, strips, arrays), (277, 3, 1, 3), (278, 4, 1, rows),
           (279, 4, strips, arrays + 4 * strips), (284, 3, 1, 1), (315, 2, 4, int.from_bytes(b'Ann\0', 'little'))]
with open(path, 'wb') as out:
    out.write(b'II*\0' + struct.pack('<I', ifd))
    row = bytes(i * 7 % 251 for i in range(strip))
    for size in sizes:
        out.write(row[:size])
    out.write(struct.pack('<H', len(entries)))
    for tag, kind, count, value in entries:
        out.write(struct.pack('<HHII', tag, kind, count, value))
    out.write(struct.pack('<I', 0))
    out.write(struct.pack(f'<{strips}I', *[8 + i * strip for i in range(strips)]))
    out.write(struct.pack(f'<{strips}I', *sizes))
    out.write(struct.pack('<3H', 8, 8, 8))
PY
echo "TIFF: $(du -m "$work/large.tif" | cut -f1) MB"

median() {
    local label=$1
    shift
    for ((r = 0; r < runs; r++)); do
        cp "$work/large.tif" "$work/photo.tif"
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
        cat "$work/time"
    done | sort -n | sed -n "$(((runs + 1) / 2))p" | awk -v label="$label" '{ printf "%-28s wall %.2f s, peak memory %d MB\n", label, $1, $2 / 1024 }'
}
median "tagrove set, in place" "$tagrove" set "$work/photo.tif" /Exif/Image/Artist=Bob
median "tagrove set, appended" "$tagrove" set "$work/photo.tif" "/Exif/Image/Artist=Someone Else Entirely"
median "exiv2 -M, in place" exiv2 -M"set Exif.Image.Artist Bob" "$work/photo.tif"
median "exiv2 -M, appended" exiv2 -M"set Exif.Image.Artist Someone Else Entirely" "$work/photo.tif"
