/*
 * A bitmap toggle button for a tool palette that stays at least 26 x 24 pixels and can look
 * pressed through a shaded background. It can also refuse to be released by a mouse click.
 */
#include "guicontrols/togglebutton.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace {

const wxSize kButtonSize(26, 24);

} // namespace

qvToggleButton::qvToggleButton(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap)
    : wxBitmapToggleButton(parent, id, bitmap, wxDefaultPosition, kButtonSize, wxBU_EXACTFIT, wxDefaultValidator,
                           "check")
{
    // GTK's button padding is wider than the 26 x 24 a small picture needs;
    // never clip the picture to keep that size.
    wxSize size = GetBestSize();
    size.IncTo(kButtonSize);
    SetMinSize(size);
    SetSize(size);
    Bind(wxEVT_LEFT_DOWN, &qvToggleButton::OnLeftDown, this);
}

void qvToggleButton::ApplyPressedLook()
{
    // The same picture over the inactive-border colour serves the hover, pressed and focus states;
    // without a valid label nothing changes.
    const wxBitmap label = GetBitmapLabel();
    if (!label.IsOk())
        return;
    wxBitmap pressed(label.GetWidth(), label.GetHeight());
    {
        wxMemoryDC dc(pressed);
        dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVEBORDER)));
        dc.Clear();
        dc.DrawBitmap(label, 0, 0, true);
    }
    SetBitmapCurrent(pressed);
    SetBitmapPressed(pressed);
    SetBitmapFocus(pressed);
}

void qvToggleButton::OnLeftDown(wxMouseEvent& event)
{
    // Swallowing the press keeps a pressed button down unless release is allowed.
    if (GetValue() && !m_allowRelease)
        return;
    event.Skip();
}
