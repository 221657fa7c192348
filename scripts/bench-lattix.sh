#!/bin/sh
# The Lattix methods beside ImageMagick in one run: a 1280 x 800 photo
# (mate-backgrounds, scaled down and saved at quality 95) enlarged 4x from a
# JPEG file to a JPEG file. ImageMagick's Lanczos is timed the same way, as
# the median of three runs. Needs a release build with benchmarks:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF
#   cmake --build build/release --target common_bench
# Usage: scripts/bench-lattix.sh [path to common_bench]
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BENCH=${1:-"$ROOT/build/release/common/common_bench"}
SOURCE=/usr/share/backgrounds/mate/nature/GreenMeadow.jpg
[ -x "$BENCH" ] || { echo "no benchmark program at $BENCH" >&2; exit 1; }
[ -f "$SOURCE" ] || { echo "$SOURCE is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
/usr/bin/convert "$SOURCE" -resize '1280x800!' -quality 95 "$WORK/photo.jpg"

# "wall cpu" seconds of one command, its children's processor time included.
timed() {
    /usr/bin/python3 -c '
import resource, subprocess, sys, time
t = time.monotonic()
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f %.3f" % (time.monotonic() - t, u.ru_utime + u.ru_stime))' "$@"
}

runs=""
for i in 1 2 3; do
    runs="$runs$(timed /usr/bin/convert "$WORK/photo.jpg" -filter Lanczos -resize 400% -quality 95 "$WORK/im.jpg")
"
done
median=$(printf '%s' "$runs" | sort -n | sed -n 2p)
wall=${median% *}
echo "ImageMagick Lanczos 400%, 1280 x 800 JPEG to JPEG: ${wall} s wall, ${median#* } s CPU (median of three)"

TARVEX_BENCH_PHOTO_1280="$WORK/photo.jpg" "$BENCH" --benchmark_filter='Photo1280x800_4x' \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
echo "Goal: Lattix Max at most 5 x ImageMagick's wall time: $(awk -v m="$wall" 'BEGIN { printf "%.3f", 5 * m }') s"
