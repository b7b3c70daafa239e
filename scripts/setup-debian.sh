#!/bin/sh
# Installs the Debian packages that building, running and testing Pellorin need.
set -e
PACKAGES="
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libxmp-dev libjpeg-dev libfreetype-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils xdotool openbox imagemagick librsvg2-bin
    appstream desktop-file-utils
    fonts-dejavu-core fonts-play fonts-jura
    clang libclang-rt-14-dev
"
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
missing=
for package in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing="$missing $package"
done
if [ -n "$missing" ]; then
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing
fi
