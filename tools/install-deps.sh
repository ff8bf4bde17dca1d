#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with; quiet when all are present.
# With --bench, also the tools the benchmarks compare against and time with.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libexiv2-dev exiv2 libimage-exiftool-perl
    libjpeg62-turbo-dev libtiff-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libtinyxml2-dev
    clang-14 libclang-rt-14-dev
    qt6-base-dev libgl-dev libqt6svg6 fonts-dejavu-core desktop-file-utils
    xvfb xauth dbus at-spi2-core python3-pyatspi xdotool
)
[ "${1:-}" = "--bench" ] && packages+=(hyperfine linux-perf)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
