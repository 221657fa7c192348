#pragma once
// The program's own tool pictures, built in as a 32-bit little-endian length
// followed by the PNG bytes (the form LoadToolBarBitmap reads). The toolbar's
// are 64 x 64 with alpha; the palette's are 16 x 16 on magenta, which the
// palette masks out. Drawn by art/drawtoolart.py.
#include <cstddef>

enum class ToolArt : size_t {
    Open,
    Save,
    NewBatch,
    Preview,
    Preferences,
    Help,
    About,
    Navigation,
    Selection,
    Crop,
    FlipHorizontal,
    FlipVertical,
    RotateLeft,
    RotateRight,
    Count
};

const unsigned char* GetToolArt(ToolArt art);
