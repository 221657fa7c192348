#include "diskfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <wx/log.h>

#include "basalt/systempath.h"
#include "fileoffset.h"

namespace basalt {

wxIxaFile::wxIxaFile(const char* path, int32_t openMode, uint32_t creator, uint32_t type)
    : IxaFile(openMode), m_path(path)
{
    if (!path || !*path)
        return;
    wxLogNull quiet;
    const wxString name = wxString::FromUTF8(path);
    if (openMode == 1) {
        m_file.Open(name, wxFile::read);
    } else if (openMode == 2) {
        m_file.Open(name, wxFile::read_write);
    } else {
        // A created file is also readable, so that what was written can be
        // read back or mapped through the same file.
        const std::string native = SystemPath(name);
        const int fd = native.empty() ? -1 : ::open(native.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd >= 0)
            m_file.Attach(fd);
        m_creator = creator;
        m_type = type;
    }
}

uint32_t wxIxaFile::Read(void* destination, uint32_t count)
{
    if (!m_file.IsOpened() || count == 0)
        return 0;
    // The toolkit reports an error as -1, which is never a byte count.
    const ssize_t got = m_file.Read(destination, count);
    return got < 0 ? 0 : uint32_t(got);
}

uint32_t wxIxaFile::Write(const void* source, uint32_t count)
{
    if (!m_file.IsOpened() || count == 0)
        return 0;
    return uint32_t(m_file.Write(source, count));
}

int64_t wxIxaFile::Tell()
{
    if (!m_file.IsOpened())
        return 0;
    const wxFileOffset position = m_file.Tell();
    return position < 0 ? 0 : position;
}

int64_t wxIxaFile::Seek(int64_t offset, int32_t origin)
{
    if (!m_file.IsOpened())
        return 0;
    // A target before the start goes to the start, as in the other files;
    // the toolkit refuses negative targets.
    int64_t target = offset;
    if (origin == 1)
        target = AddOffsets(Tell(), offset);
    else if (origin == 2)
        target = AddOffsets(m_file.Length(), offset);
    if (target < 0)
        target = 0;
    const wxFileOffset result = m_file.Seek(target, wxFromStart);
    return result < 0 ? Tell() : result;
}

void* wxIxaFile::DoMap()
{
    if (m_mapping)
        return m_mapping;
    if (!m_file.IsOpened())
        return nullptr;
    const wxFileOffset length = m_file.Length();
    if (length <= 0)
        return nullptr;
    void* data = ::mmap(nullptr, size_t(length), PROT_READ, MAP_PRIVATE, m_file.fd(), 0);
    if (data == MAP_FAILED)
        return nullptr;
    m_mapping = data;
    m_mappingLength = uint64_t(length);
    return data;
}

void wxIxaFile::DoUnmap()
{
    if (m_mapping)
        ::munmap(m_mapping, size_t(m_mappingLength));
    m_mapping = nullptr;
    m_mappingLength = 0;
}

void wxIxaFile::Release()
{
    DoUnmap();
    m_file.Close();
    delete this;
}

} // namespace basalt
