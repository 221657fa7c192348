// What the main frame's menu commands and tools do: most hand over to the
// navigator, the batch panel, the application or a dialog; Save As picks
// the output file and format and runs the save.
#include <wx/cmdproc.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/menu.h>

#include "app/lattixapp.h"
#include "app/txappservices.h"
#include "basalt/msgbox.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/filterdoc.h"
#include "controls/batchview.h"
#include "guicontrols/saveoptions.h"
#include "imagecodec/codecregistry.h"
#include "mainframe/aboutbox.h"
#include "mainframe/mainframe.h"
#include "panels/prefsdialog.h"
#include "panels/tximagenavigator.h"
#include "resizers/savedialog.h"
#include "update/updatecheck.h"

using basalt::Translate;

namespace {

// Set as the job's file-exists action by SaveJob.
constexpr int kOverwriteExisting = 2;

qvApp* GetQvApp() { return dynamic_cast<qvApp*>(wxApp::GetInstance()); }

// The application's current batch comes first; the navigator's document is the fallback. The
// result is null when neither is a BatchDoc.
BatchDoc* CurrentBatch(const MainFrame& frame)
{
    if (BatchDoc* batch = GetTxAppServices().GetCurrentBatch())
        return batch;
    return frame.m_navigator ? dynamic_cast<BatchDoc*>(frame.m_navigator->GetDocument()) : nullptr;
}

// Null unless exactly one job is selected, so single-job commands do nothing for zero or several
// jobs.
FilterDoc* SingleSelectedJob(const MainFrame& frame)
{
    BatchDoc* batch = CurrentBatch(frame);
    return batch && batch->GetSelectedCount() == 1 ? batch->GetSingleSelectedDoc() : nullptr;
}

// The About box's credits: the libraries the program stands on, and the
// example photograph.
wxArrayString AboutNames()
{
    wxArrayString names;
    names.push_back("The wxWidgets developers");
    names.push_back("The libjpeg-turbo, libpng and LibTIFF projects");
    names.push_back("Marti Maria (Little CMS) and the Exiv2 team");
    return names;
}

wxArrayString PhotoCredits()
{
    wxArrayString credits;
    credits.push_back("Example photograph \"Picos de Europa\" by Aitzol Berasategi (2018),");
    credits.push_back("licensed under CC BY 4.0; scaled down");
    return credits;
}

} // namespace

// ------------------------------------------------------------------- open

void MainFrame::OnOpen(wxCommandEvent&)
{
    wxString path;
    // A cancelled dialog opens nothing.
    if (qvImageApp::ShowOpenImageDialog(path))
        GetTxAppServices().OpenImage(wxFileName(path).GetFullPath(), ImageKind::Photo);
}

void MainFrame::OpenExampleImage()
{
    // Without the file this does nothing silently; OnCommand checks first and shows the warning.
    const wxString path = GetExampleImagePath();
    if (!path.empty())
        GetTxAppServices().OpenImage(path, ImageKind::Example);
}

// ---------------------------------------------------------------- save as

void MainFrame::OnSaveAs(wxCommandEvent&) { SaveImageAskName(); }

bool MainFrame::SaveImageAskName()
{
    // With no single job there is nothing to save, and true is returned, which is not a failure.
    FilterDoc* job = SingleSelectedJob(*this);
    if (!job)
        return true;
    wxFileName proposed = job->GetSaveFolder();
    proposed.SetName(wxFileName(job->GetFilename()).GetName());
    wxString fileName = proposed.GetFullPath();
    wxString format = m_outputFormat;
    const codec::ImageInfo& info = job->GetImage().GetInfo();
    // Cancelling either dialog returns false and leaves m_outputFormat unchanged; the chosen
    // format is remembered only after both dialogs succeed.
    if (!qvImageApp::ShowSaveAsDialog(fileName, format))
        return false;
    if (!ShowSaveOptionsDialog(this, format, false, &info))
        return false;
    m_outputFormat = format;
    // A job beyond the maximum output size needs a format whose extension supports large images.
    // This check comes after the format is remembered, so a rejected format is still proposed next
    // time.
    if (job->ExceedsMaxOutputSize() && !codec::ExtensionSupportsLargeImages(format.utf8_str().data())) {
        wxLogError("%s", Translate("The selected output format does not support large images."));
        return false;
    }
    return SaveJob(fileName, format, false);
}

