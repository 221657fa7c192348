#!/bin/sh
# Installs the photographs, builds nettrain, trains the built-in network,
# chooses the checkpoint by the held-out packages and measures it.
#   tools/nettrain/run_training.sh [work folder]
# Writes <work>/network.bin and a checkpoint <work>/network.bin.<step> every
# 25,000 steps, scores each on the held-out photos (network only, gain over
# Lanczos-3 at 2x, mean over the held-out packages) and copies the best to
# <work>/chosen.bin; it becomes libs/gfxlib/src/builtin_network.cpp when it
# does at least as well there as the built-in weights.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=${1:-/tmp/nettrain}
list="$here/photos.list"
steps=${NETTRAIN_STEPS:-700000}
every=${NETTRAIN_CHECKPOINT:-25000}
mkdir -p "$work/photos"

packages=$(grep -v '^#' "$list" | awk 'NF { print $2 }' | sort -u)
# shellcheck disable=SC2086
if ! dpkg -s $packages >/dev/null 2>&1; then
    apt-get install -y $packages
fi

# 8-bit sRGB PPM; the alpha channel, if any, is dropped; photos above
# 8 megapixels are halved with a box filter.
convert_photo() {
    out="$work/photos/$(basename "${1%.*}").ppm"
    if [ ! -f "$out" ]; then
        set -- "$1" $(/usr/bin/identify -format '%w %h' "$1[0]")
        halve=""
        [ $(($2 * $3)) -gt 8000000 ] && halve="-filter Box -resize 50%"
        # shellcheck disable=SC2086
        /usr/bin/convert "$1" -alpha off -colorspace sRGB $halve -type TrueColor -depth 8 "ppm:$out.part"
        mv "$out.part" "$out"
    fi
    printf '%s ' "$out"
}
# The train photos in the order of the list (the order is part of the seed).
train_ppm=$(grep -v '^#' "$list" | awk '$1 == "train" { print $4 }' | while read -r f; do convert_photo "$f"; done)
# The held-out photos as evaluate's arguments, grouped by package.
holdout_args=$(grep -v '^#' "$list" | awk '$1 == "holdout" { print $2, $4 }' | while read -r p f; do
    if [ "$p" != "${last:-}" ]; then printf -- '--package %s ' "$p"; last=$p; fi
    convert_photo "$f"
done)

cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" --target nettrain
tool="$work/build/nettrain"

# Three threads: the machine is shared. The same seed, thread count and photo
# order give the same network bit for bit.
rm -f "$work"/network.bin*
# shellcheck disable=SC2086
nice -n 10 "$tool" train --seed 20261212 --steps "$steps" --threads 3 --checkpoint "$every" \
    --blob "$work/network.bin" $train_ppm

# The checkpoint that gains most over Lanczos-3 on the held-out packages;
# the earlier one wins a tie.
best="" best_gain=""
for step in $(ls "$work" | sed -n 's/^network\.bin\.\([0-9]*\)$/\1/p' | sort -n) final; do
    blob="$work/network.bin.$step"
    [ "$step" = final ] && blob="$work/network.bin"
    # shellcheck disable=SC2086
    gain=$(nice -n 10 "$tool" evaluate --network-only --blob "$blob" $holdout_args | awk '$1 == "mean" { print $4 }')
    echo "checkpoint $step: held-out gain $gain dB"
    if [ -z "$best" ] || awk -v g="$gain" -v b="$best_gain" 'BEGIN { exit !(g > b) }'; then
        best=$blob best_gain=$gain
    fi
done
echo "chosen: $best ($best_gain dB)"
cp "$best" "$work/chosen.bin"
sha256sum "$work/chosen.bin"
# The chosen weights replace the built-in ones only when they do at least as
# well on the held-out packages.
# shellcheck disable=SC2086
builtin_gain=$(nice -n 10 "$tool" evaluate --network-only $holdout_args | awk '$1 == "mean" { print $4 }')
echo "built-in weights: held-out gain $builtin_gain dB"
if awk -v g="$best_gain" -v b="$builtin_gain" 'BEGIN { exit !(g < b) }'; then
    echo "the built-in weights do better on the held-out packages: kept"
    exit 0
fi
"$tool" source "$work/chosen.bin" "$root/libs/gfxlib/src/builtin_network.cpp"

# The table with the filters, which use the now built-in weights.
cmake --build "$work/build" --target nettrain
# shellcheck disable=SC2086
nice -n 10 "$tool" evaluate $holdout_args
