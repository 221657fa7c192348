#!/usr/bin/python3
"""Draws the Processing page's OpenCL badge (a speed gauge over the word
"OpenCL", 118 x 118) and writes it as a built-in blob: a little-endian
32-bit byte count followed by the PNG bytes, as a C++ source file."""
import io
import math
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

SIZE = 118
SCALE = 4  # drawn larger, then reduced, for smooth edges
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def draw():
    s = SIZE * SCALE
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy, r = s / 2, s * 0.44, s * 0.40
    # Face and rim.
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(38, 50, 64, 255), outline=(150, 165, 180, 255),
              width=3 * SCALE)
    # The scale from slow (left, blue) to fast (right, orange): 225 to -45 degrees.
    band = r * 0.80
    steps = 60
    for i in range(steps):
        t = i / (steps - 1)
        a0 = 135 + t * 270
        col = (int(60 + 195 * t), int(150 + 40 * (1 - abs(2 * t - 1)) - 20 * t), int(230 - 200 * t), 255)
        d.arc([cx - band, cy - band, cx + band, cy + band], a0, a0 + 270 / steps + 1, fill=col,
              width=int(7 * SCALE))
    # Ticks.
    for i in range(11):
        a = math.radians(135 + i * 27)
        r0, r1 = r * 0.55, r * (0.66 if i % 5 else 0.70)
        d.line([cx + r0 * math.cos(a), cy + r0 * math.sin(a), cx + r1 * math.cos(a), cy + r1 * math.sin(a)],
               fill=(225, 230, 235, 255), width=int(1.5 * SCALE))
    # The needle near the fast end, and its hub.
    a = math.radians(135 + 0.82 * 270)
    tip = (cx + r * 0.72 * math.cos(a), cy + r * 0.72 * math.sin(a))
    side = math.radians(90)
    w = 3.2 * SCALE
    base1 = (cx + w * math.cos(a + side), cy + w * math.sin(a + side))
    base2 = (cx + w * math.cos(a - side), cy + w * math.sin(a - side))
    d.polygon([tip, base1, base2], fill=(255, 96, 64, 255))
    hub = 6 * SCALE
    d.ellipse([cx - hub, cy - hub, cx + hub, cy + hub], fill=(230, 235, 240, 255))
    # The word, on a plate under the gauge.
    font = ImageFont.truetype(FONT, 20 * SCALE)
    text = "OpenCL"
    box = d.textbbox((0, 0), text, font=font)
    tw, th = box[2] - box[0], box[3] - box[1]
    ty = s - th - 6 * SCALE
    plate = [cx - tw / 2 - 6 * SCALE, ty - 3 * SCALE, cx + tw / 2 + 6 * SCALE, ty + th + 5 * SCALE]
    d.rounded_rectangle(plate, radius=6 * SCALE, fill=(38, 50, 64, 255), outline=(150, 165, 180, 255),
                        width=2 * SCALE)
    d.text((cx - tw / 2 - box[0], ty - box[1]), text, font=font, fill=(255, 255, 255, 255))
    return img.resize((SIZE, SIZE), Image.LANCZOS)


def main(out_path):
    png = io.BytesIO()
    draw().save(png, "PNG", optimize=True)
    blob = struct.pack("<I", len(png.getvalue())) + png.getvalue()
    lines = []
    for i in range(0, len(blob), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in blob[i:i + 16]) + ",")
    with open(out_path, "w") as f:
        f.write("// Made by scripts/make-gpu-badge.py: the OpenCL badge of the Processing page\n")
        f.write("// (a speed gauge over the word \"OpenCL\"), byte count then PNG bytes.\n")
        f.write('#include "panels/gpubadge.h"\n\n')
        f.write("const unsigned char kOpenCLBadgeBlob[] = {\n")
        f.write("\n".join(lines) + "\n};\n")


if __name__ == "__main__":
    main(sys.argv[1])
