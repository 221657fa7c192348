#include "common/resizesavebase.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "basalt/filesys.h"
#include "common/filterdoc.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/outputfile.h"

namespace {
constexpr int kFileExistsSkip = 0;
constexpr int kFileExistsUniqueName = 1;
constexpr uint32_t kCreatorCode = 0x3842494D;  // '8BIM'
}  // namespace

ResizeSaveBase::ResizeSaveBase() : m_fileSys(basalt::wxIxaFileSys::New()) {}

ResizeSaveBase::~ResizeSaveBase()
{
    Abort();
    m_temporary.reset();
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
    if (!m_job->IsFileOutput())
        return nullptr;
    const wxString target = m_job->GetOutputFilePath();
    m_temporary = std::make_unique<codec::TemporaryOutputFile>(m_fileSys, target.utf8_str());
    // A ".part" file that already exists belongs to someone else (another
    // run, a copy in progress): claim the name exclusively so it is never
    // overwritten or removed by this run.
    const int fd = ::open(m_temporary->GetTemporaryPath(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    basalt::IxaFile* file = nullptr;
    if (fd >= 0) {
        ::close(fd);
        file = m_temporary->Create(kCreatorCode, typeCode);
        if (!file)
            ::unlink(m_temporary->GetTemporaryPath());
    }
    if (!file) {
        wxLogError(_("Unable to create the file '%s'."), wxString::FromUTF8(m_temporary->GetTemporaryPath()));
        m_temporary.reset();
    }
    return file;
}

void ResizeSaveBase::DoProcessCleanUp()
{
    if (!m_temporary)
        return;
    if (m_result.load()) {
        // One rename replaces the target atomically; the target is never
        // removed first, so a failed rename leaves it as it was.
        if (!m_temporary->Commit()) {
            wxLogError(_("Unable to rename '%s' to '%s'."), wxString::FromUTF8(m_temporary->GetTemporaryPath()),
                       wxString::FromUTF8(m_temporary->GetTargetPath()));
            m_result.store(false);
            m_temporary->Discard();
        }
    } else {
        m_temporary->Discard();
    }
    m_temporary.reset();
}
