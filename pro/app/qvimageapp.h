#pragma once
// The maker's image-application base: runs the start-up tasks once the
// event loop starts, registers the image codecs, and keeps the shared
// OpenCL context when an OpenCL device is present.
#include <memory>

#include <wx/arrstr.h>

#include "app/qvapp.h"
#include "app/startuptasks.h"

namespace gfx {
class OpenCLContext;
}

class qvImageApp : public qvApp {
public:
    qvImageApp();
    ~qvImageApp() override;

    bool OnInit() override;

    // The application owns the task from now on.
    void QueueStartupTask(DoAtStartupTask* task);
    void RunStartupTasks(wxCommandEvent& event);

    void RegisterImageCodecs();
    virtual bool UsesOpenCL() const { return false; }
    bool InitOpenCL();
    gfx::OpenCLContext* GetOpenCLContext() const { return m_openCLContext.get(); }
    // "<platform>-<device>" of the best non-processor device; empty without.
    wxString GetOpenCLDeviceKey();

    static bool ShowSelectImagesDialog(wxArrayString& paths);

protected:
    std::unique_ptr<gfx::OpenCLContext> m_openCLContext;
    StartupTaskQueue m_startupTasks;
};
