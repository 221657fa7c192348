/*
 * Builds a crop dialog around a CropControl. CropWindowBase lays out a side panel with width and
 * height proportion fields and a lock checkbox, then a column with an explanation label, the crop
 * control, and Maximize, OK and Cancel buttons, and binds their events to its Forward handlers.
 * CropWindow gives the control the caller's image provider and starting selection, translates the
 * labels and can hide the proportion panel. OnOk copies the control's selection back through the
 * pointer it was given, so that pointer must stay valid for as long as the dialog exists.
 */
#include "guicontrols/cropwindow.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "basalt/translate.h"
#include "guicontrols/cropcontrol.h"

namespace {
// Lower bound on the dialog size, set in the constructor before Fit so the fitted size can never
// go below it.
const wxSize kMinCropDialogSize(400, 400);
}

CropWindowBase::CropWindowBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog")
{
    SetMinSize(kMinCropDialogSize);
    // The dialog splits horizontally: the proportion side panel is added first, on the left, and
    // the stretching column with the crop control second.
    m_mainSizer = new wxBoxSizer(wxHORIZONTAL);

    m_sidePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    // The fields and the checkbox are children of the static box rather than the panel, as wx
    // expects for controls placed in a wxStaticBoxSizer.
    m_proportionSizer = new wxStaticBoxSizer(
        new wxStaticBox(m_sidePanel, wxID_ANY, "Image proportion", wxDefaultPosition, wxDefaultSize, 0, "groupBox"),
        wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_widthText = new wxTextCtrl(m_proportionSizer->GetStaticBox(), wxID_ANY, "", wxDefaultPosition,
                                 wxDefaultSize, 0, wxDefaultValidator, "text");
    row->Add(m_widthText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_slashLabel = new wxStaticText(m_proportionSizer->GetStaticBox(), wxID_ANY, "/", wxDefaultPosition,
                                    wxDefaultSize, 0, "staticText");
    // Wrap(-1) turns wrapping off, so the slash keeps its single-line width between the two
    // fields.
    m_slashLabel->Wrap(-1);
    row->Add(m_slashLabel, 0, wxALL | wxALIGN_CENTER_VERTICAL, 1);
    m_heightText = new wxTextCtrl(m_proportionSizer->GetStaticBox(), wxID_ANY, "", wxDefaultPosition,
                                  wxDefaultSize, 0, wxDefaultValidator, "text");
    row->Add(m_heightText, 0, wxALL | wxALIGN_CENTER_VERTICAL, 5);
    m_proportionSizer->Add(row, 1, wxEXPAND);
    m_lockSelection = new wxCheckBox(m_proportionSizer->GetStaticBox(), wxID_ANY, "Lock selection",
                                     wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
    m_proportionSizer->Add(m_lockSelection, 0, wxALL, 5);
    panelSizer->Add(m_proportionSizer, 0, wxEXPAND);
    m_sidePanel->SetSizer(panelSizer);
    m_sidePanel->Layout();
    panelSizer->Fit(m_sidePanel);
    // Proportion 0 keeps the side panel at its fitted width, so all spare width goes to the column
    // added after it.
    m_mainSizer->Add(m_sidePanel, 0, wxEXPAND | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    m_explanation = new wxStaticText(this, wxID_ANY, "Crop explanation", wxDefaultPosition, wxDefaultSize, 0,
                                     "staticText");
    m_explanation->Wrap(-1);
    column->Add(m_explanation, 0, wxEXPAND | wxALL, 5);
    m_cropControl = new CropControl(this);
    // The 300x300 minimum keeps the image area visible, and proportion 1 lets it take all extra
    // vertical space in the column.
    m_cropControl->SetMinSize(wxSize(300, 300));
    column->Add(m_cropControl, 1, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_maximizeButton = new wxButton(this, wxID_ANY, "Maximize", wxDefaultPosition, wxDefaultSize, 0,
                                    wxDefaultValidator, "button");
    buttons->Add(m_maximizeButton, 0, wxALL, 5);
    // The stretch spacer pushes Maximize to the left edge and the standard buttons to the right.
    buttons->AddStretchSpacer(1);
    m_buttonSizer = new wxStdDialogButtonSizer();
    m_okButton = new wxButton(this, wxID_OK);
    m_buttonSizer->AddButton(m_okButton);
    m_cancelButton = new wxButton(this, wxID_CANCEL);
    m_buttonSizer->AddButton(m_cancelButton);
    // Realize arranges OK and Cancel in the platform's usual order, so it has to follow both
    // AddButton calls.
    m_buttonSizer->Realize();
    buttons->Add(m_buttonSizer, 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxEXPAND);
    m_mainSizer->Add(column, 1, wxEXPAND);

    SetSizer(m_mainSizer);
    Layout();
    // Fit sizes the dialog to its content minimum, which, with the 300x300 crop control plus the
    // side panel, can be larger than kMinCropDialogSize.
    m_mainSizer->Fit(this);

    // Each Bind here is matched by an Unbind with the same handler in the destructor.
    m_widthText->Bind(wxEVT_TEXT, &CropWindowBase::ForwardWidthText, this);
    m_heightText->Bind(wxEVT_TEXT, &CropWindowBase::ForwardHeightText, this);
    m_maximizeButton->Bind(wxEVT_BUTTON, &CropWindowBase::ForwardMaximize, this);
    m_cancelButton->Bind(wxEVT_BUTTON, &CropWindowBase::ForwardCancel, this);
    m_okButton->Bind(wxEVT_BUTTON, &CropWindowBase::ForwardOk, this);
}

CropWindowBase::~CropWindowBase()
{
    // Unbinding before the wxDialog base destroys the children means that no late event can reach
    // a handler on a half-destroyed object.
    m_widthText->Unbind(wxEVT_TEXT, &CropWindowBase::ForwardWidthText, this);
    m_heightText->Unbind(wxEVT_TEXT, &CropWindowBase::ForwardHeightText, this);
    m_maximizeButton->Unbind(wxEVT_BUTTON, &CropWindowBase::ForwardMaximize, this);
    m_cancelButton->Unbind(wxEVT_BUTTON, &CropWindowBase::ForwardCancel, this);
    m_okButton->Unbind(wxEVT_BUTTON, &CropWindowBase::ForwardOk, this);
}

CropWindow::CropWindow(wxWindow* parent, const wxString& title, CropImageProvider* provider,
                       basalt::RectD* selection, bool showProportion)
    : CropWindowBase(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                     wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_result(selection)
{
    // selection must not be null: it is dereferenced here for the starting rectangle and kept in
    // m_result for OnOk.
    m_cropControl->SetImageProvider(provider);
    m_cropControl->SetSelection(*selection);
    // Hiding goes through ShowProportionPanel so that the dialog is laid out again and refitted
    // without the panel.
    if (!showProportion)
        ShowProportionPanel(false);
    m_explanation->SetLabel(
        basalt::Translate("Please adjust the area that is being cropped to match the new image proportions:"));
    m_maximizeButton->SetLabel(basalt::Translate("Maximize"));
    // The OK button is looked up by its standard id and made the default, so Enter confirms; the
    // dynamic cast yields null if that window is not a wxButton.
    if (auto* ok = wxDynamicCast(FindWindow(wxID_OK), wxButton))
        ok->SetDefault();
}

void CropWindow::ShowProportionPanel(bool show)
{
    // The panel is shown or hidden through the main sizer, then Layout and Fit resize the dialog
    // to the new minimum, so hiding the panel narrows the window.
    m_mainSizer->Show(m_sidePanel, show);
    Layout();
    Fit();
}

void CropWindow::OnMaximize(wxCommandEvent&)
{
    m_cropControl->Maximize();
}

void CropWindow::OnOk(wxCommandEvent& event)
{
    *m_result = m_cropControl->GetSelection();
    // The selection is stored first, then Skip lets the standard wxID_OK handling of the dialog go
    // on and close it.
    event.Skip();
}
