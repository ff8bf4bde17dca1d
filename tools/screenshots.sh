#!/usr/bin/env bash
# Renders the Properties window, the editor and its dialogs for a few sample photos under Xvfb into
# docs/screenshots/*.png, and the file managers' pages into docs/screenshots/file-managers/, as a
# person sees them: in English, and in German as NAME-de.png. Usage: tools/screenshots.sh [BUILD_DIR]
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

# In German, as a user whose LANG is de_DE.UTF-8 sees it (empty variables count as unset).
german() {
    LC_ALL= LC_MESSAGES= LANGUAGE= LANG=de_DE.UTF-8 "$@"
}

shoot() {
    XDG_CONFIG_HOME=$config xvfb-run -a -s "-screen 0 1600x1000x24" "$desktop" properties "$@"
}

# OPTION NAME ARGS...: the picture out/NAME.png in English and out/NAME-de.png in German.
shoot_both() {
    local option=$1 name=$2
    shift 2
    shoot "$option" "$out/$name.png" "$@"
    german shoot "$option" "$out/$name-de.png" "$@"
}

shoot_both --screenshot properties-camera "$samples/cameras/Canon_40D.jpg"
shoot_both --screenshot properties-summary "$samples/cameras/gps_DSCN0010.jpg"
shoot_both --screenshot properties-file --tab File "$samples/cameras/gps_DSCN0010.jpg"
shoot_both --screenshot properties-exif --tab Exif "$samples/cameras/gps_DSCN0010.jpg"
shoot_both --screenshot properties-iptc --tab Iptc "$samples/formats/Reagan.tiff"
shoot_both --screenshot properties-xmp --tab Xmp "$samples/xmp-iptc/BlueSquare.jpg"
shoot_both --screenshot-editor editor "$samples/cameras/Canon_40D.jpg"
shoot_both --screenshot properties-heic --tab Exif tests/data/bmff/photo.heic
shoot_both --screenshot properties-read-only --tab Exif tests/data/bmff/jbrd.jxl
# The editor's tests leave pictures of its pages and dialogs in each state when asked to.
for test in EditMetaGeneralDlgPageTest EditMetaExifGpsDlgPageTest EditMetaDescriptionDlgPageTest; do
    XDG_CONFIG_HOME=$config TAGROVE_SCREENSHOT_DIR=$PWD/$out \
        xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/$test" >/dev/null
done
german env XDG_CONFIG_HOME=$config TAGROVE_SCREENSHOT_DIR=$PWD/$out \
    xvfb-run -a -s "-screen 0 1600x1000x24" "$build/tests/ui/TranslationsTest" >/dev/null
# KDE's Properties dialog on the page (offscreen), and Dolphin's as its end-to-end test opens it.
TAGROVE_SCREENSHOT_DIR=$PWD/$out QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$build/extensions/dolphin \
    "$build/extensions/dolphin/PropertiesPageTest" photoShowsItsFamiliesGroupsAndTagsOnTheTagroveFreePage >/dev/null
for language in en de; do
    picture=$out/dolphin-properties.png
    [ $language = en ] || picture=$out/dolphin-properties-$language.png
    dbus-run-session -- /usr/bin/python3 tests/e2e/dolphin_e2e.py "$build/extensions/dolphin" "$build/tagrove" "$desktop" \
        "$samples/cameras/gps_DSCN0010.jpg" "$picture" --language $language >/dev/null 2>&1
done
# The GTK file managers' pages, menus and failure pages, as their end-to-end runs leave them in the build:
# the runs the tests register, and Nemo's and Nautilus's once more in German.
rm -rf "$build/screenshots/file-managers"
ctest --test-dir "$build" -R '^(thunar|nemo|nautilus)_extension(_de)?_e2e$' >/dev/null
ctest --test-dir "$build" --show-only=json-v1 -R '^(nemo|nautilus)_extension_e2e$' | python3 -c '
import json, shlex, sys
for test in json.load(sys.stdin)["tests"]:
    print(shlex.join(test["command"] + ["--language", "de"]))' | while read -r run; do
    eval "$run" </dev/null >/dev/null 2>&1
done
mkdir -p "$out/file-managers"
cp "$build"/screenshots/file-managers/*.png "$out/file-managers/"
echo "written: $(ls "$out" "$out/file-managers")"
