#!/bin/sh
# Installs the photographs, builds nettrain, trains the built-in network
# and measures it on photographs that were not used in training.
#   tools/nettrain/run_training.sh [work folder]
# Writes libs/gfxlib/src/builtin_network.cpp and <work>/network.bin
# (with a checkpoint <work>/network.bin.<step> every 50,000 steps).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${1:-/tmp/nettrain}
list="$here/photos.list"
mkdir -p "$work/photos"

packages=$(grep -v '^#' "$list" | awk 'NF { print $2 }' | sort -u)
# shellcheck disable=SC2086
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get install -y $packages
fi

# 8-bit sRGB PPM; the alpha channel, if any, is dropped; photos above
# 8 megapixels are halved with a box filter.
convert_use() {
    grep -v '^#' "$list" | awk -v use="$1" '$1 == use { print $4 }' | while read -r f; do
        out="$work/photos/$(basename "${f%.*}").ppm"
        if [ ! -f "$out" ]; then
            set -- $(/usr/bin/identify -format '%w %h' "$f[0]")
            halve=""
            [ $(($1 * $2)) -gt 8000000 ] && halve="-filter Box -resize 50%"
            # shellcheck disable=SC2086
            /usr/bin/convert "$f" -alpha off -colorspace sRGB $halve -type TrueColor -depth 8 "ppm:$out"
        fi
        printf '%s ' "$out"
    done
}
train_ppm=$(convert_use train)
measure_ppm=$(convert_use measure)

cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" --target nettrain

# Three threads: the machine is shared. The same seed and thread count give
# the same network bit for bit.
# shellcheck disable=SC2086
nice -n 10 "$work/build/nettrain" train --seed 20261212 --steps "${NETTRAIN_STEPS:-700000}" --threads 3 \
    --checkpoint 50000 --blob "$work/network.bin" --source "$root/libs/gfxlib/src/builtin_network.cpp" $train_ppm
cmake --build "$work/build" --target nettrain
# shellcheck disable=SC2086
"$work/build/nettrain" evaluate $measure_ppm
