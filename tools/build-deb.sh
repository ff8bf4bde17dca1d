#!/usr/bin/env bash
# Installs what is missing, builds into BUILD_DIR (default build/) as tools/build.sh does, and packs
# what its install rules install into BUILD_DIR/tagrove_VERSION_amd64.deb; prints that path.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --deb
tools/build.sh >/dev/null
build_dir=${BUILD_DIR:-build}
rm -f "$build_dir"/tagrove_*.deb
(cd "$build_dir" && cpack -G DEB >cpack.log) || { cat "$build_dir/cpack.log" >&2; exit 1; }
realpath "$build_dir"/tagrove_*_amd64.deb
