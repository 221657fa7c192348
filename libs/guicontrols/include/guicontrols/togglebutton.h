#pragma once
// A bitmap toggle button of the tool palette. A palette tool stays chosen
// until another is chosen, so its button can refuse to be released by a
// click on itself.
#include <wx/tglbtn.h>

class qvToggleButton : public wxBitmapToggleButton {
public:
    qvToggleButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap);

    // The pressed, hovered and focused states show the picture on the
    // inactive-border colour, so "pressed" reads clearly on flat themes.
    void ApplyPressedLook();

    bool m_allowRelease = true;

private:
    void OnLeftDown(wxMouseEvent& event);
};
