#pragma once
// The base of every preference page and of the save-option panels. A page
// builds its controls in CreateControls (which sets m_contentSizer) and
// writes what it shows in SaveSettings. Derived constructors set their own
// fields first and call InitLayout as their last step, so a page never
// appears empty.
#include <wx/panel.h>
#include <wx/sizer.h>

class qvPrefsPanel : public wxPanel {
public:
    explicit qvPrefsPanel(wxWindow* parent);

    // Writes the values shown to the settings store and to the program-wide
    // values the page edits; a page writes a value only when it changed.
    virtual void SaveSettings() = 0;

protected:
    virtual void CreateControls() = 0;
    // Builds the controls and gives the content sizer to the panel.
    void InitLayout();

    wxSizer* m_contentSizer = nullptr;
};

// The content inside a 12-pixel border on the left, right and bottom.
wxSizer* WrapInBorderSizer(wxSizer* content);
