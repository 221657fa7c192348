#!/bin/sh
# Installs what is missing, builds every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs them all (under Xvfb, for the window
# tests, on a session bus of their own).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/test"

"$ROOT/scripts/install-deps.sh" --tests

# A compiler cache, when installed, makes rebuilds of unchanged files free.
LAUNCHER=""
command -v ccache >/dev/null 2>&1 && LAUNCHER="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"

# Line tables are all the sanitizers' reports need; compressed, with the
# programs linked at fixed addresses, the build fits in a few gigabytes.
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug $LAUNCHER \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1 -gz" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1 -gz" \
      -DTARVEX_SANITIZE=ON -DTARVEX_TESTS=ON -DTARVEX_BENCHMARKS=OFF >/dev/null
cmake --build "$BUILD"

# Tests never touch the user's own settings or documents. Every test
# program makes a home folder of its own in the temporary folder; what a
# killed program leaves there goes at the next run.
TEST_HOME="$BUILD/test-home"
TEST_TMP="$BUILD/test-tmp"
rm -rf "$TEST_HOME" "$TEST_TMP"
mkdir -p "$TEST_HOME/.config" "$TEST_TMP"
export HOME="$TEST_HOME" XDG_CONFIG_HOME="$TEST_HOME/.config" TMPDIR="$TEST_TMP"
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 LANG=C.UTF-8
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1

JOBS=$(nproc 2>/dev/null || echo 2)
cd "$BUILD"
# A session bus of the suite's own: without one, the toolkit would start a
# bus tied to a test's private X display (where dbus-x11 is installed), and
# that bus ends the test when the test stops its display. Window-test
# programs start an Xvfb of their own; the shared one serves the tests that
# only show message boxes. Leak checking is set per test by CTest. Xvfb
# would reset whenever its last client left, and a test connecting during
# the reset could not start its toolkit: the shared server never resets.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --output-on-failure -j "$JOBS" "$@"
