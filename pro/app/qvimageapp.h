#pragma once
// The maker's image-application base: runs the start-up tasks once the
// event loop starts, registers the image codecs, and keeps the shared
// OpenCL context when an OpenCL device is present.
#include <memory>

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
    bool InitOpenCL() override;
    gfx::OpenCLContext* GetOpenCLContext() const { return m_openCLContext.get(); }
    bool HasOpenCLContext() const override { return m_openCLContext != nullptr; }
    // "<platform>-<device>" of the best device (a processor one only where
    // the GPU optimisation allows it); empty without.
    wxString GetOpenCLDeviceKey() override;
    wxString GetOpenCLDeviceName() override;

protected:
    std::unique_ptr<gfx::OpenCLContext> m_openCLContext;
    StartupTaskQueue m_startupTasks;
};
