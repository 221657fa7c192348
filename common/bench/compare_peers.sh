#!/bin/sh
# Times Tarvex's resize run end to end (JPEG file to JPEG file, quality 95)
# side by side with libvips (`vips resize`) and ImageMagick
# (`convert -filter Lanczos -resize`) in the same run, and scores quarter-size
# reductions against the photo's 4 x 4 area average (PSNR of the luma).
#
#   common/bench/compare_peers.sh [tarvex_resizejob] [repeats]
#
# The job program comes from a release build with benchmarks
# (cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARVEX_TESTS=OFF,
# target tarvex_resizejob). Needs libvips-tools and imagemagick (timing
# only), and the photos of mate-backgrounds and gdk-pixbuf-tests. Each job
# runs `repeats` times (default 3), the three programs taking turns; the
# table shows the fastest wall time (whole process) and the largest peak
# resident set of each.
set -eu

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
JOB=${1:-$ROOT/build/release/common/tarvex_resizejob}
REPEATS=${2:-3}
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

# "seconds kilobytes" of one command, its output thrown away.
measure() {
    /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >/dev/null 2>"$WORK/err" || {
        echo "failed: $*" >&2; cat "$WORK/err" >&2; return 1; }
    cat "$WORK/time"
}

# Keeps the fastest time and the largest memory of one tool over the repeats.
best() {  # name seconds kilobytes
    file="$WORK/best-$1"
    if [ -f "$file" ]; then
        read -r s k <"$file"
        awk -v s="$s" -v k="$k" -v t="$2" -v m="$3" \
            'BEGIN { printf "%s %s\n", (t < s ? t : s), (m > k ? m : k) }' >"$file"
    else
        echo "$2 $3" >"$file"
    fi
}

row() {  # label
    line="| $1 |"
    for tool in tarvex vips magick; do
        if [ -f "$WORK/best-$tool" ]; then
            read -r s k <"$WORK/best-$tool"
            line="$line $(awk -v s="$s" -v k="$k" 'BEGIN { printf "%.2f s, %.0f MiB", s, k / 1024 }') |"
        else
            line="$line refused |"
        fi
    done
    ratio=$(awk -v a="$(cut -d' ' -f1 "$WORK/best-tarvex")" -v b="$(cut -d' ' -f1 "$WORK/best-vips")" \
        'BEGIN { printf "%.2f", a / b }')
    echo "$line $ratio |"
    rm -f "$WORK"/best-*
}

# A job: tarvex width height source output-name, with peers' arguments.
timed_job() {  # label source width height vips-scale magick-geometry
    label=$1 source=$2 width=$3 height=$4 scale=$5 geometry=$6
    i=0
    while [ "$i" -lt "$REPEATS" ]; do
        best tarvex $(measure "$JOB" --quality 95 -- -i "$source" -f jpg -o tarvex.jpg -d "$WORK" \
            -w "$width" -h "$height" -m lanczos -ow)
        best vips $(measure vips resize "$source" "$WORK/vips.jpg[Q=95]" "$scale")
        if [ -n "$geometry" ]; then
            if result=$(measure "$CONVERT" "$source" -filter Lanczos -resize "$geometry" -quality 95 \
                "$WORK/magick.jpg" 2>/dev/null); then
                best magick $result
            fi
        fi
        i=$((i + 1))
    done
    row "$label"
}

# PSNR of the luma of a picture against a reference of the same size.
psnr() {
    "$CONVERT" "$1" -grayscale Rec601Luma -depth 16 "$WORK/a.png"
    "$COMPARE" -metric PSNR "$WORK/a.png" "$WORK/reference.png" null: 2>&1 || true
}

echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| job | Tarvex | libvips | ImageMagick | Tarvex / libvips |"
echo "|---|---|---|---|---|"
vips resize "$PHOTO" "$WORK/photo1280.jpg[Q=95]" 0.5
timed_job "1280x800 to 4x, Lanczos (default preset)" "$WORK/photo1280.jpg" 5120 3200 4 400%
timed_job "3120x4208 to 100 MP, Lanczos" "$PHONE" 8640 11648 2.76923 ""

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
