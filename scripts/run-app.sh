#!/bin/sh
# Installs what is missing, builds the Release configuration and starts the
# application on its built-in example image.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/release"

"$ROOT/scripts/install-deps.sh"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTARVEX_TESTS=OFF >/dev/null
cmake --build "$BUILD"

APP="$BUILD/pro/tarvex"
if [ ! -x "$APP" ]; then
    echo "Built the libraries; the application itself is not built yet."
    exit 0
fi
exec "$APP" "$@"
