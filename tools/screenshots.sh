#!/usr/bin/env bash
# Renders the Properties window, the editor and its dialogs for a few sample photos under Xvfb into
# docs/screenshots/*.png, and the file managers' pages into docs/screenshots/file-managers/, as a
# person sees them. Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
desktop=$build/desktop/tagrove-desktop
out=docs/screenshots
samples=tests/data/samples
mkdir -p "$out"
# No settings of the user's may change what the pictures show.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT

shoot() {
    XDG_CONFIG_HOME=$config xvfb-run -a -s "-screen 0 1600x1000x24" "$desktop" properties "$@"
}

shoot --screenshot "$out/properties-camera.png" "$samples/cameras/Canon_40D.jpg"
shoot --screenshot "$out/properties-summary.png" "$samples/cameras/gps_DSCN0010.jpg"
shoot --screenshot "$out/properties-file.png" --tab File "$samples/cameras/gps_DSCN0010.jpg"
shoot --screenshot "$out/properties-exif.png" --tab Exif "$samples/cameras/gps_DSCN0010.jpg"
shoot --screenshot "$out/properties-iptc.png" --tab Iptc "$samples/formats/Reagan.tiff"
shoot --screenshot "$out/properties-xmp.png" --tab Xmp "$samples/xmp-iptc/BlueSquare.jpg"
shoot --screenshot-editor "$out/editor.png" "$samples/cameras/Canon_40D.jpg"
# In German, as a user whose LANG is de_DE.UTF-8 sees it (empty variables count as unset).
LC_ALL= LC_MESSAGES= LANGUAGE= LANG=de_DE.UTF-8 shoot --screenshot-editor "$out/editor-de.png" "$samples/cameras/Canon_40D.jpg"
shoot --screenshot "$out/properties-heic.png" --tab Exif tests/data/bmff/photo.heic
shoot --screenshot "$out/properties-read-only.png" --tab Exif tests/data/bmff/jbrd.jxl
# The editor's tests leave pictures of its pages and dialogs in each state when asked to.
for test in EditMetaGeneralDlgPageTest EditMetaExifGpsDlgPageTest EditMetaDescriptionDlgPageTest; do
    XDG_CONFIG_HOME=$config TAGROVE_SCREENSHOT_DIR=$PWD/$out \
        xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/$test" >/dev/null
done
LC_ALL= LC_MESSAGES= LANGUAGE= LANG=de_DE.UTF-8 XDG_CONFIG_HOME=$config TAGROVE_SCREENSHOT_DIR=$PWD/$out \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/TranslationsTest" >/dev/null
# KDE's Properties dialog on the page (offscreen), and Dolphin's as its end-to-end test opens it.
TAGROVE_SCREENSHOT_DIR=$PWD/$out QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$build/extensions/dolphin \
    "$build/extensions/dolphin/PropertiesPageTest" photoShowsItsFamiliesGroupsAndTagsOnTheTagroveFreePage >/dev/null
dbus-run-session -- /usr/bin/python3 tests/e2e/dolphin_e2e.py "$build/extensions/dolphin" "$build/tagrove" "$desktop" \
    "$samples/cameras/gps_DSCN0010.jpg" "$out/dolphin-properties.png" >/dev/null 2>&1
# The GTK file managers' pages, menus and failure pages, as their end-to-end runs leave them in the build.
ctest --test-dir "$build" -R '^(thunar|nemo|nautilus)_extension_e2e$' >/dev/null
mkdir -p "$out/file-managers"
cp "$build"/screenshots/file-managers/*.png "$out/file-managers/"
echo "written: $(ls "$out" "$out/file-managers")"
