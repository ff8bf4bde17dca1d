#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with; quiet when all are present.
# With --bench, also the tools the benchmarks compare against and time with; with --deb, what
# building and checking the Debian package takes.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libexiv2-dev exiv2 libimage-exiftool-perl
    libjpeg62-turbo-dev libtiff-dev libpng-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libtinyxml2-dev libxml2-utils
    clang-14 libclang-rt-14-dev
    qt6-base-dev libgl-dev libqt6svg6 fonts-dejavu-core desktop-file-utils
    xvfb xauth dbus at-spi2-core python3-pyatspi xdotool
    libkf5kio-dev extra-cmake-modules dolphin breeze-icon-theme libkf5service-bin
    xdg-utils libglib2.0-bin
    thunar nemo nautilus libthunarx-3-dev libnemo-extension-dev libnautilus-extension-dev imagemagick
)
for option in "$@"; do
    case $option in
        --bench) packages+=(hyperfine linux-perf) ;;
        --deb) packages+=(dpkg-dev file lintian appstream man-db bash-completion xdg-utils libglib2.0-bin) ;;
        *) echo "usage: tools/install-deps.sh [--bench] [--deb]" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# Waits for another installation running at the same time instead of failing.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 \
    "${missing[@]}" >/dev/null
