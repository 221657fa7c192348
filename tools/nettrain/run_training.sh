#!/bin/sh
# Installs the photographs, builds nettrain, trains the built-in network
# and measures it on photographs that were not used in training.
#   tools/nettrain/run_training.sh [work folder]
# Writes libs/gfxlib/src/builtin_network.cpp and <work>/network.bin.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${1:-/tmp/nettrain}
mkdir -p "$work/photos"

if ! dpkg -s mate-backgrounds libjxl-testdata >/dev/null 2>&1; then
    apt-get install -y mate-backgrounds libjxl-testdata
fi

nature=/usr/share/backgrounds/mate/nature
jxl=/usr/share/libjxl-testdata
train="$nature/Aqua.jpg $nature/Blinds.jpg $nature/Dune.jpg $nature/FreshFlower.jpg $nature/Garden.jpg
       $nature/GreenMeadow.jpg $nature/LadyBird.jpg $nature/RainDrops.jpg $nature/Storm.jpg"
test="$nature/TwoWings.jpg $nature/Wood.jpg $nature/YellowFlower.jpg $jxl/jxl/flower/flower.png
      $jxl/external/wesaturate/500px/tmshre_riaphotographs_srgb8.png
      $jxl/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png
      $jxl/external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png"

# 8-bit sRGB PPM; the alpha channel, if any, is dropped.
convert_all() {
    for f in $1; do
        out="$work/photos/$(basename "${f%.*}").ppm"
        [ -f "$out" ] || /usr/bin/convert "$f" -alpha off -colorspace sRGB -type TrueColor -depth 8 "ppm:$out"
        printf '%s ' "$out"
    done
}
train_ppm=$(convert_all "$train")
test_ppm=$(convert_all "$test")

cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" --target nettrain

# Three threads: the machine is shared.
"$work/build/nettrain" train --seed 20261212 --steps "${NETTRAIN_STEPS:-120000}" --threads 3 \
    --blob "$work/network.bin" --source "$root/libs/gfxlib/src/builtin_network.cpp" $train_ppm
cmake --build "$work/build" --target nettrain
"$work/build/nettrain" evaluate $test_ppm
