#!/bin/sh
# Installs the Debian packages Tarvex needs, for what the caller is about to do:
#   install-deps.sh          building and running the program
#   install-deps.sh --tests  that, and building and running every test too
# Safe to run repeatedly: packages already present are skipped.
set -eu

# Building and running the program (the compiler cache makes rebuilds of
# unchanged files free).
RUN_PACKAGES="build-essential cmake ninja-build pkg-config ccache libwxgtk3.2-dev
libexiv2-dev liblcms2-dev libjpeg-dev libpng-dev libtiff-dev libexpat1-dev zlib1g-dev
libcurl4-openssl-dev ocl-icd-opencl-dev opencl-headers pocl-opencl-icd
adwaita-icon-theme"

# Testing: test frameworks, sanitizer runtimes, a private X server and session
# bus with the X tools the window tests read the screen with, the converters
# and metadata tools the tests compare against, the photographs and sample
# files they read, and the German locale the number-format tests switch to.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev libasan8 libubsan1
xvfb xauth x11-utils dbus-daemon imagemagick exiv2 libtiff-tools python3-pil
gdk-pixbuf-tests golang-1.19-src jmagick6-docs mate-backgrounds locales"
TEST_LOCALES="de_DE.UTF-8"

case "${1:-}" in
    "") PACKAGES=$RUN_PACKAGES; LOCALES="" ;;
    --tests) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES"; LOCALES=$TEST_LOCALES ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    $SUDO apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# A locale counts as there when the C library lists it ("de_DE.utf8").
for l in $LOCALES; do
    listed=$(echo "$l" | sed 's/\.UTF-8$/.utf8/')
    locale -a 2>/dev/null | grep -qx "$listed" && continue
    echo "Generating the $l locale"
    # Kept in /etc/locale.gen, so that a later locale-gen keeps it too.
    if ! grep -qx "$l UTF-8" /etc/locale.gen 2>/dev/null; then
        echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >/dev/null
done
