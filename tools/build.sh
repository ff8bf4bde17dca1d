#!/usr/bin/env bash
# Installs what is missing and builds into BUILD_DIR (default build/). Extra arguments go to cmake.
# The programs look for their data under the install prefix /usr, where the Debian package puts it.
# TAGROVE_WERROR=ON makes warnings errors, as CI does.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} -DCMAKE_INSTALL_PREFIX=/usr \
    -DTAGROVE_WERROR=${TAGROVE_WERROR:-OFF} "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
