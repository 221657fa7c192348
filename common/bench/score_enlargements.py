#!/usr/bin/python3
"""Scores enlargements of the resize job program against the photographs they
came from: each photo (its centre, cut to a multiple of the factor) is reduced
by an exact s x s area average to 8 bits, enlarged s times by the job program
from PNG to PNG, and compared with the photo in luminance (PSNR, peak 255, an
8-pixel border left out).

    common/bench/score_enlargements.py [--jpeg] JOB SCALE METHOD[:SETTINGS]... [--photos P...]

JOB is tarvex_resizejob of a release build. Each METHOD is a job method key,
optionally with its settings after a colon ("lattixxl:-de 0",
"lanczos:-nousm"). Without --photos the photos kept apart from the network's
training (tools/nettrain/README.md) are used, those that are installed.
With --jpeg the reduced photo and the enlargement are JPEG files of quality
95 instead, as users' photos mostly are. Needs python3-numpy and python3-pil.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

HELD_OUT = [
    "/usr/share/backgrounds/mate/nature/TwoWings.jpg",
    "/usr/share/backgrounds/mate/nature/Wood.jpg",
    "/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
    "/usr/share/libjxl-testdata/jxl/flower/flower.png",
    "/usr/share/libjxl-testdata/external/wesaturate/500px/tmshre_riaphotographs_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/500px/u76c0g_bliznaca_srgb8.png",
    "/usr/share/libjxl-testdata/external/wesaturate/500px/cvo9xd_keong_macan_srgb8.png",
    "/usr/share/backgrounds/Dragonfly_by_Bolly.jpg",
    "/usr/share/backgrounds/picosdeeuropa_by_Aitzol_Berasategi.jpg",
    "/usr/share/backgrounds/Wine_by_Jakkub_Mede.jpg",
    "/usr/share/backgrounds/free_by_Peter_Nerlich.jpg",
    "/usr/share/backgrounds/Infinite-Sea_by_Aury88.jpg",
]
CROP = 1200  # the centre square scored, so that a table takes minutes, not hours
BORDER = 8


def luma(rgb):
    rgb = rgb.astype(np.float64)
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def load(path, scale):
    image = np.asarray(Image.open(path).convert("RGB"))
    h, w = image.shape[:2]
    side_h = min(h, CROP) // scale * scale
    side_w = min(w, CROP) // scale * scale
    y0, x0 = (h - side_h) // 2, (w - side_w) // 2
    return image[y0:y0 + side_h, x0:x0 + side_w]


def reduce(image, scale):
    h, w = image.shape[0] // scale, image.shape[1] // scale
    blocks = image.astype(np.float64).reshape(h, scale, w, scale, 3)
    return np.clip(np.floor(blocks.mean(axis=(1, 3)) + 0.5), 0, 255).astype(np.uint8)


def psnr(a, b):
    ya, yb = luma(a), luma(b)
    ya = ya[BORDER:-BORDER, BORDER:-BORDER]
    yb = yb[BORDER:-BORDER, BORDER:-BORDER]
    mse = np.mean((ya - yb) ** 2)
    return 10 * np.log10(255.0 ** 2 / mse)


def enlarge(job, work, small, scale, method):
    key, _, settings = method.partition(":")
    h, w = small.shape[:2]
    command = [job, "--", "-i", small_path(work), "-f", EXT, "-o", "out." + EXT, "-d", work,
               "-w", str(w * scale), "-h", str(h * scale), "-m", key, "-ow"]
    if settings:
        command += ["-s", settings]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return np.asarray(Image.open(os.path.join(work, "out." + EXT)).convert("RGB"))


EXT = "png"


def small_path(work):
    return os.path.join(work, "small." + EXT)


def main(argv):
    global EXT
    if len(argv) > 1 and argv[1] == "--jpeg":
        EXT = "jpg"
        argv = argv[:1] + argv[2:]
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    job, scale = argv[1], int(argv[2])
    rest = argv[3:]
    photos = HELD_OUT
    if "--photos" in rest:
        i = rest.index("--photos")
        photos, rest = rest[i + 1:], rest[:i]
    photos = [p for p in photos if os.path.exists(p)]
    methods = rest
    print("| photo | " + " | ".join(methods) + " |")
    print("|---|" + "---|" * len(methods))
    totals = np.zeros(len(methods))
    with tempfile.TemporaryDirectory(prefix="tarvex-score-") as work:
        for photo in photos:
            original = load(photo, scale)
            Image.fromarray(reduce(original, scale)).save(small_path(work), quality=95)
            small = np.asarray(Image.open(small_path(work)))
            scores = [psnr(enlarge(job, work, small, scale, m), original) for m in methods]
            totals += scores
            name = os.path.splitext(os.path.basename(photo))[0]
            print("| %s | %s |" % (name, " | ".join("%.3f" % s for s in scores)))
    if photos:
        print("| mean | %s |" % " | ".join("%.3f" % (t / len(photos)) for t in totals))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
