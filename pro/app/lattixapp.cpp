/*
 * The application object: it names the program and its units, and InitApp runs start-up in a fixed
 * order: services, log, signal handler, codecs, preferences, the main frame, an optional reopened
 * batch, then queued start-up tasks. Frame, progress and preview calls are passed on to the main
 * frame only while it exists. A file-wide flag pairs BeginLongOperation with EndLongOperation.
 * SIGTERM leads to CloseForTermination, which ends nested loops one per timer tick and closes the
 * frame once only the top loop is left.
 */
#include "app/lattixapp.h"

#include <csignal>
#include <memory>

#include <wx/bmpbndl.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/iconbndl.h>
#include <wx/filehistory.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "app/codeccallbacks.h"
#include "app/commandline.h"
#include "app/opendialogs.h"
#include "app/processingpreferences.h"
#include "basalt/displaylog.h"
#include "basalt/languages.h"
#include "basalt/msgbox.h"
#include "basalt/settings.h"
#include "basalt/thread.h"
#include "batch.h"
#include "common/filter.h"
#include "common/filtercommand.h"
#include "common/filterdoc.h"
#include "common/openimage.h"
#include "common/standardsizes.h"
#include "gfxlib/spanlist.h"
#include "imagecodec/codecregistry.h"
#include "mainframe/mainframe.h"
#include "mainframe/mainpanelviews.h"

namespace {

// Read by GetStartMode and written only through RecordStartMode, so the mode is shared by every
// instance and can be set before one exists.
int g_startMode = kNormalStartMode;
// Not a counter: any number of BeginLongOperation calls are undone by a single EndLongOperation.
bool g_previewSuspended = false;

constexpr int kMaxPixelDimension = 1000000;
// How soon an end the system asked for looks again whether the dialogs'
// loops have returned.
constexpr int kEndRetryMs = 50;

// Installed for SIGTERM in InitApp; the cast yields null when no application exists or it is not a
// LattixApp, and the signal is then ignored.
void OnTerminationSignal(int)
{
    if (auto* app = dynamic_cast<LattixApp*>(wxApp::GetInstance()))
        app->CloseForTermination();
}

} // namespace

LattixApp::LattixApp()
{
    // An empty timestamp format leaves log messages without a time prefix.
    wxLog::SetTimestamp(wxString());
    SetVendorName("Quorvane");
    SetAppName("Tarvex Pro 5");
    SetSizeUnitMode(3);
    // Depends on the size unit mode set on the line before.
    m_defaultSizeUnit = ::GetDefaultSizeUnit(GetSizeUnitMode());
    m_defaultDensityUnit = ::GetDefaultResolutionUnit();
    m_settingKeys = std::make_unique<basalt::SettingKeyTable>(basalt::kAppSettingKeys, basalt::kAppSettingKeyCount);
    RecordStartMode(g_startMode);
}

LattixApp::~LattixApp()
{
    // The refusal exists only after CloseForTermination ran, and it is unregistered before the
    // unique_ptr destroys it.
    if (m_dialogRefusal)
        m_dialogRefusal->Unregister();
    delete m_recentBatches;
    delete m_currentBatch;
    ClearStandardSizes();
    codec::UnregisterAllCodecs();
    Filter::UnregisterAll();
    delete m_commandProcessor;
    // Services are detached last, after the batches, codecs, filters and command processor are
    // gone.
    UninstallServices();
}

void LattixApp::InstallServices()
{
    basalt::SetAppServices(this);
    SetInterfaceServices(&m_interfaceServices);
}

void LattixApp::UninstallServices()
{
    // Cleared only while they still point at this instance, so services another instance installed
    // are left alone.
    if (basalt::GetAppServices() == this)
        basalt::SetAppServices(nullptr);
    if (GetInterfaceServices() == &m_interfaceServices)
        SetInterfaceServices(nullptr);
}

