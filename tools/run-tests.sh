#!/usr/bin/env bash
# Installs, builds and runs every test. With --sanitize: a separate AddressSanitizer and
# UndefinedBehaviorSanitizer build in build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
    export BUILD_DIR=build-asan BUILD_TYPE=Debug
    tools/build.sh -DTAGROVE_SANITIZE=ON >/dev/null
else
    tools/build.sh >/dev/null
fi
cd "${BUILD_DIR:-build}"
ctest --output-on-failure -j"$(nproc)"
