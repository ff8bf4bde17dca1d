#!/usr/bin/env bash
# Installs, builds and runs the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/build.sh >/dev/null
build/tagrove show examples/sunset.jpg
