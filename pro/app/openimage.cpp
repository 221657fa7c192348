// How a photo becomes the current job, and how paths handed over by the
// system or dropped on the frame are sorted into files and folders.
#include <memory>

#include <wx/filename.h>
#include <wx/log.h>

#include "app/imagefolderscan.h"
#include "app/lattixapp.h"
#include "basalt/translate.h"
#include "batch.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/globalprogress.h"
#include "common/methodsettings.h"
#include "basalt/sizeunits.h"
#include "controls/batchview.h"
#include "mainframe/mainframe.h"

namespace {

// The job's first size: the whole (cropped) source width in the unit, so
// that it starts at 100 per cent with the height following the aspect.
void SetFullWidth(FilterDoc& job, SizeUnit unit)
{
    int width = 0, height = 0;
    txImage& image = job.GetImage();
    image.GetCroppedSize(width, height);
    double value = 0;
    if (IsUnitInMode(unit, 0) || IsPercentUnit(unit)) {
        value = ConvertPixelSizeToUnit(true, unit, width, width);
    } else {
        double resolution = image.GetInfo().GetXResolution();
        if (!(resolution > 0))
            resolution = 72;
        value = PixelsToPrintLength(unit, width, resolution);
    }
    job.SetWidthInUnit(unit, value);
    job.KeepLeadingDimension();
}

} // namespace

FilterDoc* LattixApp::LoadJobForDisplay(const wxString& path)
{
    FilterDoc* job = CreateJobDocument(m_currentBatch);
    if (!job)
        return nullptr;
    const bool headerRead = job->LoadImage(path, wxString());
    if (headerRead && job->GetImage().PrepareForDisplay(basalt::PixelFormat(0), true))
        return job;
    // An unreadable header was logged with the file named and the reason;
    // a failed read of the pixels logged only its reason.
    if (headerRead)
        wxLogError(basalt::Translate("Could not open file '%s'."), path);
    wxLog::FlushActive();
    CloseJobDocument(job);
    return nullptr;
}

void LattixApp::OpenImage(const wxString& path, ImageKind kind)
{
    if (!m_mainFrame || !m_currentBatch)
        return;
    StopPreviewRendering();
    // Read first: a file that cannot be opened leaves the batch list's
    // selection and the current image as they were.
    FilterDoc* job = LoadJobForDisplay(path);
    if (!job)
        return;
    // Read while the program was asked to end: the views are not given an
    // image that the closing frame would delete under them.
    if (IsEnding()) {
        CloseJobDocument(job);
        return;
    }
    if (m_mainFrame->GetBatchView())
        m_mainFrame->GetBatchView()->DeselectAll();
    if (kind != ImageKind::Example)
        m_mainFrame->AddRecentImage(path);
    SetFullWidth(*job, SizeUnit(GetDefaultSizeUnit()));
    const std::unique_ptr<txMethodSettings> shown(GetCurrentMethodSettings());
    SetJobMethod(job, shown.get());

    if (FilterDoc* previous = m_currentBatch->GetCurrentImage())
        CloseJobDocument(previous);
    m_currentBatch->SetCurrentImage(job);
    txUpdateViewHint everything(HINT_EVERYTHING, nullptr);
    m_currentBatch->UpdateAllViews(nullptr, &everything);
    UpdateFrameTitle();
}

void LattixApp::OpenDroppedPaths(const wxArrayString& paths)
{
    if (paths.empty())
        return;
    BeginProgress(basalt::Translate("Scanning selected folder for images..."), true);
    wxArrayString files;
    for (const wxString& path : paths) {
        if (wxFileName::FileExists(path)) {
            files.push_back(path);
        } else if (!ScanFolderForImages(path, true, files)) {
            EndProgress();
            return;
        }
    }
    // In batch mode the batch view adds the images and reports the rest; in
    // normal mode only the first file opens.
    if (m_batchMode && m_currentBatch) {
        if (txBatchView* view = GetBatchView())
            view->AddFilesAndShowAdditionResults(files);
    } else {
        for (const wxString& file : files) {
            if (wxFileName::FileExists(file)) {
                EndProgress();
                OpenImage(file, ImageKind::Photo);
                return;
            }
        }
    }
    EndProgress();
}