bool LattixApp::InitApp()
{
    // Comes first, so everything set up below runs with the services already installed.
    InstallServices();
    m_log = std::make_unique<basalt::AppDisplayLog>();
    SetSignalHandler(SIGTERM, OnTerminationSignal);

    codec::EnableExtendedPixelFormats();
    SetMaxPixelDimension(kMaxPixelDimension);
    InitHook();
    basalt::InitLanguage("");
    LoadStandardSizes();
    InstallCodecCallbacks();
    RegisterImageCodecs();
    {
        // Scoped so the configuration object is destroyed as soon as the resize methods are built
        // from it.
        std::unique_ptr<wxFileConfig> store(basalt::CreateProductConfig());
        CreateResizeMethods(store.get());
    }
    LoadPreferences();
    ConfigureJobParser(m_cmdLineParser, LogoText(GetAppDisplayName(), GetVersionText(), GetBuildDate()));

    const wxArrayString args = ProgramArguments(argv.GetArguments());
    const wxString fileToOpen = FileArgument(args);
    // Start mode switches are looked at only when no file is named; kNoStartMode means none was
    // given, and the recorded mode then stays.
    if (fileToOpen.empty()) {
        const int mode = ProbeStartModeSwitches(args);
        if (mode != kNoStartMode)
            SetStartMode(mode);
    }

    m_mainFrame = new MainFrame(nullptr);
    SetFrameIcon();
    m_mainFrame->RestoreGeometry(false, wxString());
    // A null batch means normal mode with a new implicit batch, without forcing past the user.
    SetBatchDoc(nullptr, false);

    // Short-circuits: the last batch is reopened only when no file argument was given.
    const bool batchReopened = fileToOpen.empty() && ReopenLastBatch();

    LoadProcessingPreferences();
    UpdateFrameTitle();
    StopPreviewRendering();
    m_mainFrame->Show();
    QueueStartupWork(fileToOpen, UnopenableFileArgument(args), batchReopened);
    // Recorded after start-up, so IsAtTopLoop stays false until here and a termination during
    // start-up keeps retrying.
    m_startLoop = wxEventLoopBase::GetActive();
    m_started = true;
    return true;
}

void LattixApp::QueueStartupWork(const wxString& fileToOpen, const wxString& unopenable, bool batchReopened)
{
    // Reported as opening any file reports it; start-up then goes on as
    // without a file.
    if (!unopenable.empty())
        QueueStartupTask(new OpenAtStartupTask(unopenable, ImageKind::Photo));
    // The named file, or else the example, is opened only when no batch came back and no image is
    // selected.
    if (!batchReopened && GetSelectedImageCount() == 0) {
        if (!fileToOpen.empty())
            QueueStartupTask(new OpenAtStartupTask(fileToOpen, ImageKind::Photo));
        else if (const wxString example = m_mainFrame->GetExampleImagePath(); !example.empty())
            QueueStartupTask(new OpenAtStartupTask(example, ImageKind::Example));
    }
    QueueStartupTask(new ShowBenchmarkTask(m_mainFrame));
    QueueStartupTask(new ShowCheckForUpdatesTask);
}

void LattixApp::SetFrameIcon()
{
    // The icon is left unset when the SVG is missing; otherwise the five sizes are all drawn from
    // the one bundle.
    const wxString path = GetResourcesFolder() + "/tarvex.svg";
    if (!wxFileName::FileExists(path))
        return;
    const wxBitmapBundle icon = wxBitmapBundle::FromSVGFile(path, wxSize(64, 64));
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64, 128})
        icons.AddIcon(icon.GetIcon(wxSize(size, size)));
    m_mainFrame->SetIcons(icons);
}

int LattixApp::OnExit()
{
    Filter::SaveDefaultPresets();
    basalt::IxaThread::ShutdownThreading();
    gfx::SpanList::FreeNodePool();
    // Busy cursors nest, so this pops every one still outstanding before exit.
    while (wxIsBusy())
        wxEndBusyCursor();
    return txAppBase::OnExit();
}

wxWindow* LattixApp::GetMainWindow() const { return m_mainFrame; }

qvCommandProcessor* LattixApp::GetCommandProcessor()
{
    // Made on first use and deleted in the destructor.
    if (!m_commandProcessor)
        m_commandProcessor = new qvCommandProcessor;
    return m_commandProcessor;
}

wxString LattixApp::GetBuildDate() const { return BuildDate(); }

wxString LattixApp::GetArgumentText()
{
    // Built once and cached; later calls return the same text.
    if (!m_argumentTextMade) {
        m_argumentText = JoinArguments(ProgramArguments(argv.GetArguments()));
        m_argumentTextMade = true;
    }
    return m_argumentText;
}

// ---------------------------------------------------------------- batches

int LattixApp::GetSelectedImageCount() const
{
    return m_currentBatch ? int(m_currentBatch->GetSelectedCount()) : 0;
}

FilterDoc* LattixApp::GetSingleSelectedJob() const
{
    return m_currentBatch ? m_currentBatch->GetSingleSelectedDoc() : nullptr;
}

txMethodSettings* LattixApp::GetCurrentMethodSettings() { return m_interfaceServices.GetMethodViewSettings(); }

void LattixApp::ReleaseDocuments()
{
    delete m_currentBatch;
    m_currentBatch = nullptr;
    DeleteDocManager();
}

void LattixApp::RecordStartMode(int mode) { g_startMode = mode; }

int LattixApp::GetStartMode() { return g_startMode; }

