#!/usr/bin/env bash
# The Debian package: built by cpack, installed with apt, the installed game started from
# /usr/games without a display by an ordinary user until its start menu, then ended as a
# desktop ends it on logout, and the package removed again without leaving its files.
#
# Usage: check_deb.sh BUILD_DIR
# Exit status 77 (skip) where this is not a Debian system run as root (installing needs it).
set -eu
build=$1
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "needs root, apt-get and dpkg-shlibdeps" >&2
    exit 77
fi
if dpkg-query -W -f='${Status}' pellorin 2>/dev/null | grep -q "install ok installed"; then
    echo "a pellorin package is already installed here; not touching it" >&2
    exit 77
fi

work=$(mktemp -d)
chmod 755 "$work"
cleanup() {
    dpkg-query -W pellorin >/dev/null 2>&1 && apt-get remove -y pellorin >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/package/pellorin_*.deb)
echo "built $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libsdl2 libjpeg libxmp libc6; do
    echo "$depends" | grep -q "$library" || { echo "no dependency on $library" >&2; exit 1; }
done

DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log" >&2; exit 1; }
for path in /usr/games/pellorin /usr/share/pellorin/game.dat /usr/share/applications/pellorin.desktop \
            /usr/share/icons/hicolor/256x256/apps/pellorin.png /usr/share/man/man6/pellorin.6.gz \
            /usr/games/pellorin-levels /usr/share/man/man6/pellorin-levels.6.gz; do
    [ -e "$path" ] || { echo "not installed: $path" >&2; exit 1; }
done

data="$work/home"
mkdir -p "$data"
chown 65534:65534 "$data"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$data" XDG_DATA_HOME="$data" \
    setpriv --reuid=65534 --regid=65534 --clear-groups -- /usr/games/pellorin \
    >"$work/game.out" 2>&1 &
game=$!
# The last screen loaded before the start menu shows is the options window.
for _ in $(seq 200); do
    grep -q "Options loading" "$data/pellorin/Log.txt" 2>/dev/null && break
    sleep 0.1
done
sleep 2
kill -TERM "$game"
status=0
wait "$game" || status=$?
if [ $status -ne 0 ] || ! grep -q "DxClose launched" "$data/pellorin/Log.txt" 2>/dev/null; then
    echo "the installed game did not start and end cleanly (status $status)" >&2
    cat "$work/game.out" >&2
    cat "$data/pellorin/Log.txt" >&2 2>/dev/null
    exit 1
fi

apt-get remove -y pellorin >"$work/remove.log" 2>&1 || { cat "$work/remove.log" >&2; exit 1; }
for path in /usr/games/pellorin /usr/share/pellorin /usr/lib/pellorin; do
    [ ! -e "$path" ] || { echo "left after removal: $path" >&2; exit 1; }
done
echo "package built, installed, started from /usr/games, ended cleanly and removed"
