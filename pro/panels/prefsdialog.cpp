/*
 * Builds the modal preferences dialog: a notebook of four settings pages, each made by its own
 * factory, wrapped with OK and Cancel. The static m_lastPrefsPage carries the selected tab from
 * one OK to the next opening in the same run. On OK, TransferDataFromWindow has every page save
 * its settings and then has the method view reload its presets, so the choosers follow the
 * built-in presets that were switched on or off.
 */
#include "panels/prefsdialog.h"

#include <wx/notebook.h>
#include <wx/sizer.h>

#include "basalt/translate.h"
#include "basalt/utils.h"
#include "guicontrols/prefspanel.h"
#include "panels/methodview.h"
#include "panels/prefspages.h"
#include "update/updateprefspanel.h"

namespace {

constexpr int kMinNotebookWidth = 512;

} // namespace

int txPrefsDialog::m_lastPrefsPage = 0;

txPrefsDialog::txPrefsDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, basalt::Translate("Preferences"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog")
{
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
    // Only the width gets a floor, of 512 pixels; -1 leaves the height to the pages' own sizes.
    m_notebook->SetMinSize(wxSize(kMinNotebookWidth, -1));
    m_presetsPage = CreatePresetPrefsPage(m_notebook);
    m_notebook->AddPage(m_presetsPage, basalt::Translate("Presets"));
    m_formatsPage = CreateFormatPrefsPage(m_notebook);
    m_notebook->AddPage(m_formatsPage, basalt::Translate("Image Formats"));
    m_processingPage = CreateProcessingPrefsPage(m_notebook);
    m_notebook->AddPage(m_processingPage, basalt::Translate("Processing"));
    m_updatePage = CreateUpdatePrefsPanel(m_notebook);
    m_notebook->AddPage(m_updatePage, basalt::Translate("Check for Updates"));
    // The stored tab is reused only while it is a valid index, so a negative value (GetSelection
    // gives wxNOT_FOUND when no tab is selected) or one past the page count leaves the first tab
    // shown.
    if (m_lastPrefsPage >= 0 && static_cast<size_t>(m_lastPrefsPage) < m_notebook->GetPageCount())
        m_notebook->SetSelection(m_lastPrefsPage);

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(m_notebook, 1, wxEXPAND);
    SetSizerAndFit(basalt::CreateOkCancelSizer(this, content, true));
    basalt::AssignDialogMnemonics(this, wxString());
}

bool txPrefsDialog::TransferDataFromWindow()
{
    // Recorded only here, so a Cancel leaves the previous tab for the next opening.
    m_lastPrefsPage = m_notebook->GetSelection();
    // Pages save in this order, which differs from their tab order; processing is written last.
    for (qvPrefsPanel* page : {m_presetsPage, m_formatsPage, m_updatePage, m_processingPage})
        page->SaveSettings();
    // Built-in presets switched off or on leave or rejoin the choosers now.
    if (txMethodView* view = GetMethodView())
        view->ReloadPresets();
    return true;
}

void ShowPreferencesDialog(wxWindow* parent)
{
    txPrefsDialog dialog(parent);
    dialog.Centre(wxBOTH);
    dialog.ShowModal();
}
