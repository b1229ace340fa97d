#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs a Lampa .deb on a fresh, minimal Debian 12 (debootstrap into a chroot), starts it from its
# menu entry under Xvfb, and leaves the window list and a screenshot in the work directory.
# Needs root, debootstrap and network access to the Debian mirror.
#
#   tools/clean-install-check.sh build/lampa_0.1_amd64.deb [workdir]
#   LAMPA_SCALE=2 tools/clean-install-check.sh ...   # a 2560x2048 screen at QT_SCALE_FACTOR=2
set -eu

deb=$(readlink -f "$1")
work=${2:-/tmp/lampa-clean}
root=$work/root
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}

[ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 2; }
command -v debootstrap >/dev/null || { echo "install debootstrap first" >&2; exit 2; }

if [ ! -x "$root/bin/sh" ]; then
    mkdir -p "$work"
    debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log"
fi

cleanup() {
    for m in dev/pts dev proc; do
        mountpoint -q "$root/$m" && umount "$root/$m"
    done
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"

# The package alone first, so that nothing the tools bring in can stand in for a missing dependency.
chroot "$root" sh -c "apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --reinstall --no-install-recommends /tmp/$(basename "$deb")" >"$work/install.log"
chroot "$root" sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    xvfb xauth x11-apps x11-utils libglib2.0-bin' >"$work/tools.log"

scale=${LAMPA_SCALE:-1}
cat >"$root/tmp/run.sh" <<INNER
#!/bin/sh
scale=$scale
INNER
cat >>"$root/tmp/run.sh" <<'INNER'
export HOME=/tmp/home XDG_CONFIG_HOME=/tmp/home/.config DISPLAY=:77
[ "$scale" = 1 ] || export QT_SCALE_FACTOR=$scale
mkdir -p "$HOME"
Xvfb :77 -screen 0 $((1280 * scale))x$((1024 * scale))x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xpid=$!
sleep 2
gio launch /usr/share/applications/org.lampa.Lampa.desktop >/tmp/launch.log 2>&1 &
sleep 8
xwininfo -root -tree | grep -E '"Genie"|"lampa"|Att an' >/tmp/windows.txt || true
xwd -root -silent >/tmp/screen.xwd
pid=$(for w in $(xwininfo -root -tree | awk '/"Genie"/ {print $1}'); do xprop -id "$w" _NET_WM_PID; done |
      sed -n 's/.*= //p' | head -1)
echo "lampa pid ${pid:-none} runs $(readlink /proc/${pid:-0}/exe 2>/dev/null)" >>/tmp/windows.txt
[ -n "$pid" ] && kill "$pid"
sleep 1
kill "$xpid"
INNER
chmod +x "$root/tmp/run.sh"
timeout 60 chroot "$root" /tmp/run.sh
cp "$root/tmp/windows.txt" "$root/tmp/screen.xwd" "$root/tmp/launch.log" "$work/"
cat "$work/windows.txt"
grep -q '"Genie"' "$work/windows.txt" && grep -q 'runs /usr/bin/lampa' "$work/windows.txt"
echo "screen: $work/screen.xwd (convert it with: convert $work/screen.xwd screen.png)"
