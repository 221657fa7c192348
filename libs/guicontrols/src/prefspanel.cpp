/*
 * Lays out preference pages: InitLayout calls CreateControls, then places m_contentSizer, if set,
 * expanding inside a vertical sizer.
 */
#include "guicontrols/prefspanel.h"

qvPrefsPanel::qvPrefsPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
}

void qvPrefsPanel::InitLayout()
{
    CreateControls();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    if (m_contentSizer)
        sizer->Add(m_contentSizer, 1, wxEXPAND);
    SetSizerAndFit(sizer);
}

wxSizer* WrapInBorderSizer(wxSizer* content)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Adds a 12-pixel margin on the left, right and bottom, but none on top.
    sizer->Add(content, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    return sizer;
}
