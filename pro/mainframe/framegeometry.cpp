#include "mainframe/framegeometry.h"

#include <cmath>
#include <wx/arrstr.h>

namespace {

// A window may reach a little beyond its screen, but a fraction beyond this
// is no placement the user made (a damaged or hand-edited setting).
constexpr float kMaxFraction = 4.0f;

bool HasArea(const StoredGeometry& g)
{
    return g.width > 0.0f && g.height > 0.0f;
}

} // namespace

wxString FormatGeometry(const wxRect& window, const wxRect& workArea, bool maximized)
{
    if (workArea.width <= 0 || workArea.height <= 0)
        return wxString();
    const float x = float(window.x - workArea.x) / float(workArea.width);
    const float y = float(window.y - workArea.y) / float(workArea.height);
    const float w = float(window.width) / float(workArea.width);
    const float h = float(window.height) / float(workArea.height);
    wxString text = wxString::FromCDouble(x, 4) + ";" + wxString::FromCDouble(y, 4) + ";" +
                    wxString::FromCDouble(w, 4) + ";" + wxString::FromCDouble(h, 4);
    if (maximized)
        text += ";Maximize";
    return text;
}

StoredGeometry ParseGeometry(const wxString& text)
{
    // Written with "." whatever the locale, so read back the same way.
    const wxArrayString fields = wxSplit(text, ';', '\0');
    if (fields.size() < 4)
        return StoredGeometry();
    float values[4];
    for (int i = 0; i < 4; ++i) {
        double value = 0.0;
        if (!fields[i].ToCDouble(&value) || !std::isfinite(value) || std::fabs(value) > kMaxFraction)
            return StoredGeometry();
        values[i] = float(value);
    }
    StoredGeometry parsed{values[0], values[1], values[2], values[3], fields.size() > 4};
    if (!HasArea(parsed))
        return StoredGeometry();
    return parsed;
}

wxRect PlaceGeometry(const StoredGeometry& g, const wxRect& area)
{
    // Rounded, not truncated: four decimals of a fraction land a hair below
    // the pixel they came from, and truncating would move the window a pixel
    // up and left at every start.
    const double width = double(area.width) * g.width;
    const double height = double(area.height) * g.height;
    const double left = double(area.x) + double(area.width) * g.x;
    const double top = double(area.y) + double(area.height) * g.y;
    return wxRect(int(std::lround(left)), int(std::lround(top)), int(std::lround(width)), int(std::lround(height)));
}

wxString GeometryKey(const wxString& windowName)
{
    wxString key = "WindowSettings/";
    if (!windowName.empty())
        key += windowName + "/";
    return key + "Main";
}
