/*
 * Shows the outcome of adding files to the batch and carries the batch view's add commands.
 * AddFilesAndShowAdditionResults runs AddFiles, which makes one job per path while it reports
 * progress. Only when every path has been tried without a cancel are the jobs put into the batch.
 * A warning or the results dialog then lists the files that were not added, and the new rows are
 * selected. Drops and the add commands go through the panel app.
 */
#include "controls/batchaddition.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "basalt/msgbox.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/globalprogress.h"
#include "controls/batchlistctrl.h"
#include "controls/batchview.h"
#include "panels/panelapp.h"

using basalt::Translate;

BatchAdditionResultsDialog::BatchAdditionResultsDialog(wxWindow* parent, const ImageAdditionList& list)
    : wxDialog(parent, wxID_ANY, Translate("Batch Addition Results"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog")
{
    auto* addedText = new wxStaticText(this, wxID_ANY, Translate("The following files have been added to the batch:"));
    m_added = new wxListBox(this, wxID_ANY);
    auto* notAddedText = new wxStaticText(
        this, wxID_ANY,
        Translate("The following files have not been added to the batch (Not an image or unsupported format):"));
    m_notAdded = new wxListBox(this, wxID_ANY);
    auto* ok = new wxButton(this, wxID_OK, Translate("OK"));
    // Each path as the file chooser shows it: a list takes valid text only.
    for (const ImageAddition& entry : list)
        (entry.added ? m_added : m_notAdded)->Append(basalt::DisplayPath(entry.path));

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(addedText, 0, wxBOTTOM, 4);
    box->Add(m_added, 1, wxEXPAND);
    box->Add(notAddedText, 0, wxTOP | wxBOTTOM, 8);
    box->Add(m_notAdded, 1, wxEXPAND);
    box->Add(ok, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 4);
    // The second list and its label show only when some file was refused.
    if (m_notAdded->IsEmpty()) {
        notAddedText->Hide();
        m_notAdded->Hide();
    }
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(box, 1, wxEXPAND | wxALL, 4);
    SetSizer(outer);
    // The dialog is 60% of the parent each way: 1000 x 800 gives 600 x 480.
    if (parent)
        SetSize(parent->GetSize().x * 6 / 10, parent->GetSize().y * 6 / 10);
    Centre();
}

void RunBatchAdditionResultsDialog(wxWindow* parent, const ImageAdditionList& list)
{
    // The dialog lives on the stack, so it is gone once ShowModal returns.
    BatchAdditionResultsDialog dialog(parent, list);
    dialog.ShowModal();
}

bool BatchDropTarget::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files)
{
    GetPanelApp().OpenDroppedPaths(files);
    // The drop is always accepted, whatever the paths turn out to be.
    return true;
}

// ------------------------------------------------------------ batch view

void txBatchView::AddImages()
{
    GetPanelApp().GetBatchListCommands().AddImages(*this);
}

void txBatchView::AddFolder()
{
    // Whether subfolders are included comes from the panel's check box.
    GetPanelApp().GetBatchListCommands().AddFolder(*this, m_panel->GetIncludeSubfolders()->GetValue());
}

bool txBatchView::AddFiles(const wxArrayString& paths, ImageAdditionList& list, size_t& added)
{
    added = 0;
    BatchDoc* batch = GetBatch();
    if (!batch)
        return false;
    std::vector<FilterDoc*> made;
    bool cancelled = false;
    {
        // Files that are no images are reported in the summary, not one by one.
        wxLogNull quiet;
        for (size_t i = 0; i < paths.size() && !cancelled; ++i) {
            FilterDoc* job = batch->CreateJob(paths[i], wxString());
            list.push_back(ImageAddition{paths[i], job != nullptr});
            if (job)
                made.push_back(job);
            // A false from UpdateProgress cancels. The loop stops before the next path, and the
            // path just tried is already in list.
            cancelled = !UpdateProgress(float(i + 1) / float(paths.size()));
        }
    }
    if (cancelled) {
        // The user stopped it: the batch stays as it was and the jobs made
        // so far go.
        for (FilterDoc* job : made)
            GetBatchAppServices().CloseJobDocument(job);
        return false;
    }
    // Jobs join the batch only now, so a cancel leaves the batch untouched.
    for (FilterDoc* job : made)
        AddJobToBatch(job, false);
    added = made.size();
    return true;
}

void txBatchView::AddFilesAndShowAdditionResults(const wxArrayString& paths)
{
    BatchDoc* batch = GetBatch();
    const size_t before = batch ? batch->GetJobCount() : 0;
    ImageAdditionList list;
    size_t added = 0;
    // Nothing is reported for a cancel or for a view without a batch.
    if (!AddFiles(paths, list, added))
        return;
    wxLogStatus(Translate("Added images: %u"), unsigned(added));
    wxWindow* parent = GetPanelApp().GetMainWindow();
    // Some path was refused: with none added a warning says so, otherwise the dialog lists both
    // kinds.
    if (added != paths.size()) {
        if (added == 0)
            basalt::ShowWarningMessage(
                Translate("None of the files have been added to the batch (Not an image or unsupported format)."),
                parent);
        else
            RunBatchAdditionResultsDialog(parent, list);
    }
    // AddFiles returned true, so batch is set here.
    if (batch->GetJobCount() == before)
        return;
    BatchListCtrl* rows = m_panel->GetList();
    // Rows from index before on are selected and the rest deselected: with 3 jobs before and 2
    // added, rows 3 and 4 are selected.
    for (long row = 0; row < rows->GetItemCount(); ++row)
        rows->SetItemState(row, size_t(row) >= before ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}
