/*
 * Two-field status bar whose second field holds a progress gauge ranging from 0 to 1000. On every
 * resize PlaceGauge sets the first field's width to the x position of m_alignWith, so the gauge
 * starts under the preview area.
 */
#include "mainframe/mainframe.h"

namespace {
constexpr int kGaugeRange = 1000;
}

StatusBar::StatusBar(wxWindow* parent)
    : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar")
{
    SetFieldsCount(2);
    m_gauge = new wxGauge(this, wxID_ANY, kGaugeRange, wxDefaultPosition, wxDefaultSize,
                          wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, "gauge");
    Bind(wxEVT_SIZE, &StatusBar::OnSize, this);
}

void StatusBar::OnSize(wxSizeEvent& event)
{
    PlaceGauge();
    event.Skip();
}

void StatusBar::PlaceGauge()
{
    if (!m_gauge)
        return;
    // The gauge's field starts where the preview starts.
    const int start = m_alignWith ? m_alignWith->GetPosition().x : 0;
    // The first field is kept at least 1 pixel wide even when no window is aligned with or it sits
    // at x = 0; the second takes the rest.
    const int widths[] = {start > 0 ? start : 1, -1};
    SetStatusWidths(2, widths);
    wxRect field;
    // The gauge is inset 2 pixels at top and bottom and ends 20 pixels before the field's right
    // edge.
    if (GetFieldRect(1, field))
        m_gauge->SetSize(field.x, field.y + 2, field.width - 20, field.height - 4);
}
