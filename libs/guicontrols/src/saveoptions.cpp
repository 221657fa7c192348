/*
 * Decides whether to show the per-format save options dialog for jpg, png and tif, and builds it.
 * Whether the dialog is hidden is read once into the static m_saveOptionsHidden: -1 means not read
 * yet, otherwise 0 or 1. It is written to common settings only when the checkbox changes it.
 * Holding shift shows a hidden dialog anyway, and a forced call always shows it without the
 * checkbox. On OK the chosen panel saves its own settings.
 */
#include "guicontrols/saveoptions.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include "basalt/settings.h"
#include "basalt/translate.h"
#include "basalt/utils.h"
#include "guicontrols/formatpanels.h"

namespace {

const char* const kHiddenKey = "/HiddenDialogs/SaveOptions";
constexpr int kCheckBoxGap = 10;

bool SaveOptionsHidden()
{
    // The stored int is read only on the first call. Any nonzero value counts as hidden, and later
    // calls use the cached 0 or 1.
    int& hidden = qvSavePrefsDialog::m_saveOptionsHidden;
    if (hidden == -1) {
        int stored = 0;
        basalt::ReadCommonInt(kHiddenKey, stored);
        hidden = stored != 0 ? 1 : 0;
    }
    return hidden == 1;
}

} // namespace

int qvSavePrefsDialog::m_saveOptionsHidden = -1;

bool HasSaveOptions(const wxString& extension)
{
    // The test is case-sensitive, which is why ShowSaveOptionsDialog lowercases the extension
    // first.
    return extension == "jpg" || extension == "png" || extension == "tif";
}

bool ShowSaveOptionsDialog(wxWindow* parent, const wxString& extension, bool forced,
                           const codec::ImageInfo* imageInfo)
{
    const wxString lower = extension.Lower();
    // Returning true means saving may go ahead, both here and when the dialog is skipped; only a
    // dialog closed without OK returns false.
    if (!HasSaveOptions(lower))
        return true;
    if (!forced && SaveOptionsHidden() && !wxGetKeyState(WXK_SHIFT))
        return true;
    qvSavePrefsDialog dialog(parent, lower, forced, imageInfo);
    dialog.Centre(wxBOTH);
    return dialog.ShowModal() == wxID_OK;
}

qvSavePrefsDialog::qvSavePrefsDialog(wxWindow* parent, const wxString& extension, bool forced,
                                     const codec::ImageInfo* imageInfo)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      m_forced(forced)
{
    wxString name;
    if (extension == "jpg") {
        m_panel = qvJpegPrefsPanel::Create(this);
        name = "JPEG";
    } else if (extension == "png") {
        m_panel = qvPngPrefsPanel::Create(this);
        name = "PNG";
    } else {
        m_panel = qvTiffPrefsPanel::Create(this, imageInfo);
        name = "TIFF";
    }
    SetTitle(wxString::Format(basalt::Translate("%s Options"), name));

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(m_panel, 1, wxEXPAND);
    wxSizer* sizer = basalt::CreateOkCancelSizer(this, content, forced);
    // A forced dialog has no checkbox, so m_hideCheckBox stays null and TransferDataFromWindow
    // leaves the setting alone.
    if (!forced) {
        m_hideCheckBox = new wxCheckBox(this, wxID_ANY, basalt::Translate("Only show this dialog when the shift key is down"),
                                        wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
        m_hideCheckBox->SetValue(SaveOptionsHidden());
        sizer->AddSpacer(kCheckBoxGap);
        sizer->Add(m_hideCheckBox, 0, wxEXPAND | wxLEFT | wxRIGHT, basalt::GetDialogMargin());
        sizer->AddSpacer(basalt::GetDialogSpacing());
    }
    SetSizerAndFit(sizer);
    basalt::AssignDialogMnemonics(this, wxString());
}

bool qvSavePrefsDialog::TransferDataFromWindow()
{
    if (m_hideCheckBox) {
        const int hidden = m_hideCheckBox->GetValue() ? 1 : 0;
        // The setting is written only when the value changes, and the static cache is updated with
        // it, so later dialogs see it without reading again.
        if (hidden != m_saveOptionsHidden) {
            m_saveOptionsHidden = hidden;
            basalt::WriteCommonInt(kHiddenKey, hidden);
        }
    }
    m_panel->SaveSettings();
    return true;
}
