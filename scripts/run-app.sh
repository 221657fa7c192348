#!/bin/sh
# Installs what is missing for building and running (no test packages),
# builds the Release configuration and starts the application (arguments
# are passed on: an image to open, "--noversion").
# The build lays the program out as it is installed: bin/tarvex beside
# share/tarvex with its resources.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/release"

"$ROOT/scripts/install-deps.sh"

LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release $LAUNCHER \
      -DTARVEX_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target tarvex

exec "$BUILD/bin/tarvex" "$@"
