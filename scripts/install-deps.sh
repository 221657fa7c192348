#!/bin/sh
# Installs every Debian package that building, testing and running Tarvex needs.
# Safe to run repeatedly: packages already present are skipped.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config libwxgtk3.2-dev libexiv2-dev
liblcms2-dev libjpeg-dev libpng-dev libtiff-dev libexpat1-dev zlib1g-dev
ocl-icd-opencl-dev opencl-headers pocl-opencl-icd xvfb xauth libgtest-dev
libgmock-dev libbenchmark-dev imagemagick locales
gdk-pixbuf-tests golang-1.19-src jmagick6-docs
mate-backgrounds exiv2 libtiff-tools x11-utils libcurl4-openssl-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "Installing:$missing"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
