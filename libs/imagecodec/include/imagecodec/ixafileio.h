// exiv2 input/output over a base-library file, so metadata is read from the
// same open file (disk, buffered, mapped or memory) as the pixels.
#pragma once

#include <exiv2/basicio.hpp>

#include <cstdint>
#include <string>

namespace basalt {
class IxaFile;
}

namespace codec {

class IxaFileIo : public Exiv2::BasicIo {
public:
    // Remembers the file's position and seeks to the start; the file is not owned.
    explicit IxaFileIo(basalt::IxaFile* file);
    // Gives up the mappings it made and seeks back to the remembered position.
    ~IxaFileIo() override;

    int open() override;
    int close() override;
    long write(const Exiv2::byte* data, long wcount) override;
    long write(Exiv2::BasicIo& src) override;
    int putb(Exiv2::byte data) override;
    Exiv2::DataBuf read(long rcount) override;
    long read(Exiv2::byte* buf, long rcount) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& src) override;
    int seek(long offset, Exiv2::BasicIo::Position pos) override;
    Exiv2::byte* mmap(bool isWriteable = false) override;
    int munmap() override;
    long tell() const override;
    size_t size() const override;
    bool isopen() const override;
    int error() const override;
    bool eof() const override;
    std::string path() const override;

private:
    basalt::IxaFile* m_file;
    int64_t m_startPosition;
    int32_t m_mapCount;
};

}  // namespace codec
