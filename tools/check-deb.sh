#!/usr/bin/env bash
# Checks the Debian package as a user meets it: lintian, its file list, a real installation (the
# programs from /usr/bin, the page in Thunar, Nemo, Nautilus and Dolphin, man pages, completion, the
# help page, registration, the default program for images unchanged) and a removal that leaves
# nothing behind. Dolphin's run borrows a test helper from the build folder (BUILD_DIR, default
# build). Installs and removes the package on this machine: run it where that is fine (CI).
# Usage: tools/check-deb.sh [DEB]
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
tools/install-deps.sh --deb
deb=$(realpath "${1:-$(ls build/tagrove_*_amd64.deb)}")
version=$(dpkg-deb -f "$deb" Version)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check-deb: $*" >&2; exit 1; }
step() { echo "check-deb: $*"; }

step "lintian"
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian reports errors or warnings"

step "file list"
dpkg-deb -x "$deb" "$work/root"
(cd "$work/root" && find . ! -type d | sed 's/^\.//' | sort) >"$work/files"
for expected in /usr/bin/tagrove /usr/bin/tagrove-desktop /usr/share/tagrove/TagroveFree.html \
    /usr/share/tagrove/screenshots/properties-exif.png /usr/share/applications/tagrove-properties.desktop \
    /usr/share/icons/hicolor/scalable/apps/tagrove.svg /usr/share/man/man1/tagrove.1.gz \
    /usr/share/man/man1/tagrove-desktop.1.gz /usr/share/bash-completion/completions/tagrove \
    /usr/share/bash-completion/completions/tagrove-desktop /usr/share/metainfo/org.tagrove.tagrove.metainfo.xml \
    /usr/share/doc/tagrove/copyright /usr/share/doc/tagrove/changelog.gz /usr/share/locale/de/LC_MESSAGES/tagrove.mo \
    /usr/share/kio/servicemenus/tagrove-export.desktop /usr/lib/x86_64-linux-gnu/thunarx-3/tagrove-thunar.so \
    /usr/lib/x86_64-linux-gnu/nemo/extensions-3.0/tagrove-nemo.so \
    /usr/lib/x86_64-linux-gnu/nautilus/extensions-4/tagrove-nautilus.so; do
    grep -qxF "$expected" "$work/files" || fail "the package lacks $expected"
done
! grep -v '^/usr/' "$work/files" || fail "files outside /usr"
! grep -E '^/usr/include/|\.a$|^/usr/local/' "$work/files" || fail "headers, static libraries or /usr/local files"
[ "$(find "$work/root/usr/bin" -type f | wc -l)" -eq 2 ] || fail "programs besides tagrove and tagrove-desktop in /usr/bin"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || fail "Depends lacks Qt: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -f "$deb" Recommends | grep -q qt6-translations-l10n || fail "Recommends lacks Qt's translations"
# Dolphin loads Frameworks 6 plugins from Debian 13 on, Frameworks 5 ones before.
. /etc/os-release
kf=6 qt=6
[ "${VERSION_ID:-99}" -ge 13 ] || kf=5 qt=5
grep -qxF "/usr/lib/x86_64-linux-gnu/qt$qt/plugins/kf$kf/propertiesdialog/tagrove_properties.so" "$work/files" \
    || fail "the package lacks the Dolphin page for KDE Frameworks $kf"
dpkg-deb -f "$deb" Depends | grep -q "libkf${kf}kiowidgets" || fail "Depends lacks Frameworks $kf's KIO"
desktop-file-validate "$work/root/usr/share/applications/tagrove-properties.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.tagrove.tagrove.metainfo.xml" >/dev/null
! grep -l MimeType "$work/root/usr/share/applications/"*.desktop || fail "the packaged entry claims file types"
for menu in "$work/root/usr/share/kio/servicemenus/"* \
    "$work/root/usr/share/applications/tagrove-properties.desktop"; do
    grep -qE "^Exec=[\"']?/usr/bin/tagrove-desktop[\"']? " "$menu" || fail "$menu does not start /usr/bin/tagrove-desktop"
done

default_programs() { xdg-mime query default image/jpeg; gio mime image/jpeg 2>&1; }
default_programs >"$work/defaults-before"

step "dpkg -i"
# Debian's container images leave out manual pages; this check wants ours.
$sudo dpkg --path-include='/usr/share/man/man1/tagrove*' -i "$deb" >/dev/null
default_programs | diff "$work/defaults-before" - || fail "installing changed the default program for JPEG"

