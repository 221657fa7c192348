#!/usr/bin/python3
"""Draws the toolbar's and the tool palette's pictures and embeds them.

The toolbar pictures are 64 x 64 with alpha, drawn four times larger and
reduced, so their edges are smooth. The palette pictures are 16 x 16 pixel
art on magenta, the colour the palette masks out. Each picture is written
as a PNG beside this script (to look at) and into ../src/toolart.cpp as a
32-bit little-endian length followed by the PNG bytes.

Run it again after changing a drawing: /usr/bin/python3 drawtoolart.py
"""
import io
import os
import re
import struct

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4  # supersampling of the toolbar pictures
BIG = 64 * SS
MAGENTA = (255, 0, 255)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def s(*values):
    """Coordinates given on the 64-pixel grid, scaled to the drawing grid."""
    return [v * SS for v in values]


def canvas():
    image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))
    return image, ImageDraw.Draw(image)


def reduce(image):
    return image.resize((64, 64), Image.LANCZOS)


def photo(draw, x, y, w, h):
    """A small landscape photograph in a white frame."""
    draw.rounded_rectangle(s(x, y, x + w, y + h), radius=2 * SS, fill=(250, 250, 250),
                           outline=(90, 90, 90), width=int(1.5 * SS))
    ix, iy, iw, ih = x + 3, y + 3, w - 6, h - 6
    draw.rectangle(s(ix, iy, ix + iw, iy + ih), fill=(120, 180, 235))
    draw.ellipse(s(ix + iw * 0.62, iy + ih * 0.15, ix + iw * 0.62 + ih * 0.3, iy + ih * 0.45),
                 fill=(255, 210, 60))
    draw.polygon(s(ix, iy + ih, ix, iy + ih * 0.7, ix + iw * 0.3, iy + ih * 0.35, ix + iw * 0.6,
                   iy + ih * 0.75, ix + iw * 0.75, iy + ih * 0.6, ix + iw, iy + ih * 0.85, ix + iw, iy + ih),
                 fill=(70, 150, 70))


def draw_open():
    image, draw = canvas()
    outline = (130, 95, 30)
    draw.polygon(s(6, 14, 24, 14, 29, 19, 56, 19, 56, 52, 6, 52), fill=(205, 160, 70), outline=outline,
                 width=int(1.5 * SS))
    draw.rectangle(s(11, 23, 51, 46), fill=(252, 252, 250), outline=(150, 150, 150), width=SS)
    draw.polygon(s(2, 28, 50, 28, 60, 28, 54, 54, 8, 54), fill=(240, 195, 90), outline=outline,
                 width=int(1.5 * SS))
    return reduce(image)


def draw_save():
    image, draw = canvas()
    draw.rounded_rectangle(s(6, 36, 58, 58), radius=4 * SS, fill=(150, 155, 165), outline=(80, 85, 95),
                           width=int(1.5 * SS))
    draw.rectangle(s(14, 42, 50, 46), fill=(60, 65, 75))
    blue, dark = (60, 130, 220), (30, 80, 160)
    draw.polygon(s(26, 4, 38, 4, 38, 22, 48, 22, 32, 40, 16, 22, 26, 22), fill=blue, outline=dark,
                 width=int(1.5 * SS))
    return reduce(image)


def draw_new_batch():
    image, draw = canvas()
    photo(draw, 16, 4, 42, 32)
    photo(draw, 10, 12, 42, 32)
    photo(draw, 4, 20, 42, 32)
    draw.ellipse(s(36, 36, 62, 62), fill=(60, 170, 70), outline=(30, 110, 40), width=int(1.5 * SS))
    draw.rectangle(s(47, 41, 51, 57), fill=(255, 255, 255))
    draw.rectangle(s(41, 47, 57, 51), fill=(255, 255, 255))
    return reduce(image)


def draw_preview():
    image, draw = canvas()
    photo(draw, 3, 6, 50, 40)
    draw.line(s(44, 44, 58, 58), fill=(70, 60, 50), width=7 * SS)
    draw.ellipse(s(22, 22, 50, 50), fill=(200, 230, 255, 200), outline=(60, 60, 70), width=4 * SS)
    draw.arc(s(27, 27, 45, 45), 200, 260, fill=(255, 255, 255), width=2 * SS)
    return reduce(image)


def draw_preferences():
    image, draw = canvas()
    for row, knob in ((14, 40), (32, 20), (50, 46)):
        draw.rounded_rectangle(s(6, row - 3, 58, row + 3), radius=3 * SS, fill=(190, 195, 205),
                               outline=(100, 105, 115), width=SS)
        draw.rounded_rectangle(s(6, row - 3, knob, row + 3), radius=3 * SS, fill=(60, 130, 220))
        draw.ellipse(s(knob - 7, row - 7, knob + 7, row + 7), fill=(250, 250, 250), outline=(80, 85, 95),
                     width=int(1.5 * SS))
    return reduce(image)


def draw_round_sign(letter):
    image, draw = canvas()
    draw.ellipse(s(3, 3, 61, 61), fill=(50, 115, 210), outline=(25, 70, 150), width=2 * SS)
    font = ImageFont.truetype(FONT, 44 * SS)
    draw.text((BIG / 2, BIG / 2 + 2 * SS), letter, font=font, fill=(255, 255, 255), anchor="mm")
    return reduce(image)


