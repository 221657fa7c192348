#pragma once
// Reads pixels straight from the X server. The toolkit's screen context
// keeps a snapshot of the root window after its first read, so later
// screenshots through it show stale pixels.

namespace guitest {

// rgb receives width x height x 3 bytes; false when the display or the
// rectangle cannot be read.
bool ReadScreenRgb(int x, int y, int width, int height, unsigned char* rgb);

} // namespace guitest
