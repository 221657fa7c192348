// The recent batch files: the history the File menu shows, and opening one
// of them as the current batch.
#include <wx/filehistory.h>
#include <wx/filename.h>

#include "app/lattixapp.h"
#include "batch.h"
#include "mainframe/mainframe.h"

wxFileHistory* LattixApp::GetRecentBatches()
{
    if (!m_recentBatches)
        m_recentBatches = new wxFileHistory(kRecentBatchCount, kFirstRecentBatchId);
    return m_recentBatches;
}

void LattixApp::AddToRecentBatches(const wxString& path) { GetRecentBatches()->AddFileToHistory(path); }

void LattixApp::SaveRecentBatches()
{
    if (m_mainFrame)
        m_mainFrame->SaveRecentBatches(nullptr);
}

bool LattixApp::OpenBatch(const wxString& path, bool askToClose)
{
    if (!wxFileName::FileExists(path)) {
        ShowOpenFileError(path);
        return false;
    }
    if (askToClose && !CloseBatch())
        return false;
    auto* batch = new BatchDoc(m_mainFrame ? m_mainFrame->m_views[MainFrame::kBatchSlot] : nullptr);
    if (!batch->Open(path)) {
        delete batch;
        return false;
    }
    SetBatchDoc(batch, false);
    AddToRecentBatches(path);
    return true;
}
