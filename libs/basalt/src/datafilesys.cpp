/*
 * Implements an IxaFile file system held wholly in memory. A MemFile directory holds one record
 * per entry, and every lookup walks it with ForEachEntry, matching names case-insensitively. Files
 * opened for writing are DataMemFile objects whose Release hands their bytes to StoreEntry, so
 * written contents join the directory only at release. Removing or renaming rebuilds the
 * directory; owned blocks it drops go to m_retired and are freed only by the destructor.
 */
#include <cstring>
#include <limits>

#include "basalt/filesys.h"
#include "basalt/memory.h"
#include "datamemfile.h"

namespace basalt {

// One directory record: name and NUL, then the 8-byte address of the bytes,
// the u32 length and the u32 owned flag, all little-endian.
struct DataFileSys::Entry {
    const char* name;
    uint8_t* data;
    uint32_t length;
    uint32_t owned;
    // Points into the directory's own bytes, so Store rewrites the record in place.
    uint8_t* fields;  // where the address, length and owned flag are stored

    void Store(const void* newData, uint32_t newLength, uint32_t newOwned)
    {
        const uint64_t address = reinterpret_cast<uintptr_t>(newData);
        std::memcpy(fields, &address, 8);
        std::memcpy(fields + 8, &newLength, 4);
        std::memcpy(fields + 12, &newOwned, 4);
        data = static_cast<uint8_t*>(const_cast<void*>(newData));
        length = newLength;
        owned = newOwned;
    }
};

namespace {

constexpr int64_t kFieldBytes = 16;

bool SameName(const char* a, const char* b) { return StrCompareNoCase(a, b) == 0; }

void* CopyOf(const void* bytes, uint64_t length)
{
    // At least one byte is allocated, so a zero-length copy is still non-null, which callers take
    // as success.
    void* copy = MemAlloc(length ? length : 1);
    if (copy)
        MemCopy(copy, bytes, length);
    return copy;
}

} // namespace

// Visits the records in order while visit returns true. visit must not add
// records.
template <class Visit>
void DataFileSys::ForEachEntry(Visit visit)
{
    uint8_t* bytes = m_directory->Data();
    const int64_t size = m_directory->Size();
    int64_t offset = 0;
    while (offset < size) {
        const char* name = reinterpret_cast<const char*>(bytes + offset);
        // A name without a NUL runs to the directory's end, and the record check below then ends
        // the walk, as it does for a partial last record.
        const int64_t nameLength = int64_t(strnlen(name, size_t(size - offset)));
        if (offset + nameLength + 1 + kFieldBytes > size)
            return;
        Entry entry{name, nullptr, 0, 0, bytes + offset + nameLength + 1};
        uint64_t address = 0;
        std::memcpy(&address, entry.fields, 8);
        std::memcpy(&entry.length, entry.fields + 8, 4);
        std::memcpy(&entry.owned, entry.fields + 12, 4);
        entry.data = reinterpret_cast<uint8_t*>(uintptr_t(address));
        if (!visit(entry))
            return;
        offset += nameLength + 1 + kFieldBytes;
    }
}

DataFileSys::DataFileSys() : m_directory(MemFile::CreateEmpty()), m_retired(MemFile::CreateEmpty()) {}

DataFileSys::~DataFileSys()
{
    ForEachEntry([](Entry& entry) {
        if (entry.owned)
            MemFree(entry.data);
        return true;
    });
    m_directory->Close();
    const auto* retired = reinterpret_cast<const uint8_t*>(m_retired->Data());
    for (int64_t offset = 0; offset + 8 <= m_retired->Size(); offset += 8) {
        uint64_t address = 0;
        std::memcpy(&address, retired + offset, 8);
        MemFree(reinterpret_cast<void*>(uintptr_t(address)));
    }
    m_retired->Close();
}

void DataFileSys::AppendRecord(const char* name, const void* data, uint32_t length, uint32_t owned)
{
    // Records are only appended, so lookups see them in insertion order and the first of several
    // equal names wins.
    m_directory->Seek(0, 2);
    m_directory->WriteCString(name);
    m_directory->WriteInt64(int64_t(reinterpret_cast<uintptr_t>(data)));
    m_directory->WriteInt32(int32_t(length));
    m_directory->WriteInt32(int32_t(owned));
}

// The block starts with a u32 directory size, followed by that many bytes of records. Each record
// is a C-string name and three int32 values: the data offset counted from the byte after the size,
// the length, and the owned flag. With copy, every entry gets its own owned block; without it,
// entries point into block, which must outlive the file system.
DataFileSys* DataFileSys::New(const void* block, bool copy)
{
    auto* fileSys = new DataFileSys;
    if (!block)
        return fileSys;
    const auto* base = static_cast<const uint8_t*>(block);
    uint32_t directorySize = 0;
    std::memcpy(&directorySize, base, 4);
    MemFile* records = MemFile::CreateEmpty();
    records->Write(base + 4, directorySize);
    records->Seek(0, 0);
    while (!records->IsEof()) {
        const string name = records->ReadCString();
        if (records->Length() - records->Tell() < 12)
            break;
        const int32_t offset = records->ReadInt32();
        const int32_t length = records->ReadInt32();
        const int32_t owned = records->ReadInt32();
        if (offset < 0 || length < 0)
            continue;
        const uint8_t* data = base + 4 + offset;
        if (copy) {
            if (void* own = CopyOf(data, uint32_t(length)))
                fileSys->AppendRecord(name, own, uint32_t(length), 1);
        } else {
            fileSys->AppendRecord(name, data, uint32_t(length), uint32_t(owned));
        }
    }
    records->Close();
    return fileSys;
}

bool DataFileSys::StoreEntry(const char* name, const void* bytes, uint64_t length)
{
    // Lengths beyond the u32 length field are refused before anything changes.
    if (length > std::numeric_limits<uint32_t>::max())
        return false;
    bool found = false;
    bool stored = true;
    ForEachEntry([&](Entry& entry) {
        if (!SameName(entry.name, name))
            return true;
        found = true;
        if (entry.data == bytes) {
            // The file wrote in place: only the length changed.
            entry.Store(entry.data, uint32_t(length), entry.owned);
            return false;
        }
        void* copy = CopyOf(bytes, length);
        // When the copy fails, the old entry stays as it was and false is returned.
        if (!copy) {
            stored = false;
            return false;
        }
        if (entry.owned)
            MemFree(entry.data);
        entry.Store(copy, uint32_t(length), 1);
        return false;
    });
    if (found)
        return stored;
    void* copy = CopyOf(bytes, length);
    if (!copy)
        return false;
    AppendRecord(name, copy, uint32_t(length), 1);
    return true;
}

size_t DataFileSys::EntryCount()
{
    size_t count = 0;
    ForEachEntry([&](Entry&) {
        ++count;
        return true;
    });
    return count;
}

// Rebuilds the directory without the entries named name (newName null) or
// with them renamed to newName, which then replaces any other entry of that
// name. True when some entry was named name.
bool DataFileSys::RebuildDirectory(const char* name, const char* newName)
{
    bool matched = false;
    ForEachEntry([&](Entry& entry) {
        matched = matched || SameName(entry.name, name);
        return !matched;
    });
    if (!matched)
        return false;
    // Renaming to a different name drops existing entries of newName, so the renamed entry
    // replaces them; a change of letter case only drops nothing and just respells the entry.
    // Example: renaming a.txt to b.txt with both present leaves one record, b.txt, with a.txt's
    // data.
    const bool dropTarget = newName && !SameName(name, newName);
    MemFile* fresh = MemFile::CreateEmpty();
    ForEachEntry([&](Entry& entry) {
        const char* keptName = entry.name;
        const bool dropped = SameName(entry.name, name) ? !newName : dropTarget && SameName(entry.name, newName);
        if (dropped) {
            if (entry.owned)
                m_retired->WriteInt64(int64_t(reinterpret_cast<uintptr_t>(entry.data)));
            return true;
        }
        if (SameName(entry.name, name))
            keptName = newName;
        fresh->Seek(0, 2);
        fresh->WriteCString(keptName);
        // The 16 field bytes are copied unchanged, so kept entries keep their data, length and
        // owned flag.
        fresh->Write(entry.fields, uint32_t(kFieldBytes));
        return true;
    });
    m_directory->Close();
    m_directory = fresh;
    return true;
}

// The two numeric arguments are ignored; nothing enters the directory until the DataMemFile is
// released.
IxaFile* DataFileSys::Create(const char* path, uint32_t, uint32_t)
{
    return new DataMemFile(MemFile::CreateEmpty(), this, path);
}

IxaFile* DataFileSys::OpenRead(const char* path)
{
    LogAccess(path);
    IxaFile* file = nullptr;
    ForEachEntry([&](Entry& entry) {
        if (!SameName(entry.name, path))
            return true;
        // Of several entries with one name, only the first is opened; when no entry matches, the
        // result is null.
        file = MemFile::CreateOver(entry.data, entry.length);
        return false;
    });
    return file;
}

IxaFile* DataFileSys::OpenUpdate(const char* path)
{
    // The read file is wrapped so that changes are stored back at Release; a missing file is
    // created empty instead.
    if (IxaFile* file = OpenRead(path))
        return new DataMemFile(file, this, path);
    return Create(path);
}

bool DataFileSys::FileExists(const char* path)
{
    bool found = false;
    ForEachEntry([&](Entry& entry) {
        found = SameName(entry.name, path);
        return !found;
    });
    return found;
}

bool DataFileSys::DirExists(const char* path)
{
    string folder(path);
    if (folder.CharFromEnd(1) != '\\')
        folder.Append('\\');
    bool found = false;
    ForEachEntry([&](Entry& entry) {
        found = string(entry.name).DirPart().EqualsNoCase(folder);
        return !found;
    });
    return found;
}

int DataFileSys::List(Strings& list, const char* path, uint32_t flags)
{
    // Only the folder part of path is used and its file part is dropped, so every entry of that
    // folder is listed.
    const string folder = string(path).DirPart();
    const size_t folderLength = folder.Length();
    const size_t first = list.Count();
    ForEachEntry([&](Entry& entry) {
        const string name(entry.name);
        const string entryFolder = name.DirPart();
        const bool inside = (flags & kListSubfolders) && entryFolder.Length() >= folderLength &&
                            StrEqualN(entryFolder.c_str(), folder.c_str(), folderLength, false);
        if (!entryFolder.EqualsNoCase(folder) && !inside)
            return true;
        if (flags & kListFolders) {
            bool listed = false;
            // Each folder is listed once, checked only against what this call added, not against
            // what list already held.
            for (size_t k = first; k < list.Count() && !listed; ++k)
                listed = list[k] == entryFolder;
            if (!listed)
                list.Add(entryFolder);
        } else {
            list.Add((flags & kListFullPaths) ? name : name.FilePart());
        }
        return true;
    });
    return int(list.Count() - first);
}

bool DataFileSys::Remove(const char* path)
{
    // Returns true whether or not any entry was named path.
    RebuildDirectory(path, nullptr);
    return true;
}

bool DataFileSys::Rename(const char* oldPath, const char* newPath) { return RebuildDirectory(oldPath, newPath); }

void DataMemFile::Release()
{
    // The contents are stored before the inner file is closed, since the mapped bytes belong to
    // it; StoreEntry copies them unless they already are the entry's block.
    const void* bytes = m_inner->Map();
    m_owner->StoreEntry(m_name, bytes, uint64_t(m_inner->Length()));
    CloseIxaFile(m_inner);
    delete this;
}

} // namespace basalt
