#!/usr/bin/env bash
# Builds the harnesses and runs each for FUZZ_SECONDS (default 60), seeded with the sample photos,
# the made ones of the newer formats and fuzz/seeds/images for images and fuzz/seeds/ for the
# others; the growing corpus stays in build-fuzz/corpus/. Leaks inside the engine are suppressed (tools/lsan.supp), ours are not.
# A crash stops the run and leaves its input in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build-fuzz.sh >/dev/null
seconds=${FUZZ_SECONDS:-60}
mkdir -p build-fuzz/findings
run() {
    local harness=$1; shift
    local corpus=build-fuzz/corpus/$harness log=build-fuzz/$harness.log status=0
    mkdir -p "$corpus"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions=$PWD/tools/lsan.supp \
        "build-fuzz/$harness" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="build-fuzz/findings/$harness-" -print_final_stats=1 "$corpus" "$@" >"$log" 2>&1 || status=$?
    echo "$harness: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs in ${seconds} s"
    if [ "$status" -ne 0 ]; then
        grep -E '^(==|SUMMARY|    #)' "$log" | head -40
        return "$status"
    fi
}
run LoadImageFuzz tests/data/samples tests/data/bmff tests/data/chunks fuzz/seeds/images
run ContainerWriteFuzz tests/data/bmff tests/data/chunks tests/data/samples/formats
run XmlImportFuzz fuzz/seeds/xml
run CsvImportFuzz fuzz/seeds/csv
run ValueTextFuzz fuzz/seeds/values