void LattixApp::ShowOpenFileError(const wxString& fileName)
{
    wxFileName name(fileName);
    name.MakeAbsolute();
    basalt::ShowWarningMessage(DescribeOpenFailure(name.GetFullPath(), UnopenableFileReason(fileName)),
                               GetMainWindow());
}

// ----------------------------------------------------------- title, frame

void LattixApp::UpdateFrameTitle()
{
    if (!m_mainFrame)
        return;
    wxString batchText;
    // For example, in batch mode with a modified batch named "Trip" and one selected job "a.jpg",
    // the title is "a.jpg - Trip*"; outside batch mode with zero or several images selected it is
    // GetTitleText().
    if (m_batchMode && m_currentBatch) {
        batchText = m_currentBatch->GetUserReadableName();
        if (m_currentBatch->IsModified())
            batchText += "*";
    }
    wxString imageText;
    const bool oneImage = GetSelectedImageCount() == 1;
    if (oneImage) {
        if (FilterDoc* job = GetSingleSelectedJob())
            imageText = wxFileName(job->GetFilename()).GetFullName();
    }
    wxString title;
    if (m_batchMode && m_currentBatch)
        title = oneImage ? imageText + " - " + batchText : batchText;
    else
        title = oneImage ? imageText : GetTitleText();
    m_mainFrame->SetTitleAndFile(title);
}

void LattixApp::ShowProgress()
{
    if (m_mainFrame)
        m_mainFrame->ShowProgress();
}

void LattixApp::SetProgress(float fraction)
{
    if (m_mainFrame)
        m_mainFrame->SetProgress(fraction);
}

void LattixApp::HideProgress()
{
    if (m_mainFrame)
        m_mainFrame->HideProgress();
}

void LattixApp::ShowToolBar(bool show)
{
    if (!m_mainFrame)
        return;
    // When showing, the bar is hidden first, so the show is always a change even if it was already
    // visible; Layout then places the frame's contents anew.
    if (show)
        m_mainFrame->ShowToolBar(false);
    m_mainFrame->ShowToolBar(show);
    m_mainFrame->Layout();
}

// ---------------------------------------------------------------- preview

void LattixApp::StopPreviewRendering()
{
    if (m_mainFrame)
        StopNavigatorRendering(*m_mainFrame);
}

void LattixApp::EnableDelayedPreviewRendering(bool enabled)
{
    if (m_mainFrame)
        SetNavigatorDelayedRendering(*m_mainFrame, enabled);
}

void LattixApp::BeginLongOperation()
{
    // Repeated calls do nothing, and without a frame no suspension is recorded.
    if (g_previewSuspended || !m_mainFrame)
        return;
    StopPreviewRendering();
    g_previewSuspended = true;
}

void LattixApp::EndLongOperation()
{
    if (!g_previewSuspended)
        return;
    if (m_mainFrame) {
        // A job-changed hint sent to the navigator restarts its rendering; the flag is cleared
        // even when no frame or navigator is left.
        if (wxView* navigator = m_mainFrame->GetView(MainFrame::kNavigatorSlot)) {
            txUpdateViewHint restart(HINT_JOB_CHANGED, nullptr);
            navigator->OnUpdate(nullptr, &restart);
        }
    }
    g_previewSuspended = false;
}

bool LattixApp::IsPreviewSuspended() const { return g_previewSuspended; }

void LattixApp::CloseForTermination()
{
    // Code under a nested loop goes on with its windows and documents once
    // the loop returns: the frame goes only when none runs, each ended
    // from the innermost out, and no new question comes up meanwhile.
    if (!m_dialogRefusal) {
        // Only on the first call: dialogs are refused and start-up tasks stop from here, and
        // IsEnding turns true.
        m_dialogRefusal = std::make_unique<DialogRefusal>();
        m_dialogRefusal->Register();
        m_startupTasks.Stop();
    }
    // Each pass ends one loop, the innermost, and then re-enters through a single-shot 50 ms timer
    // until no nested loop is left.
    if (!IsAtTopLoop()) {
        EndInnermostLoop();
        if (!m_endTimer) {
            m_endTimer = std::make_unique<wxTimer>();
            m_endTimer->Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CloseForTermination(); });
        }
        m_endTimer->StartOnce(kEndRetryMs);
        return;
    }
    // When the frame is already gone or closed, the main loop is ended directly.
    if (m_mainFrame && !MainFrame::IsClosed())
        m_mainFrame->Close(true);
    else
        ExitMainLoop();
}

bool LattixApp::IsAtTopLoop() const { return m_started && !IsInNestedLoop(m_startLoop); }

// Stays true until destruction, since nothing resets the refusal.
bool LattixApp::IsEnding() const { return m_dialogRefusal != nullptr; }
