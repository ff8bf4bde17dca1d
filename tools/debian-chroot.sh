#!/usr/bin/env bash
# Runs COMMAND inside a Debian RELEASE system (a chroot), on a copy of this checkout (committed or
# not, ignored files left out) at /src/tagrove. The chroot is made from the Debian registry the
# first time and kept in TAGROVE_CHROOTS (default /var/cache/tagrove/chroots) for later runs, as is
# the copy's build folder, so a second run builds only what changed. Needs root.
# Usage: tools/debian-chroot.sh RELEASE COMMAND...   e.g. tools/debian-chroot.sh trixie tools/run-tests.sh
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: tools/debian-chroot.sh RELEASE COMMAND..." >&2; exit 2; }
release=$1; shift
[[ $release =~ ^[a-z]+$ ]] || { echo "debian-chroot: not a release name: $release" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "debian-chroot: needs root (chroot and mount)" >&2; exit 2; }
checkout=$(cd "$(dirname "$0")/.." && pwd)
chroots=${TAGROVE_CHROOTS:-/var/cache/tagrove/chroots}
root=$chroots/$release
mkdir -p "$chroots"

# One run at a time per chroot: two would share its mounts and its build folder.
exec 9>"$chroots/$release.lock"
flock 9

if [ ! -e "$root/.tagrove-complete" ]; then
    command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
    rm -rf "$root"
    echo "debian-chroot: creating $root"
    debootstrap --variant=buildd "$release" "$root" >"$chroots/$release.debootstrap.log" 2>&1 \
        || { tail -20 "$chroots/$release.debootstrap.log" >&2; exit 1; }
    touch "$root/.tagrove-complete"
fi

mounted=()
unmount_all() {
    local index
    for ((index = ${#mounted[@]} - 1; index >= 0; index--)); do umount -l "${mounted[index]}" || true; done
}
trap unmount_all EXIT
mount_at() {
    local target=$root/$1; shift
    mountpoint -q "$target" && umount -l "$target"
    mount "$@" "$target"
    mounted+=("$target")
}
mount_at proc -t proc proc
mount_at sys --bind /sys
mount_at dev/pts --bind /dev/pts
mount_at dev/shm -t tmpfs -o mode=1777 tmpfs
cp /etc/resolv.conf "$root/etc/resolv.conf"

# The copy keeps its build folders and its files' times, so the build inside is incremental.
src=$root/src/tagrove
mkdir -p "$src"
find "$src" -mindepth 1 -maxdepth 1 ! -name 'build*' -exec rm -rf {} +
(cd "$checkout" && git ls-files -z --cached --others --exclude-standard | xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh \
    | tar --null -T - -cf -) | tar -xf - -C "$src"

chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${FUZZ_SECONDS:+FUZZ_SECONDS=$FUZZ_SECONDS} ${TAGROVE_WERROR:+TAGROVE_WERROR=$TAGROVE_WERROR} \
    /bin/bash -c 'cd /src/tagrove && exec "$@"' bash "$@"
