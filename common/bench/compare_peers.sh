#!/bin/sh
# Times Tarvex's resize run end to end (JPEG file to JPEG file, quality 95)
# beside libvips (`vips resize`) and ImageMagick (`convert -filter Lanczos
# -resize`), and scores quarter-size reductions against the photo's 4 x 4
# area average (PSNR of the luma).
#
#   common/bench/compare_peers.sh [tarvex_resizejob] [repeats]
#
# The job program comes from a release build with benchmarks
# (cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
# -DTARVEX_TESTS=OFF, target tarvex_resizejob). Needs libvips-tools and
# imagemagick (timing only), and the photos of mate-backgrounds and
# gdk-pixbuf-tests. Each job runs `repeats` times (default 5), the programs
# taking turns within a repeat so that a busy machine slows them alike; the
# table shows the median wall time (whole process), the largest peak
# resident set, and the medians' ratios.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
JOB=${1:-$ROOT/build/release/common/tarvex_resizejob}
REPEATS=${2:-5}
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare
PHOTO=/usr/share/backgrounds/mate/nature/Garden.jpg
PHONE=/usr/libexec/installed-tests/gdk-pixbuf/issue70.jpg
REDUCED="/usr/share/backgrounds/mate/nature/LadyBird.jpg /usr/share/backgrounds/mate/nature/TwoWings.jpg"

for tool in "$JOB" "$CONVERT" "$COMPARE" "$(command -v vips || echo vips)"; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done
for photo in $PHOTO $PHONE $REDUCED; do
    [ -f "$photo" ] || { echo "missing photo: $photo (scripts/install-deps.sh)" >&2; exit 1; }
done

WORK=$(mktemp -d /tmp/tarvex-peers-XXXXXX)
trap 'rm -rf "$WORK"' EXIT INT TERM

# Appends "seconds kilobytes" of one command (its output thrown away) to the
# tool's list. A peer that refuses a job leaves its list as it was; Tarvex
# failing stops the script. The wall time is read to a tenth of a
# millisecond:
# time(1) gives hundredths, too coarse for jobs of a fifth of a second.
measure() {  # tool command...
    tool=$1
    shift
    start=$(date +%s%N)
    if /usr/bin/time -f "%M" -o "$WORK/time" "$@" >/dev/null 2>"$WORK/err"; then
        end=$(date +%s%N)
        awk -v ns=$((end - start)) -v kb="$(cat "$WORK/time")" \
            'BEGIN { printf "%.4f %s\n", ns / 1e9, kb }' >>"$WORK/runs-$tool"
    elif [ "$tool" = tarvex ]; then
        echo "failed: $*" >&2
        cat "$WORK/err" >&2
        exit 1
    fi
}

# "median-seconds peak-MiB" of a tool's runs, or nothing.
summary() {  # tool
    [ -s "$WORK/runs-$1" ] || return 0
    sort -n "$WORK/runs-$1" | awk '{ t[NR] = $1; if ($2 > k) k = $2 }
        END { m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2; printf "%.3f %.0f\n", m, k / 1024 }'
}

ratio() {  # a b
    if [ -n "$1" ] && [ -n "$2" ]; then
        awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
    else
        echo "-"
    fi
}

row() {  # label
    line="| $1 |"
    for tool in tarvex vips magick; do
        s=$(summary $tool)
        if [ -n "$s" ]; then
            line="$line ${s% *} s, ${s#* } MiB |"
        else
            line="$line - |"
        fi
    done
    t=$(summary tarvex | cut -d' ' -f1)
    v=$(summary vips | cut -d' ' -f1)
    m=$(summary magick | cut -d' ' -f1)
    echo "$line $(ratio "$t" "$v") | $(ratio "$t" "$m") |"
    rm -f "$WORK"/runs-*
}

# One job: Tarvex's method with its width and height, libvips's scale (empty:
# not timed) and ImageMagick's geometry (empty: not timed).
timed_job() {  # label source width height method vips-scale magick-geometry
    label=$1 source=$2 width=$3 height=$4 method=$5 scale=$6 geometry=$7
    i=0
    while [ "$i" -lt "$REPEATS" ]; do
        measure tarvex "$JOB" --quality 95 -- -i "$source" -f jpg -o tarvex.jpg -d "$WORK" \
            -w "$width" -h "$height" -m "$method" -ow
        [ -z "$scale" ] || measure vips vips resize "$source" "$WORK/vips.jpg[Q=95]" "$scale"
        [ -z "$geometry" ] || measure magick "$CONVERT" "$source" -filter Lanczos -resize "$geometry" \
            -quality 95 "$WORK/magick.jpg"
        i=$((i + 1))
    done
    row "$label"
}

# PSNR of the luma of a picture against a reference of the same size.
psnr() {
    "$CONVERT" "$1" -grayscale Rec601Luma -depth 16 "$WORK/a.png"
    "$COMPARE" -metric PSNR "$WORK/a.png" "$WORK/reference.png" null: 2>&1 || true
}

echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); medians of $REPEATS paired runs"
echo
echo "| job | Tarvex | libvips | ImageMagick Lanczos | Tarvex / libvips | Tarvex / ImageMagick |"
echo "|---|---|---|---|---|---|"
vips resize "$PHOTO" "$WORK/photo1280.jpg[Q=95]" 0.5
timed_job "1280x800 to 400 %, Lanczos" "$WORK/photo1280.jpg" 5120 3200 lanczos 4 400%
timed_job "1280x800 to 400 %, Lattix XL" "$WORK/photo1280.jpg" 5120 3200 lattixxl 4 ""
timed_job "1280x800 to 400 %, Lattix Max" "$WORK/photo1280.jpg" 5120 3200 lattixmax "" 400%
timed_job "2560x1600 to 25 %, Lanczos" "$PHOTO" 640 400 lanczos 0.25 ""
timed_job "3120x4208 to 100 MP, Lanczos" "$PHONE" 8640 11648 lanczos 2.76923 ""
timed_job "3120x4208 to 100 MP, Lattix XL" "$PHONE" 8640 11648 lattixxl 2.76923 ""

echo
echo "Quarter-size reductions, PSNR-Y (dB) against the 4 x 4 area average:"
echo
echo "| photo | Tarvex (Lanczos, no unsharp masking) | libvips | ImageMagick |"
echo "|---|---|---|---|"
for photo in $REDUCED; do
    width=$(vipsheader -f width "$photo")
    height=$(vipsheader -f height "$photo")
    vips shrink "$photo" "$WORK/average.png" 4 4
    "$CONVERT" "$WORK/average.png" -grayscale Rec601Luma -depth 16 "$WORK/reference.png"
    "$JOB" --quality 95 -- -i "$photo" -f jpg -o quarter.jpg -d "$WORK" -w $((width / 4)) -h $((height / 4)) \
        -m lanczos -s "-nousm" -ow >/dev/null
    vips resize "$photo" "$WORK/vquarter.jpg[Q=95]" 0.25
    "$CONVERT" "$photo" -filter Lanczos -resize 25% -quality 95 "$WORK/mquarter.jpg"
    echo "| $(basename "$photo") | $(psnr "$WORK/quarter.jpg") | $(psnr "$WORK/vquarter.jpg") |" \
         "$(psnr "$WORK/mquarter.jpg") |"
done
