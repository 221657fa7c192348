/*
 * Lets the view change the page without the change counting as the user's, and computes the best
 * size from one page only.
 */
#include "panels/methodbook.h"

#include <algorithm>

#include <wx/choice.h>

txChoicebook::txChoicebook(wxWindow* parent, wxWindowID id)
    : wxChoicebook(parent, id, wxDefaultPosition, wxDefaultSize, 0, wxEmptyString)
{
}

int txChoicebook::SelectPageFromView(int page, bool userChange)
{
    const int previous = GetSelection();
    // m_userChange is false only while the selection runs, so page-change handlers can tell a
    // change made by the view. It is set back to true afterwards.
    m_userChange = userChange;
    // For no page, the old page is hidden and the choice and stored selection are cleared
    // directly, so no page-change event is sent.
    if (page == wxNOT_FOUND) {
        if (previous != wxNOT_FOUND && GetPage(previous))
            GetPage(previous)->Hide();
        GetChoiceCtrl()->SetSelection(wxNOT_FOUND);
        m_selection = wxNOT_FOUND;
    } else {
        SetSelection(static_cast<size_t>(page));
    }
    m_userChange = true;
    InvalidateBestSize();
    return previous;
}

wxSize txChoicebook::DoGetBestSize() const
{
    const int selected = GetSelection();
    wxWindow* page = nullptr;
    if (selected != wxNOT_FOUND)
        page = GetPage(static_cast<size_t>(selected));
    else if (GetPageCount() > 0)
        page = GetPage(0);
    wxSize pageSize = page ? page->GetBestSize() : wxSize(0, 0);
    pageSize.IncTo(wxSize(0, 0));
    const wxSize size = CalcSizeFromPage(pageSize);
    // The width only grows, while the height follows the current page. Example: pages 300 and then
    // 200 wide keep a width of 300.
    m_bestWidth = std::max(m_bestWidth, size.GetWidth());
    m_bestHeight = size.GetHeight();
    const wxSize best(m_bestWidth, m_bestHeight);
    CacheBestSize(best);
    return best;
}
