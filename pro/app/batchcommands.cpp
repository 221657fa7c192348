// Which batch is current and how it is replaced, the batch commands (new,
// open, close, start) and the recent-batches history.
#include "app/batchcommands.h"

#include <memory>

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sysopt.h>

#include "app/commandline.h"
#include "app/imagefolderscan.h"
#include "app/lattixapp.h"
#include "basalt/settings.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/filterdoc.h"
#include "common/globalprogress.h"
#include "controls/batchview.h"
#include "dialogs/batchsettings.h"
#include "basalt/chooserpaths.h"
#include "dialogs/folderchooser.h"
#include "mainframe/mainframe.h"
#include "mainframe/shownfilehistory.h"
#include "resizers/savedialog.h"

using basalt::Translate;

namespace {

// The settings key where AddFolder keeps the folder last chosen, so the folder dialog starts there
// on the next run.
const char* const kBatchAddDirKey = "BatchAddDirLocation";

} // namespace

// ------------------------------------------------------- the current batch

void LattixApp::AttachBatchToViews(BatchDoc* batch)
{
    // The preview stops before the pointer changes, because SetBatchDoc deletes the old batch
    // right after detaching it through this method.
    StopPreviewRendering();
    m_currentBatch = batch;
    // The main frame may be absent; m_currentBatch is updated either way, but views are rebound
    // only when the frame exists.
    if (m_mainFrame)
        m_mainFrame->AttachBatchToViews(batch);
    // A null batch only detaches; a real one makes all its views refresh from it.
    if (batch)
        batch->UpdateAllViews(nullptr, nullptr);
}

// Null when there is no main frame.
txBatchView* LattixApp::GetBatchView() const
{
    return m_mainFrame ? m_mainFrame->GetBatchView() : nullptr;
}

// Replaces the current batch with batch and deletes the old one. A null batch leaves batch mode
// but still installs a fresh empty BatchDoc, so after this call m_currentBatch is non-null
// whenever the frame exists.
void LattixApp::SetBatchDoc(BatchDoc* batch, bool force)
{
    // The close question is asked only when leaving batch mode without force. Callers that install
    // a new batch, or pass force, have already asked, so the user is not asked twice.
    if (!m_mainFrame || (!batch && !force && IsBatchCloseRefused()))
        return;
    // For example, SetStartMode(kNormalStartMode) passes null and ends with an empty batch that is
    // not in batch mode.
    m_batchMode = batch != nullptr;
    if (!batch && m_currentBatch && GetBatchView())
        GetBatchView()->ClearList();
    BatchDoc* old = m_currentBatch;
    // When batch is already current, nothing is detached or deleted; it is only reattached below.
    if (old != batch) {
        // Views are detached before the delete, so none of them still points at the freed batch.
        AttachBatchToViews(nullptr);
        // The image shown with the old batch goes with it.
        if (FilterDoc* image = old ? old->GetCurrentImage() : nullptr) {
            old->SetCurrentImage(nullptr);
            // The old batch's shown image is detached from it before being closed, so it is not
            // reached through the batch that is about to be deleted.
            CloseJobDocument(image);
        }
        // The application owns the current batch; old may be null, which delete ignores.
        delete old;
    }
    // A null batch is replaced by a new empty one bound to the frame's batch view.
    BatchDoc* current = batch ? batch : new BatchDoc(m_mainFrame->GetView(MainFrame::kBatchSlot));
    AttachBatchToViews(current);
    current->SetBatchMode(m_batchMode);
    UpdateFrameTitle();
    // The batch panel is shown only in batch mode.
    m_mainFrame->ShowBatchPanel(m_batchMode);
}

// True means the current batch must stay: PromptAddCurrentImage returned true, or AskSaveChanges
// returned false. With no current batch, nothing is asked and false is returned.
bool LattixApp::IsBatchCloseRefused()
{
    if (!m_currentBatch)
        return false;
    if (m_currentBatch->PromptAddCurrentImage())
        return true;
    return !m_currentBatch->AskSaveChanges();
}

bool LattixApp::CloseBatch()
{
    if (IsBatchCloseRefused())
        return false;
    // Outside batch mode the empty batch stays, and true still tells callers they may go on.
    if (m_batchMode) {
        StopPreviewRendering();
        // Force skips the question that was just answered above.
        SetBatchDoc(nullptr, true);
    }
    return true;
}

