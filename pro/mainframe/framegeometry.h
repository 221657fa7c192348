#pragma once
// A window's place stored as fractions of the screen's work area, so that it
// comes back in the same place on a screen of another size:
// "x;y;w;h" with four decimals each, then ";Maximize" when maximised.
#include <wx/gdicmn.h>
#include <wx/string.h>

struct StoredGeometry {
    float x = 0.05f;
    float y = 0.05f;
    float width = 0.9f;
    float height = 0.9f;
    bool maximize = true;
};

// The text for a window's rectangle in a work area.
wxString FormatGeometry(const wxRect& window, const wxRect& workArea, bool maximized);

// The stored text read back. Fewer than four numbers, or a number that is no
// sensible fraction (not finite, beyond a few screens, a size that is not
// positive), give the default placement (5 % in, 90 % of the area,
// maximised). Any fifth field asks for maximising.
StoredGeometry ParseGeometry(const wxString& text);

// The rectangle those fractions give in a work area, to the nearest pixel.
wxRect PlaceGeometry(const StoredGeometry& geometry, const wxRect& workArea);

// The settings key of a window's geometry ("WindowSettings/Main" for the
// main frame, whose name is empty).
wxString GeometryKey(const wxString& windowName);
