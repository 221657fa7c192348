/*
 * Lays out a palette row of two toggles, choosing between the navigation and selection tools, and
 * plain buttons for crop, flips and rotations. Each button forwards to the image navigator. Button
 * and toggle events both reach OnToolButton, which routes them by sender. A class-wide pointer
 * remembers the last pressed toggle across all palettes, so pressing one releases the other. Each
 * palette's destructor clears that pointer when it points at its own toggles.
 */
#include "guicontrols/toolwindow.h"

#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "basalt/translate.h"
#include "basalt/utils.h"
#include "guicontrols/imagenavigator.h"
#include "guicontrols/togglebutton.h"
#include "guicontrols/toolart.h"

using basalt::Translate;

// Shared by every qvToolWindow; it stays null until a toggle is first pressed.
qvToggleButton* qvToolWindow::s_lastPressedToggle = nullptr;

namespace {

const wxSize kButtonSize(26, 24);
constexpr int kSeparatorGap = 10;

// The palette's pictures are drawn on magenta, which is masked out.
wxBitmap PaletteBitmap(const unsigned char* picture)
{
    wxImage image;
    // A picture that fails to load becomes a blank 16 x 16 bitmap.
    if (!basalt::LoadImageFromBlob(image, picture, wxBITMAP_TYPE_PNG))
        return wxBitmap(16, 16);
    image.SetMaskColour(255, 0, 255);
    return wxBitmap(image);
}

} // namespace

qvToolWindow::qvToolWindow(wxWindow* parent, wxImageNavigator* navigator)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      m_navigator(navigator)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The last argument is the right-hand gap, so 3 pixels separate the two toggles and 8 separate
    // the two flips.
    m_navigationButton = AddToggle(row, GetToolArt(ToolArt::Navigation), Translate("Navigation Tool"), 3);
    m_selectionButton = AddToggle(row, GetToolArt(ToolArt::Selection), Translate("Selection Tool"), 0);
    AddSeparator(row);
    m_cropButton = AddButton(row, GetToolArt(ToolArt::Crop), Translate("Crops the image to the current selection"), 0);
    AddSeparator(row);
    m_flipHorizontalButton =
        AddButton(row, GetToolArt(ToolArt::FlipHorizontal), Translate("Flips the image horizontally"), 3);
    m_flipVerticalButton = AddButton(row, GetToolArt(ToolArt::FlipVertical), Translate("Flips the image vertically"), 8);
    m_rotateLeftButton = AddButton(row, GetToolArt(ToolArt::RotateLeft),
                                   Translate("Rotates the image 90 degrees counterclockwise"), 3);
    m_rotateRightButton =
        AddButton(row, GetToolArt(ToolArt::RotateRight), Translate("Rotates the image 90 degrees clockwise"), 0);
    SetSizer(row);
    // The state says navigation from the start; so does the palette.
    m_navigationButton->SetValue(true);

    Bind(wxEVT_BUTTON, &qvToolWindow::OnToolButton, this);
    Bind(wxEVT_TOGGLEBUTTON, &qvToolWindow::OnToolButton, this);
}

qvToolWindow::~qvToolWindow()
{
    if (s_lastPressedToggle == m_navigationButton || s_lastPressedToggle == m_selectionButton)
        s_lastPressedToggle = nullptr;
}

qvToggleButton* qvToolWindow::AddToggle(wxSizer* row, const unsigned char* picture, const wxString& tip, int gap)
{
    auto* toggle = new qvToggleButton(this, wxID_ANY, PaletteBitmap(picture));
    toggle->SetToolTip(tip);
    toggle->ApplyPressedLook();
    // Without release, a pressed toggle stays down both on a click, in qvToggleButton, and on the
    // space bar, in OnToggle.
    toggle->m_allowRelease = false;
    row->Add(toggle, 0, wxRIGHT, gap);
    return toggle;
}

wxBitmapButton* qvToolWindow::AddButton(wxSizer* row, const unsigned char* picture, const wxString& tip, int gap)
{
    auto* button = new wxBitmapButton(this, wxID_ANY, PaletteBitmap(picture), wxDefaultPosition, kButtonSize,
                                      wxBU_AUTODRAW, wxDefaultValidator, "button");
    // As the toggles: GTK's padding must not clip the picture.
    wxSize size = button->GetBestSize();
    size.IncTo(kButtonSize);
    button->SetMinSize(size);
    button->SetToolTip(tip);
    row->Add(button, 0, wxRIGHT, gap);
    return button;
}

void qvToolWindow::AddSeparator(wxSizer* row)
{
    auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL, "staticLine");
    // Expanding stretches the vertical line to the row's height, with 10 pixels on each side.
    row->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, kSeparatorGap);
}

void qvToolWindow::SetTool(int tool)
{
    // Only the two toggles' ticks change here; the navigator is not told, and the last-pressed
    // pointer is left as it is.
    if (tool == m_tool)
        return;
    m_tool = tool;
    m_selectionButton->SetValue(tool == kSelection);
    m_navigationButton->SetValue(tool == kNavigation);
}

void qvToolWindow::EnableCropButton(bool enable)
{
    m_cropButton->Enable(enable);
}

void qvToolWindow::EnableImageButtons(bool enable)
{
    for (wxBitmapButton* button : {m_flipHorizontalButton, m_flipVerticalButton, m_rotateLeftButton,
                                   m_rotateRightButton})
        button->Enable(enable);
}

void qvToolWindow::OnToolButton(wxCommandEvent& event)
{
    // Skipping first lets events from unknown senders and from the action buttons go on to other
    // handlers; only toggle events are then consumed.
    event.Skip();
    wxObject* sender = event.GetEventObject();
    if (sender == m_navigationButton || sender == m_selectionButton) {
        event.Skip(false);
        OnToggle(static_cast<qvToggleButton*>(sender));
    } else if (sender == m_cropButton) {
        m_navigator->CropToSelection(true);
    } else if (sender == m_flipHorizontalButton) {
        m_navigator->FlipHorizontal();
    } else if (sender == m_flipVerticalButton) {
        m_navigator->FlipVertical();
    } else if (sender == m_rotateLeftButton) {
        m_navigator->RotateLeft();
    } else if (sender == m_rotateRightButton) {
        m_navigator->RotateRight();
    }
}

void qvToolWindow::OnToggle(qvToggleButton* toggle)
{
    // The keyboard's space bar reaches the toggle without a mouse press:
    // a tool that may not be released is pressed again.
    if (!toggle->GetValue() && !toggle->m_allowRelease)
        toggle->SetValue(true);
    if (toggle->GetValue()) {
        // Releases the toggle pressed before, in this palette or another, then records this one.
        if (s_lastPressedToggle && s_lastPressedToggle != toggle)
            s_lastPressedToggle->SetValue(false);
        s_lastPressedToggle = toggle;
    }
    // The navigator is told the tool even when the toggle was already pressed.
    if (toggle == m_selectionButton)
        m_navigator->SelectTool(false);
    else
        m_navigator->SelectNavigationTool();
}