void LattixApp::NewBatch()
{
    // The new batch is not null, so SetBatchDoc does not ask again.
    if (m_mainFrame && CloseBatch())
        SetBatchDoc(new BatchDoc(m_mainFrame->GetView(MainFrame::kBatchSlot)), false);
}

void LattixApp::SetStartMode(int mode)
{
    // The mode is recorded before the frame check, so it is kept even when the application has no
    // frame yet.
    RecordStartMode(mode);
    auto* app = dynamic_cast<LattixApp*>(wxApp::GetInstance());
    if (!app || !app->m_mainFrame)
        return;
    // Other modes are only recorded. Normal mode leaves batch mode, asking first; batch mode
    // installs a new empty batch.
    if (mode == kNormalStartMode)
        app->SetBatchDoc(nullptr, false);
    else if (mode == kBatchStartMode)
        app->SetBatchDoc(new BatchDoc(app->m_mainFrame->GetView(MainFrame::kBatchSlot)), false);
}

// ------------------------------------------------------------ batch files

bool LattixApp::OpenBatch(const wxString& path, bool askToClose)
{
    if (!m_mainFrame)
        return false;
    // For a missing file, the error is shown and the current batch stays untouched.
    if (!wxFileName::FileExists(path)) {
        ShowOpenFileError(path);
        return false;
    }
    // askToClose is false when the caller has already asked, as OpenBatchDialog does before
    // showing its dialog.
    if (askToClose && IsBatchCloseRefused())
        return false;
    auto* batch = new BatchDoc(m_mainFrame->GetView(MainFrame::kBatchSlot));
    // If the open fails, the new batch is deleted and the current one is kept.
    if (!batch->Open(path)) {
        delete batch;
        return false;
    }
    txBatchView* view = GetBatchView();
    // The list is cleared before the swap, so the old rows are gone and each job of the new batch
    // is added exactly once below.
    if (view)
        view->ClearList();
    SetBatchDoc(batch, false);
    if (view) {
        basalt::DynList<FilterDoc>& jobs = batch->GetJobs();
        // Jobs are added unselected; the selection is updated once at the end.
        for (size_t i = 0; i < jobs.Count(); ++i)
            view->AddJob(jobs.Get(i), false);
    }
    // Only a batch that opened successfully enters the recent history.
    AddToRecentBatches(batch->GetFilename());
    if (view) {
        view->UpdateSelection();
        view->AutoSizeColumns();
    }
    return true;
}

void LattixApp::OpenBatchDialog()
{
    // The question comes before the file dialog, so a refused close never shows the dialog.
    if (IsBatchCloseRefused())
        return;
    wxSystemOptions::SetOption("osx.openfiledialog.always-show-types", 1);
    wxFileDialog dialog(m_mainFrame, Translate("Open Batch"), wxString(), wxString(), BatchDoc::GetFileWildcard(),
                        wxFD_OPEN | wxFD_CHANGE_DIR, wxDefaultPosition, wxDefaultSize, "filedlg");
    basalt::ListNamesThatAreNoText(dialog);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString path = basalt::AcceptedPath(dialog);
    // An empty accepted path opens nothing.
    if (!path.empty())
        OpenBatch(path, false);
}

// ------------------------------------------------------------------ start

bool LattixApp::StartBatch()
{
    BatchDoc* batch = m_currentBatch;
    if (!batch || !m_mainFrame)
        return false;
    // These copies are the settings dialog's initial values. The batch changes only after the
    // dialog is accepted with a non-empty folder.
    wxString folder = batch->m_outputFolder;
    bool createSubfolders = batch->m_createSubfolders;
    wxString format = batch->GetOutputFormat();
    int action = batch->m_fileExistsAction;
    wxArrayString sources;
    basalt::DynList<FilterDoc>& jobs = batch->GetJobs();
    for (size_t i = 0; i < jobs.Count(); ++i) {
        sources.push_back(jobs.Get(i)->GetFilename());
    }
    // If the dialog is cancelled, false is returned with the batch unchanged.
    if (!ShowBatchSettingsDialog(folder, createSubfolders, format, action, sources))
        return false;
    if (folder.empty()) {
        wxMessageBox(wxString::Format(Translate("'%s' is not a valid folder name."), folder));
        return false;
    }

    // The preview stops first: the jobs' output settings change under it.
    BeginLongOperation();
    batch->ApplyOutputSettings(folder, format, action, createSubfolders);
    // Nothing returns between these two calls, so EndLongOperation is always reached after
    // BeginLongOperation.
    const bool result = RunBatchSaveDialog(m_mainFrame, batch);
    EndLongOperation();
    return result;
}

