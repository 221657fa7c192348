#include "imagecodec/ixafileio.h"

#include <exiv2/error.hpp>

#include <cstdio>

#include "basalt/file.h"

namespace codec {

IxaFileIo::IxaFileIo(basalt::IxaFile* file) : m_file(file), m_startPosition(0), m_mapCount(0) {
    if (!m_file) return;
    m_startPosition = m_file->Tell();
    m_file->Seek(0, 0);
}

IxaFileIo::~IxaFileIo() {
    if (!m_file) return;
    // Only the mappings made here: the caller may hold one of its own.
    while (m_mapCount > 0) {
        m_file->Unmap();
        --m_mapCount;
    }
    m_file->Seek(m_startPosition, 0);
}

int IxaFileIo::open() { return 0; }

int IxaFileIo::close() { return 0; }

long IxaFileIo::write(const Exiv2::byte* data, long wcount) {
    if (!m_file || !data || wcount <= 0) return 0;
    return long(m_file->Write(data, uint32_t(wcount)));
}

long IxaFileIo::write(Exiv2::BasicIo&) { return 0; }

int IxaFileIo::putb(Exiv2::byte data) {
    if (!m_file) return EOF;
    return m_file->WriteByte(data) == 1 ? int(data) : EOF;
}

Exiv2::DataBuf IxaFileIo::read(long rcount) {
    if (!m_file || rcount <= 0) return Exiv2::DataBuf();
    // A count taken from a damaged file must not become a huge allocation:
    // no more than what is left can be read anyway.
    const int64_t left = m_file->Length() - m_file->Tell();
    if (left <= 0) return Exiv2::DataBuf();
    if (rcount > left) rcount = long(left);
    Exiv2::DataBuf buffer(rcount);
    const long got = read(buffer.pData_, rcount);
    if (got < rcount) buffer.size_ = got < 0 ? 0 : got;
    return buffer;
}

long IxaFileIo::read(Exiv2::byte* buf, long rcount) {
    if (!m_file || !buf || rcount <= 0) return 0;
    const uint32_t count = rcount > 0x7FFFFFFFL ? 0x7FFFFFFFu : uint32_t(rcount);
    const uint32_t got = m_file->Read(buf, count);
    return got > count ? 0 : long(got);
}

int IxaFileIo::getb() {
    Exiv2::byte value = 0;
    return read(&value, 1) == 1 ? int(value) : EOF;
}

void IxaFileIo::transfer(Exiv2::BasicIo&) {}

int IxaFileIo::seek(long offset, Exiv2::BasicIo::Position pos) {
    if (!m_file) return 1;
    int origin = 0;
    int64_t target = offset;
    if (pos == Exiv2::BasicIo::cur) {
        origin = 1;
        target = m_file->Tell() + offset;
    } else if (pos == Exiv2::BasicIo::end) {
        origin = 2;
        target = m_file->Length() + offset;
    }
    // A seek before the start fails and leaves the position alone, as it does
    // on a plain file: clamped to 0 it would send exiv2's block walkers over
    // a damaged file back to the beginning for ever.
    if (target < 0) return 1;
    const int64_t result = m_file->Seek(target, 0);
    return (origin == 0 && result != offset) ? 1 : 0;
}

Exiv2::byte* IxaFileIo::mmap(bool) {
    if (!m_file) throw Exiv2::Error(Exiv2::kerCallFailed, path(), "no file", "mmap");
    void* data = m_file->Map();
    ++m_mapCount;
    if (!data) throw Exiv2::Error(Exiv2::kerCallFailed, path(), "mapping failed", "mmap");
    return static_cast<Exiv2::byte*>(data);
}

int IxaFileIo::munmap() {
    if (m_file && m_mapCount > 0) {
        m_file->Unmap();
        --m_mapCount;
    }
    return 0;
}

long IxaFileIo::tell() const { return m_file ? long(m_file->Tell()) : -1; }

size_t IxaFileIo::size() const { return m_file ? size_t(m_file->Length()) : size_t(-1); }

bool IxaFileIo::isopen() const { return true; }

int IxaFileIo::error() const { return m_file ? 0 : 1; }

bool IxaFileIo::eof() const { return !m_file || m_file->IsEof(); }

std::string IxaFileIo::path() const { return m_file ? std::string(m_file->GetName().c_str()) : std::string(); }

}  // namespace codec
