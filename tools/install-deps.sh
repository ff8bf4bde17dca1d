#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, by the names of the release it
# runs on (Debian 12 or 13); quiet when all are present. With --bench, also the tools the benchmarks
# compare against and time with; with --deb, what building and checking the Debian package takes.
set -euo pipefail

packages=(
    cmake g++ make pkg-config
    libexiv2-dev exiv2 libimage-exiftool-perl webp pngcheck libheif-examples libjxl-tools
    libjpeg62-turbo-dev libtiff-dev libpng-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libtinyxml2-dev libxml2-utils
    clang libclang-rt-dev
    qt6-base-dev libgl-dev fonts-dejavu-core desktop-file-utils
    xvfb xauth dbus at-spi2-core python3-pyatspi xdotool xclip
    extra-cmake-modules dolphin breeze-icon-theme
    xdg-utils libglib2.0-bin
    thunar nemo nautilus libthunarx-3-dev libnemo-extension-dev libnautilus-extension-dev imagemagick
    gettext locales qt6-translations-l10n
)
. /etc/os-release
# Testing and unstable carry no version: they get the newer names.
if [ "${VERSION_ID:-99}" -lt 13 ]; then
    packages+=(libqt6svg6 libkf5kio-dev libkf5service-bin)
else
    # Dolphin is KDE Frameworks 6 from Debian 13 on; Qt's SVG plugins have a package of their own.
    packages+=(qt6-svg-plugins libkf6kio-dev libkf6service-bin)
    # libheif's decoders became plugins, which it only recommends.
    packages+=(libheif-plugin-libde265 libheif-plugin-dav1d)
fi
for option in "$@"; do
    case $option in
        --bench) packages+=(hyperfine linux-perf time) ;;
        --deb) packages+=(dpkg-dev file lintian appstream man-db bash-completion xdg-utils libglib2.0-bin) ;;
        *) echo "usage: tools/install-deps.sh [--bench] [--deb]" >&2; exit 2 ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    $sudo apt-get update -qq
    # Waits for another installation running at the same time instead of failing.
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=600 \
        "${missing[@]}" >/dev/null
fi
# The tests run the programs in German, which needs the locale itself.
locale -a 2>/dev/null | grep -qx 'de_DE.utf8' || $sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