bool MainFrame::SaveJob(const wxString& fileName, const wxString& format, bool forPrint)
{
    TxAppServices& app = GetTxAppServices();
    // Previews stay suspended until this scoped object goes at the return.
    PreviewSuspender suspended(app);
    FilterDoc* job = SingleSelectedJob(*this);
    if (!job)
        return true;
    const wxFileName keptName = job->GetOutputFileName();
    const wxString keptFormat = job->GetOutputFormat();
    const int keptAction = job->GetFileExistsAction();
    // The old output settings are copied first; then the job is pointed at the chosen file and
    // format and set to overwrite.
    job->SetOutputFileName(wxFileName(fileName));
    job->SetOutputFormat(format);
    job->SetFileExistsAction(kOverwriteExisting);
    app.StopPreviewRendering();
    const bool saved = RunSaveDialog(this, CurrentBatch(*this), forPrint);
    // Only a save for printing restores the old settings; after Save As the job keeps the new
    // file, format and overwrite action.
    if (forPrint) {
        job->SetOutputFileName(keptName);
        job->SetOutputFormat(keptFormat);
        job->SetFileExistsAction(keptAction);
    }
    return saved;
}

// ---------------------------------------------------------------- about

void MainFrame::OnAbout(wxCommandEvent&)
{
    // Without a qvApp, no About box is shown.
    if (qvApp* app = GetQvApp())
        app->ShowAbout(this, app->GetFullProductName(), PhotoCredits(), AboutNames());
}

// ------------------------------------------------------------- commands

void MainFrame::OnRecentBatch(int index)
{
    wxFileHistory* history = GetTxAppServices().GetRecentBatches();
    // The index counts from 0 in the history; an index outside it is ignored.
    if (history && index >= 0 && size_t(index) < history->GetCount())
        GetTxAppServices().OpenBatch(history->GetHistoryFile(size_t(index)), true);
}

void MainFrame::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Recent batch ids are a block of kRecentBatchCount ids starting at kFirstRecentBatchId, so
    // kFirstRecentBatchId + 2 opens history entry 2.
    if (id >= kFirstRecentBatchId && id < kFirstRecentBatchId + kRecentBatchCount) {
        OnRecentBatch(id - kFirstRecentBatchId);
        return;
    }
    // This range includes both ends, unlike the recent batch range. The event is consumed here
    // even when there is no panel.
    if (id >= kBatchMenuFirstId && id <= kBatchMenuLastId) {
        // Only the panel's own handlers: an id it does not know must not
        // come back up to the frame.
        if (m_batchView && m_batchView->GetPanel())
            m_batchView->GetPanel()->ProcessWindowEventLocally(event);
        return;
    }
    switch (id) {
    case wxID_UNDO:
    case wxID_REDO:
        // Acts on the single selected job's command processor; with no single job, the event still
        // ends here.
        if (FilterDoc* job = SingleSelectedJob(*this)) {
            if (wxCommandProcessor* commands = job->GetCommandProcessor())
                id == wxID_UNDO ? commands->Undo() : commands->Redo();
        }
        return;
    case wxID_HELP:
        if (qvApp* qv = GetQvApp())
            qv->ShowHelp();
        return;
    case wxID_PREFERENCES: ShowPreferencesDialog(this); return;
    case kOpenExampleImageId:
        // Checked here so that a missing file brings a warning, which OpenExampleImage alone would
        // not give.
        if (GetExampleImagePath().empty())
            basalt::ShowWarningMessage(Translate("Could not find example image."), this);
        else
            OpenExampleImage();
        return;
    case kClearRecentBatchesId: ClearRecentBatches(); return;
    case kUpdatePreviewId:
        if (m_navigator)
            m_navigator->NotifyViewChanged();
        return;
    // Passes on the check item's new state.
    case kAutoPreviewId: SetAutoPreview(event.IsChecked()); return;
    case kCheckForUpdatesId:
        if (qvApp* qv = GetQvApp())
            DoCheckForUpdatesDialog(qv->GetAppName(), qv->GetVersionText(), wxString());
        return;
    case kSupportPageId:
        if (qvApp* qv = GetQvApp())
            qv->OpenSupportPage();
        return;
    case kHomePageId:
        if (qvApp* qv = GetQvApp())
            qv->OpenHomePage();
        return;
    default: break;
    }
    // Without a navigator, or for an id outside the kSelectToolId to kResetImageId block, the
    // event is skipped so other handlers can take it. The switch below relies on every tool id
    // lying in that block.
    if (!m_navigator || id < kSelectToolId || id > kResetImageId) {
        event.Skip();
        return;
    }
    switch (id) {
    case kSelectToolId: m_navigator->SetToolMode(wxImageNavigator::kSelectionTool); break;
    case kCropId: m_navigator->CropToSelection(true); break;
    case kDeselectId: m_navigator->ClearSelection(); break;
    case kFlipHorizontalId: m_navigator->FlipHorizontal(); break;
    case kFlipVerticalId: m_navigator->FlipVertical(); break;
    case kRotateLeftId: m_navigator->RotateLeft(); break;
    case kRotateRightId: m_navigator->RotateRight(); break;
    case kResetImageId: m_navigator->ResetImage(); break;
    }
}
