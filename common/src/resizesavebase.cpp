#include "common/resizesavebase.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>

#include "basalt/filesys.h"
#include "basalt/systempath.h"
#include "basalt/translate.h"
#include "common/filterdoc.h"
#include "common/interfaceservices.h"
#include "common/txfilterhost.h"
#include "imagecodec/outputfile.h"

namespace {
constexpr int kFileExistsSkip = 0;
constexpr int kFileExistsUniqueName = 1;
constexpr uint32_t kCreatorCode = 0x3842494D;  // '8BIM'

// Paths here are the UTF-8 of their text, as the file system takes them.
bool PathExists(const std::string& path)
{
    struct stat status;
    return ::lstat(basalt::SystemPath(path.c_str()).c_str(), &status) == 0;
}

wxString Shown(const std::string& path) { return basalt::DisplayPath(wxString::FromUTF8(path)); }
}  // namespace

ResizeSaveBase::ResizeSaveBase(bool threaded)
    : ResizeBase(threaded, threaded), m_fileSys(basalt::wxIxaFileSys::New())
{
    const ProcessingPreferences preferences = GetProcessingPreferences();
    m_threadPreference = preferences.saveThreads;
    txFilterRegistry::SetWorkerThreadCount(preferences.saveThreads == 0 ? -1 : preferences.saveThreads);
    SetRenderThreadPriority(preferences.savePriority);
}

ResizeSaveBase::~ResizeSaveBase()
{
    // The run's thread may still use this object's output state.
    m_abort.store(true);
    EndThread();
    RemoveTemporary();
    basalt::DeleteFileSys(m_fileSys);
}

bool ResizeSaveBase::Prepare()
{
    if (!m_job->IsFileOutput())
        return true;
    if (m_job->OutputWouldOverwriteSource())
        return false;
    if (!m_job->OutputFileExists())
        return true;
    switch (m_job->GetFileExistsAction()) {
    case kFileExistsSkip:
        m_skipped.store(true);
        wxLogWarning(basalt::Translate("'%s' was skipped because the file exists."),
                     basalt::DisplayPath(m_job->GetOutputFilePath()));
        return false;
    case kFileExistsUniqueName: {
        const wxFileName original = m_job->GetOutputFileName();
        wxFileName candidate = original;
        for (long n = 1; n < 1000000; ++n) {
            candidate.SetName(wxString::Format("%s%ld", original.GetName(), n));
            if (!candidate.FileExists())
                break;
        }
        m_job->SetOutputFileName(candidate);
        return true;
    }
    default:
        return true;
    }
}

basalt::IxaFile* ResizeSaveBase::CreateOutputFile(uint32_t typeCode)
{
    const wxString targetText = m_job->GetOutputFilePath();
    const std::string target = basalt::Utf8Path(targetText);
    if (target.empty() || basalt::SystemPath(targetText).empty()) {
        wxLogError(basalt::Translate("Unable to create the file '%s'."), basalt::DisplayPath(targetText));
        return nullptr;
    }
    // Temporary files of this target whose run died (their lock is free)
    // go; a live run's is locked and stays, and so does every other file.
    codec::RemoveDeadRunLeftovers(target);
    // This run's own file is locked for as long as it writes.
    basalt::IxaFile* file = nullptr;
    if (m_partFile.Create(target)) {
        m_temporaryPath = m_partFile.GetPath();
        m_targetPath = target;
        file = m_fileSys->Create(m_temporaryPath.c_str(), kCreatorCode, typeCode);
        if (!file)
            RemoveTemporary();
    }
    if (!file)
        wxLogError(basalt::Translate("Unable to create the file '%s'."),
                   Shown(m_temporaryPath.empty() ? target : m_temporaryPath));
    return file;
}

void ResizeSaveBase::RemoveTemporary()
{
    if (!m_temporaryPath.empty())
        ::unlink(basalt::SystemPath(m_temporaryPath.c_str()).c_str());
    m_temporaryPath.clear();
    m_partFile.Release();
}

void ResizeSaveBase::DoProcessCleanUp()
{
    if (m_temporaryPath.empty())
        return;  // "plugin", or nothing was created
    if (!m_result.load()) {
        RemoveTemporary();
        return;
    }
    // One rename replaces the target atomically; the target is never
    // removed first, so a failed rename leaves it as it was.
    if (::rename(basalt::SystemPath(m_temporaryPath.c_str()).c_str(), basalt::SystemPath(m_targetPath.c_str()).c_str()) ==
        0) {
        m_temporaryPath.clear();
        m_partFile.Release();
        return;
    }
    m_result.store(false);
    if (PathExists(m_targetPath)) {
        // Something in the way that cannot be replaced (a folder, a
        // protected entry): the finished result stays beside it.
        wxLogError(basalt::Translate("Unable to remove the file '%s'."), Shown(m_targetPath));
        m_temporaryPath.clear();
        m_partFile.Release();
    } else {
        wxLogError(basalt::Translate("Unable to rename '%s' to '%s'."), Shown(m_temporaryPath), Shown(m_targetPath));
        RemoveTemporary();
    }
}
