#!/usr/bin/env bash
# Installs what is missing and builds the libFuzzer harnesses of fuzz/ with clang into build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"
