/*
 * Keeps the one column as wide as the list's client area. The width is recomputed at construction,
 * on every size event, and whenever the owner calls AutoSizeColumn after filling.
 */
#include "panels/managelist.h"

#include <algorithm>

#include <wx/settings.h>

txListCtrlAutoSizeCol::txListCtrlAutoSizeCol(wxWindow* parent, long style)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator,
                 "listCtrl")
{
    InsertColumn(0, "item", wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
    AutoSizeColumn();
    Bind(wxEVT_SIZE, &txListCtrlAutoSizeCol::OnSize, this);
}

void txListCtrlAutoSizeCol::AutoSizeColumn()
{
    int width = GetClientSize().GetWidth();
    // Two scroll-bar widths come off when the items overflow the page, and std::max stops a tiny
    // list from getting a negative width.
    if (GetItemCount() > GetCountPerPage())
        width -= 2 * wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    SetColumnWidth(0, std::max(0, width));
}

void txListCtrlAutoSizeCol::OnSize(wxSizeEvent& event)
{
    AutoSizeColumn();
    event.Skip();
}
