#include "app/qvimageapp.h"

#include <wx/image.h>
#include <wx/window.h>

#include "common/enginestartup.h"
#include "common/globalprogress.h"
#include "gfxlib/openclcontext.h"
#include "panels/gpudevice.h"

qvImageApp::qvImageApp() = default;

qvImageApp::~qvImageApp() = default;

bool qvImageApp::OnInit()
{
    const bool ok = qvApp::OnInit();
    if (!ok)
        return false;
    // Posted only now: a box that start-up shows (a reopened batch that is
    // gone) runs an event loop of its own, which would run the tasks before
    // any was queued. Dispatched when the main loop starts.
    m_startupRunnerId = wxWindow::NewControlId();
    Bind(wxEVT_MENU, &qvImageApp::RunStartupTasks, this, m_startupRunnerId);
    QueueEvent(new wxCommandEvent(wxEVT_MENU, m_startupRunnerId));
    InitOpenCL();
    return true;
}

void qvImageApp::QueueStartupTask(DoAtStartupTask* task) { m_startupTasks.Queue(task); }

void qvImageApp::RunStartupTasks(wxCommandEvent&)
{
    // One task per event: between two tasks the loop runs, and with it an
    // end the system asked for meanwhile, which stops the tasks left (the
    // signal comes through the loop). A signal caught while the task before
    // ran is handled first, before the loop would get to it: the next task
    // may show a question at once.
    CheckSignal();
    if (m_startupTasks.RunNext(*this) && !m_startupTasks.IsEmpty()) {
        QueueEvent(new wxCommandEvent(wxEVT_MENU, m_startupRunnerId));
        return;
    }
    // Once per run: tasks queued later wait for nothing.
    Unbind(wxEVT_MENU, &qvImageApp::RunStartupTasks, this, m_startupRunnerId);
}

void qvImageApp::RegisterImageCodecs()
{
    // The toolkit's own handlers, for the interface's bitmaps (once).
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // TIFF, PNG, JPEG, BMP, TGA, GIF, then the in-memory format.
    InitializeEngine();
    // Long main-thread work (folder scans, batch loading) shows progress
    // and can be cancelled.
    GlobalProgress::Enable();
}

bool qvImageApp::InitOpenCL()
{
    if (!UsesOpenCL())
        return false;
    m_openCLContext = std::make_unique<gfx::OpenCLContext>();
    if (m_openCLContext->GetPlatformCount() > 0)
        return true;
    m_openCLContext.reset();
    return false;
}

wxString qvImageApp::GetOpenCLDeviceKey()
{
    if (!m_openCLContext || !m_openCLContext->InitBestDevice(IsProcessorDeviceAllowed()))
        return wxString();
    return wxString::FromUTF8(m_openCLContext->GetPlatformName()) + "-" +
           wxString::FromUTF8(m_openCLContext->GetDeviceName());
}

wxString qvImageApp::GetOpenCLDeviceName()
{
    if (!m_openCLContext || !m_openCLContext->InitBestDevice(IsProcessorDeviceAllowed()))
        return wxString();
    return wxString::FromUTF8(m_openCLContext->GetDeviceName());
}
