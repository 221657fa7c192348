#pragma once
// The method book of the method panel: one page per resize method under a
// drop-down choice.

#include <wx/choicebk.h>

class txChoicebook : public wxChoicebook {
public:
    txChoicebook(wxWindow* parent, wxWindowID id);

    // Selects a page for the view (page -1: none, without events). While
    // userChange is false the page change changes no job.
    int SelectPageFromView(int page, bool userChange);
    bool IsUserChange() const { return m_userChange; }

protected:
    // From the selected page only; the width never shrinks, so switching to
    // a method with short labels leaves the panel as wide as it was.
    wxSize DoGetBestSize() const override;

private:
    bool m_userChange = true;
    mutable int m_bestWidth = 0;
    mutable int m_bestHeight = 0;
};