step "programs from /usr/bin"
[ "$(/usr/bin/tagrove --version)" = "tagrove $version" ] || fail "tagrove --version: $(/usr/bin/tagrove --version)"
[ "$(/usr/bin/tagrove-desktop --version)" = "tagrove-desktop $version" ] || fail "tagrove-desktop --version"
/usr/bin/tagrove --help >/dev/null
(cd "$work" && /usr/bin/tagrove show "$repo/examples/sunset.jpg" | grep -q "Exif") || fail "tagrove show from another folder"
man -w tagrove >/dev/null && man -w tagrove-desktop >/dev/null || fail "man -w finds no page"
# The command fails (no such path): its message is what counts.
german=$(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=de_DE.UTF-8 /usr/bin/tagrove tags /Nowhere 2>&1 || true)
grep -q "kein Tag" <<<"$german" || fail "tagrove does not speak German under LANG=de_DE.UTF-8: $german"
grep -qx "X-KDE-Submenu\[de\]=.*exportieren" "$work/root/usr/share/kio/servicemenus/tagrove-export.desktop" \
    || fail "the packaged service menu has no German name"

step "the pages in the four file managers"
shots=$work/shots
for manager in thunar nemo nautilus; do
    module=$(grep -E "/tagrove-$manager\.so$" "$work/files")
    dbus-run-session -- /usr/bin/python3 tests/e2e/file_manager_e2e.py "$manager" "$module" "$(dirname "$module")" \
        /usr/bin/tagrove /usr/bin/tagrove-desktop tests/data/samples "$shots" >"$work/$manager.log" 2>&1 \
        || { tail -30 "$work/$manager.log" >&2; fail "$manager's page with the installed module"; }
done
dbus-run-session -- /usr/bin/python3 tests/e2e/dolphin_e2e.py "${BUILD_DIR:-build}/extensions/dolphin" \
    /usr/bin/tagrove /usr/bin/tagrove-desktop tests/data/samples/cameras/Canon_40D.jpg "$shots/dolphin.png" \
    --installed >"$work/dolphin.log" 2>&1 || { tail -30 "$work/dolphin.log" >&2; fail "Dolphin's page with the installed plugin"; }

step "bash completion"
completions=/usr/share/bash-completion/completions
bash -c "source $completions/tagrove; complete -p tagrove" | grep -q "_tagrove tagrove$" || fail "no completion for tagrove"
bash -c "source /usr/share/bash-completion/bash_completion; _completion_loader tagrove-desktop; complete -p tagrove-desktop" \
    | grep -q "_tagrove_desktop tagrove-desktop$" || fail "bash-completion does not load the completion of tagrove-desktop"
complete_line() { bash -c "source $completions/tagrove; COMP_WORDS=($1); COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1)); $2; printf '%s\n' \"\${COMPREPLY[@]}\""; }
[ "$(complete_line "tagrove sh" _tagrove)" = "show" ] || fail "tagrove sh<TAB>"
complete_line "tagrove set photo.jpg /Exif/Image/Arti" _tagrove | grep -qxF "/Exif/Image/Artist=" || fail "tag path completion"
(cd "$repo/examples" && complete_line "tagrove show sun" _tagrove | grep -qxF "sunset.jpg") || fail "image completion"

step "desktop program"
home=$work/home
mkdir -p "$home/.config/tagrove"
: >"$home/.config/tagrove/tagrove.conf"
as_user() { env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CONFIG_DIRS HOME="$home" QT_QPA_PLATFORM=offscreen "$@"; }
as_user /usr/bin/tagrove-desktop --help | grep -qxF "help page: /usr/share/tagrove/TagroveFree.html" \
    || fail "the help page is not found with an empty settings file"
as_user /usr/bin/tagrove-desktop properties --screenshot "$work/window.png" "$repo/examples/sunset.jpg" \
    && [ -s "$work/window.png" ] || fail "the Properties window"
as_user /usr/bin/tagrove-desktop register >/dev/null
entry=$home/.local/share/applications/tagrove-properties.desktop
grep -qx 'Exec="/usr/bin/tagrove-desktop" properties %f' "$entry" || fail "registration names another binary"
grep -qx "PathToInstallFolder=/usr/share/tagrove" "$home/.config/tagrove/tagrove.conf" || fail "registration's help folder"
[ ! -e "$home/.local/share/tagrove/TagroveFree.html" ] || fail "registration copied the installed help page"
(cd "$home" && find . | sort) >"$work/registered"

step "dpkg -r"
$sudo dpkg -r tagrove >/dev/null
while read -r file; do
    [ ! -e "$file" ] && [ ! -L "$file" ] || fail "$file is left after removal"
done <"$work/files"
for folder in /usr/share/tagrove /usr/share/doc/tagrove; do
    [ ! -e "$folder" ] || fail "$folder is left after removal"
done
default_programs | diff "$work/defaults-before" - || fail "removing changed the default program for JPEG"
(cd "$home" && find . | sort) | diff "$work/registered" - || fail "removal touched the user's registration"
step "all checks passed for $(basename "$deb")"
