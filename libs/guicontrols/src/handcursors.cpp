// The open and closed hand of the navigation tool, drawn for this program:
// 'X' black outline, '.' white fill, ' ' transparent (magenta mask).
#include <wx/image.h>

#include "guicontrols/previewwindow.h"

namespace {

const char* const kOpenHand[16] = {
    "       XX       ",
    "   XX X..XXX    ",
    "  X..XX..X..X   ",
    "  X..XX..X..X X ",
    "   X..X..X..XX.X",
    "   X..X..X..X..X",
    " XX.X.......X..X",
    "X..XX..........X",
    "X...X.........X ",
    " X............X ",
    "  X...........X ",
    "  X..........X  ",
    "   X.........X  ",
    "    X.......X   ",
    "     X......X   ",
    "     X......X   ",
};

const char* const kClosedHand[16] = {
    "                ",
    "                ",
    "                ",
    "    XX XX XX    ",
    "   X..X..X..XX  ",
    "   X.........X.X",
    "    X..........X",
    "   XX..........X",
    "  X.X.........X ",
    "  X...........X ",
    "   X..........X ",
    "   X.........X  ",
    "    X........X  ",
    "     X......X   ",
    "     X......X   ",
    "                ",
};

// Turns 16 rows of at least 16 characters into a 16x16 cursor: 'X' becomes black, '.' white, and
// any other character magenta, which the mask then makes transparent.
wxCursor CursorFromArt(const char* const art[16], int hotX, int hotY)
{
    wxImage image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const char c = art[y][x];
            if (c == 'X')
                image.SetRGB(x, y, 0, 0, 0);
            else if (c == '.')
                image.SetRGB(x, y, 255, 255, 255);
            else
                image.SetRGB(x, y, 255, 0, 255);
        }
    // The mask colour has to equal the colour written for transparent pixels above.
    image.SetMaskColour(255, 0, 255);
    // wxCursor reads these hotspot options when it is built from the image.
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotY);
    return wxCursor(image);
}

}  // namespace

wxCursor MakeOpenHandCursor()
{
    // Both hands use the centre pixel, (8, 8), as their hotspot.
    return CursorFromArt(kOpenHand, 8, 8);
}

wxCursor MakeClosedHandCursor()
{
    return CursorFromArt(kClosedHand, 8, 8);
}
