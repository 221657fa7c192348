#pragma once
// A file on disk over the toolkit's file, with read-only private mapping.
// Made only by the disk file system.

#include <cstdint>

#include <wx/file.h>

#include "basalt/file.h"

namespace basalt {

class wxIxaFile : public IxaFile {
public:
    // Nothing is opened for a null or empty path; IsOpened tells.
    wxIxaFile(const char* path, int32_t openMode, uint32_t creator = 0, uint32_t type = 0);

    bool IsOpened() const { return m_file.IsOpened(); }

    uint32_t Read(void* destination, uint32_t count) override;
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override;
    int64_t Seek(int64_t offset, int32_t origin) override;
    string GetPath() override { return m_path; }

protected:
    void Release() override;
    void* DoMap() override;
    void DoUnmap() override;

private:
    wxFile m_file;
    string m_path;
    void* m_mapping = nullptr;
    uint64_t m_mappingLength = 0;
    uint32_t m_creator = 0;
    uint32_t m_type = 0;
};

} // namespace basalt
