// The recent batch files: the history the File menu shows, and opening one
// of them (or any batch file) as the current batch.
#include <memory>

#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

#include "app/lattixapp.h"
#include "basalt/settings.h"
#include "batch.h"
#include "controls/batchview.h"
#include "mainframe/mainframe.h"

namespace {

const char* const kRecentBatchesGroup = "/Recent Batches";

} // namespace

bool LattixApp::OpenBatch(const wxString& path, bool askToClose)
{
    if (!m_mainFrame)
        return false;
    // The file is checked before the user is asked to close the current batch, so a missing file
    // reports an error and changes nothing.
    if (!wxFileName::FileExists(path)) {
        ShowOpenFileError(path);
        return false;
    }
    if (askToClose && IsBatchCloseRefused())
        return false;
    auto* batch = new BatchDoc(m_mainFrame->m_views[MainFrame::kBatchSlot]);
    // A batch that fails to open is deleted here, and the current batch stays as it was.
    if (!batch->Open(path)) {
        delete batch;
        return false;
    }
    txBatchView* view = GetBatchView();
    if (view)
        view->ClearList();
    SetBatchDoc(batch, false);
    if (view) {
        basalt::DynList<FilterDoc>& jobs = batch->GetJobs();
        for (size_t i = 0; i < jobs.Count(); ++i)
            view->AddJob(jobs.Get(i), false);
    }
    // The entry is recorded under the name the opened batch reports, not the path passed in.
    AddToRecentBatches(batch->GetFilename());
    if (view) {
        view->UpdateSelection();
        view->AutoSizeColumns();
    }
    return true;
}

wxFileHistory* LattixApp::GetRecentBatches()
{
    if (!m_recentBatches) {
        // The history is made and loaded from the group only once; later calls return the same
        // history.
        m_recentBatches = new wxFileHistory(kRecentBatchCount, kFirstRecentBatchId);
        LoadFileHistory(*m_recentBatches, kRecentBatchesGroup);
    }
    return m_recentBatches;
}

void LattixApp::AddToRecentBatches(const wxString& path)
{
    GetRecentBatches()->AddFileToHistory(path);
    SaveRecentBatches();
}

void LattixApp::RemoveFromRecentBatches(const wxString& path)
{
    wxFileHistory* history = GetRecentBatches();
    // Only the first matching entry is removed, and the history is saved only when an entry was
    // removed.
    for (size_t i = 0; i < history->GetCount(); ++i) {
        if (history->GetHistoryFile(i) == path) {
            history->RemoveFileFromHistory(i);
            SaveRecentBatches();
            return;
        }
    }
}

void LattixApp::UseRecentBatchesMenu(wxMenu* menu)
{
    if (!menu)
        return;
    GetRecentBatches()->UseMenu(menu);
    // UseMenu registers the menu for later changes, and AddFilesToMenu fills it with the entries
    // already there.
    m_recentBatches->AddFilesToMenu(menu);
}

void LattixApp::SaveRecentBatches()
{
    // Without a history made yet nothing is written, so the stored list stays as it was.
    if (m_recentBatches)
        SaveFileHistory(nullptr, *m_recentBatches, kRecentBatchesGroup);
}
