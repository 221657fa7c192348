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
    bool InitOpenCL() override;
    gfx::OpenCLContext* GetOpenCLContext() const { return m_openCLContext.get(); }
    bool HasOpenCLContext() const override { return m_openCLContext != nullptr; }
    // "<platform>-<device>" of the best device (a processor one only where
    // the GPU optimisation allows it); empty without.
    wxString GetOpenCLDeviceKey() override;
    wxString GetOpenCLDeviceName() override;

    // The image file dialogs (parent: the top window). They start in the
    // folder last chosen in any of them, kept under "FileDir" (the
    // documents folder at first).
    static wxString GetLastFolder();
    static void StoreLastFolder(const wxString& fileName);
    // The next GetLastFolder reads the setting again, as after a restart.
    static void ForgetLastFolder();
    static bool ShowOpenImageDialog(wxString& fileName);
    static bool ShowSelectImagesDialog(wxArrayString& paths);
    // In: the name to propose, shown as the chooser shows it (it takes a
    // name only as valid text), and the format (empty: the first writable
    // one). Out: the file to write and its format, which always match.
    static bool ShowSaveAsDialog(wxString& fileName, wxString& format);

protected:
    std::unique_ptr<gfx::OpenCLContext> m_openCLContext;
    StartupTaskQueue m_startupTasks;
    wxWindowID m_startupRunnerId = wxID_NONE;
};