# ----------------------------------------------------------------- palette
# 'X' dark, '.' white, 'b' blue, 'g' grey, ' ' magenta.
COLOURS = {"X": (30, 30, 30), ".": (255, 255, 255), "b": (60, 130, 220),
           "g": (120, 120, 120), " ": MAGENTA}


def from_art(rows):
    image = Image.new("RGB", (16, 16), MAGENTA)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            image.putpixel((x, y), COLOURS[c])
    return image


def open_hand():
    """The navigation tool's picture is its open-hand cursor, read from the
    cursor's source so that the two never differ."""
    with open(os.path.join(HERE, "..", "src", "handcursors.cpp")) as f:
        source = f.read()
    block = re.search(r"kOpenHand\[16\] = \{(.*?)\};", source, re.S).group(1)
    return re.findall(r'"(.{16})"', block)


SELECTION = [
    "                ",
    "                ",
    " XX..XX..XX..XX ",
    " X            . ",
    " .            . ",
    " .            X ",
    " X            X ",
    " X            . ",
    " .            . ",
    " .            X ",
    " X            X ",
    " X            . ",
    " .            . ",
    " XX..XX..XX..XX ",
    "                ",
    "                ",
]

CROP = [
    "                ",
    "   XX           ",
    "   XX           ",
    "XXXXXXXXXXXXX   ",
    "XXXXXXXXXXXXX   ",
    "   XX      XX   ",
    "   XX      XX   ",
    "   XX      XX   ",
    "   XX      XX   ",
    "   XX      XX   ",
    "   XX      XX   ",
    "   XXXXXXXXXXXXX",
    "   XXXXXXXXXXXXX",
    "           XX   ",
    "           XX   ",
    "                ",
]

FLIP_HORIZONTAL = [
    "       g        ",
    "                ",
    "     X g X      ",
    "    XX   XX     ",
    "   XbX g X.X    ",
    "  XbbX   X..X   ",
    " XbbbX g X...X  ",
    "XbbbbX   X....X ",
    " XbbbX g X...X  ",
    "  XbbX   X..X   ",
    "   XbX g X.X    ",
    "    XX   XX     ",
    "     X g X      ",
    "                ",
    "       g        ",
    "                ",
]


def transpose(rows):
    return ["".join(rows[y][x] for y in range(16)) for x in range(16)]


ROTATE_LEFT = [
    "                ",
    "     bbbbbb     ",
    "    bbbbbbbb    ",
    "   bbb    bbb   ",
    "  bbb      bbb  ",
    "  bb        bb  ",
    "  bb        bb  ",
    "bbbbbb      bb  ",
    " bbbb       bb  ",
    "  bb        bb  ",
    "            bb  ",
    "     b     bbb  ",
    "     bbbbbbbb   ",
    "      bbbbbb    ",
    "                ",
    "                ",
]


def mirror(rows):
    return [row[::-1] for row in rows]


# ------------------------------------------------------------------ output

TOOLBAR = [
    ("Open", draw_open),
    ("Save", draw_save),
    ("NewBatch", draw_new_batch),
    ("Preview", draw_preview),
    ("Preferences", draw_preferences),
    ("Help", lambda: draw_round_sign("?")),
    ("About", lambda: draw_round_sign("i")),
]

PALETTE = [
    ("Navigation", lambda: from_art(open_hand())),
    ("Selection", lambda: from_art(SELECTION)),
    ("Crop", lambda: from_art(CROP)),
    ("FlipHorizontal", lambda: from_art(FLIP_HORIZONTAL)),
    ("FlipVertical", lambda: from_art(transpose(FLIP_HORIZONTAL))),
    ("RotateLeft", lambda: from_art(ROTATE_LEFT)),
    ("RotateRight", lambda: from_art(mirror(ROTATE_LEFT))),
]


def png_bytes(image, name):
    path = os.path.join(HERE, "png", name + ".png")
    image.save(path, optimize=True)
    with open(path, "rb") as f:
        return f.read()


def c_array(name, data):
    blob = struct.pack("<I", len(data)) + data
    lines = []
    for i in range(0, len(blob), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in blob[i:i + 16]) + ",")
    return "const unsigned char k%s[] = {\n%s\n};\n" % (name, "\n".join(lines))


def main():
    os.makedirs(os.path.join(HERE, "png"), exist_ok=True)
    arrays, names = [], []
    for name, draw in TOOLBAR + PALETTE:
        arrays.append(c_array(name, png_bytes(draw(), name)))
        names.append(name)
    table = ",\n".join("    k%s" % n for n in names)
    source = (
        "// Generated by libs/guicontrols/art/drawtoolart.py; edit the drawing there.\n"
        "#include \"guicontrols/toolart.h\"\n\n"
        "namespace {\n\n%s\n} // namespace\n\n"
        "const unsigned char* GetToolArt(ToolArt art)\n{\n"
        "    static const unsigned char* const table[] = {\n%s,\n    };\n"
        "    static_assert(sizeof(table) / sizeof(table[0]) == size_t(ToolArt::Count));\n"
        "    return table[size_t(art)];\n}\n" % ("\n".join(arrays), table))
    with open(os.path.join(HERE, "..", "src", "toolart.cpp"), "w") as f:
        f.write(source)


if __name__ == "__main__":
    main()
