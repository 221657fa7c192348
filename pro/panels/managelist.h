#pragma once
// A one-column report list whose column always spans the list's width.

#include <wx/listctrl.h>

class txListCtrlAutoSizeCol : public wxListCtrl {
public:
    txListCtrlAutoSizeCol(wxWindow* parent, long style);

    // The column as wide as the list, less the vertical scroll bar when the
    // items do not fit on one page.
    void AutoSizeColumn();

private:
    void OnSize(wxSizeEvent& event);
};
