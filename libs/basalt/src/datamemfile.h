#pragma once
// The file that the in-memory file system hands out for writing: a memory
// file whose content becomes the entry of its name when it is closed.

#include "basalt/file.h"
#include "basalt/filesys.h"

namespace basalt {

class DataMemFile : public IxaFile {
public:
    DataMemFile(IxaFile* inner, DataFileSys* owner, const char* name)
        : IxaFile(inner->GetOpenMode()), m_inner(inner), m_owner(owner), m_name(name)
    {
    }

    IxaFile* BufferedView() override { return this; }
    uint32_t Read(void* destination, uint32_t count) override { return m_inner->Read(destination, count); }
    uint32_t Write(const void* source, uint32_t count) override { return m_inner->Write(source, count); }
    int64_t Tell() override { return m_inner->Tell(); }
    int64_t Length() override { return m_inner->Length(); }
    bool Truncate() override { return m_inner->Truncate(); }
    int64_t Seek(int64_t offset, int32_t origin) override { return m_inner->Seek(offset, origin); }
    string GetPath() override { return m_name; }

protected:
    void* DoMap() override { return m_inner->Map(); }
    void DoUnmap() override { m_inner->Unmap(); }
    void Release() override;

private:
    IxaFile* m_inner;
    DataFileSys* m_owner;
    string m_name;
};

} // namespace basalt
