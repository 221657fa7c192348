#pragma once
// The crop dialog: an explanation, the crop control, "Maximize", OK and
// Cancel. CropWindowBase is the layout with overridable handlers;
// CropWindow gives them their behaviour and writes the selection back to
// the caller's rectangle on OK only.

#include <wx/dialog.h>

#include "basalt/geometry.h"

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticBoxSizer;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;
class CropControl;
class CropImageProvider;

class CropWindowBase : public wxDialog {
public:
    CropWindowBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                   const wxSize& size, long style);
    ~CropWindowBase() override;

protected:
    virtual void OnWidthText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnHeightText(wxCommandEvent& event) { event.Skip(); }
    virtual void OnMaximize(wxCommandEvent& event) { event.Skip(); }
    virtual void OnCancel(wxCommandEvent& event) { event.Skip(); }
    virtual void OnOk(wxCommandEvent& event) { event.Skip(); }

    wxBoxSizer* m_mainSizer = nullptr;
    wxPanel* m_sidePanel = nullptr;
    wxStaticText* m_slashLabel = nullptr;
    wxCheckBox* m_lockSelection = nullptr;
    wxButton* m_maximizeButton = nullptr;
    wxStdDialogButtonSizer* m_buttonSizer = nullptr;
    wxButton* m_okButton = nullptr;
    wxButton* m_cancelButton = nullptr;
    wxStaticBoxSizer* m_proportionSizer = nullptr;
    wxTextCtrl* m_widthText = nullptr;
    wxTextCtrl* m_heightText = nullptr;
    wxStaticText* m_explanation = nullptr;
    CropControl* m_cropControl = nullptr;

private:
    // The handlers above are virtual; these forward to them.
    void ForwardWidthText(wxCommandEvent& e) { OnWidthText(e); }
    void ForwardHeightText(wxCommandEvent& e) { OnHeightText(e); }
    void ForwardMaximize(wxCommandEvent& e) { OnMaximize(e); }
    void ForwardCancel(wxCommandEvent& e) { OnCancel(e); }
    void ForwardOk(wxCommandEvent& e) { OnOk(e); }
};

class CropWindow : public CropWindowBase {
public:
    // provider and selection must outlive the dialog; selection (fractions
    // of the image) changes only when the dialog ends with OK.
    CropWindow(wxWindow* parent, const wxString& title, CropImageProvider* provider, basalt::RectD* selection,
               bool showProportion);

    void ShowProportionPanel(bool show);
    CropControl* GetCropControl() const { return m_cropControl; }
    wxButton* GetMaximizeButton() const { return m_maximizeButton; }

protected:
    void OnWidthText(wxCommandEvent&) override {}
    void OnHeightText(wxCommandEvent&) override {}
    void OnMaximize(wxCommandEvent& event) override;
    void OnOk(wxCommandEvent& event) override;

private:
    basalt::RectD* m_result;
};