// --------------------------------------------------------- recent batches

wxFileHistory* LattixApp::GetRecentBatches()
{
    // The history is created and loaded from the settings on first use; every recent-batch
    // function reaches it through this getter.
    if (!m_recentBatches) {
        m_recentBatches = new ShownFileHistory(kRecentBatchCount, kFirstRecentBatchId);
        LoadFileHistory(*m_recentBatches, kRecentBatchesGroup);
    }
    return m_recentBatches;
}

void LattixApp::AddToRecentBatches(const wxString& path)
{
    // wxFileHistory moves a path that is already listed to the front instead of adding it twice.
    // The history is saved at once.
    GetRecentBatches()->AddFileToHistory(path);
    SaveRecentBatches();
}

void LattixApp::RemoveFromRecentBatches(const wxString& path)
{
    wxFileHistory* history = GetRecentBatches();
    // Only the first entry whose text matches exactly is removed.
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
    // GetRecentBatches on the line above has created m_recentBatches, so it is not null here.
    m_recentBatches->AddFilesToMenu(menu);
}

void LattixApp::SaveRecentBatches()
{
    // A history that was never created has nothing to save.
    if (m_recentBatches)
        SaveFileHistory(nullptr, *m_recentBatches, kRecentBatchesGroup);
}

bool LattixApp::ReopenLastBatch()
{
    const int mode = GetStartMode();
    // Only the normal and batch start modes reopen a batch.
    if (mode != kNormalStartMode && mode != kBatchStartMode)
        return false;
    wxFileHistory* history = GetRecentBatches();
    // A batch must also have been open at the last exit, as the stored flag (default false)
    // records.
    if (history->GetCount() == 0 || !ReadSettingBool(basalt::kBatchWasOpenKey, false))
        return false;
    // Index 0 holds the most recently added path.
    const wxString newest = history->GetHistoryFile(0);
    if (OpenBatch(newest, true))
        return true;
    // A path that fails to open leaves the history, so the next start does not try it again.
    RemoveFromRecentBatches(newest);
    return false;
}

// ------------------------------------------------- the batch list's commands

void AppBatchCommands::NewBatch() { m_app.NewBatch(); }

// Each command is forwarded to the application object, which owns the current batch.
void AppBatchCommands::OpenBatchDialog() { m_app.OpenBatchDialog(); }

void AppBatchCommands::CloseBatch() { m_app.CloseBatch(); }

void AppBatchCommands::StartBatch() { m_app.StartBatch(); }

void AppBatchCommands::AddImages(txBatchView& view)
{
    wxArrayString paths;
    // A cancelled or empty selection adds nothing and shows no progress.
    if (!qvImageApp::ShowSelectImagesDialog(paths))
        return;
    BeginProgress(basalt::TranslateWithFallback("Adding images...", wxString()), true);
    view.AddFilesAndShowAdditionResults(paths);
    EndProgress();
}

void AppBatchCommands::AddFolder(txBatchView& view, bool includeSubfolders)
{
    // The stored folder is read from the settings only once per object; later calls use
    // m_lastFolder.
    if (!m_lastFolderRead) {
        basalt::string stored;
        basalt::ReadProductString(kBatchAddDirKey, stored, "");
        m_lastFolder = wxString::FromUTF8(stored.c_str());
        m_lastFolderRead = true;
    }
    wxDirDialog dialog(wxTheApp->GetTopWindow(), Translate("Select a folder"), FolderChooserStart(m_lastFolder));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const wxString folder = basalt::AcceptedPath(dialog);
    if (folder.empty())
        return;
    BeginProgress(Translate("Scanning selected folder for images..."), true);
    wxArrayString files;
    // If the scan fails or is cancelled, nothing is added. The folder is still remembered and the
    // progress still ends.
    if (ScanFolderForImages(folder, includeSubfolders, files))
        view.AddFilesAndShowAdditionResults(files);
    m_lastFolder = folder;
    basalt::WriteProductString(kBatchAddDirKey, folder.utf8_str());
    // This is reached on every path after BeginProgress.
    EndProgress();
}
