#pragma once
// File systems hand out files by path and do the usual work on paths. Two
// exist: the disk (wxIxaFileSys) and a store of named blocks kept in memory
// (DataFileSys), whose folder separator is the backslash. Paths are UTF-8.
// Files returned belong to the caller, who ends them with IxaFile::Close.

#include <atomic>
#include <cstdint>

#include "basalt/file.h"
#include "basalt/strings.h"

namespace basalt {

// Local time.
struct FileTime {
    uint32_t day;          // 1 ... 31
    uint32_t month;        // 0 = January ... 11
    uint32_t year;
    uint32_t hour;
    uint32_t minute;
    uint32_t second;
    uint32_t millisecond;
};

class FileSys {
public:
    // List flags.
    static constexpr uint32_t kListSubfolders = 1;
    static constexpr uint32_t kListFolders = 2;  // in-memory system only
    static constexpr uint32_t kListFullPaths = 4;
    // ReadLines flags are those of IxaFile::ReadLines; WriteLines flags:
    static constexpr uint32_t kWriteAppend = 1;
    static constexpr uint32_t kWriteNoEndingAfterLast = 2;
    // A copy's control word: another thread stores this to cancel it.
    static constexpr int64_t kCopyCancel = -1;

    virtual ~FileSys();

    virtual uint32_t GetCapabilities() = 0;
    // Creates a new, empty file, replacing an existing one.
    virtual IxaFile* Create(const char* path, uint32_t creator = 0, uint32_t type = 0) = 0;
    virtual IxaFile* OpenRead(const char* path) = 0;
    virtual IxaFile* OpenUpdate(const char* path) = 0;
    virtual bool FileExists(const char* path) = 0;
    virtual bool DirExists(const char* path) = 0;
    // flags: kListSubfolders, kListFolders, kListFullPaths. Returns the number
    // of texts appended.
    virtual int List(Strings& list, const char* path, uint32_t flags) = 0;
    virtual bool Remove(const char* path) = 0;
    // Renames, replacing an existing target.
    virtual bool Rename(const char* oldPath, const char* newPath) = 0;
    virtual bool MakeDir(const char* path) = 0;

    // Copies the source from its position to its end into a temporary file
    // beside the destination, which replaces the destination only when the
    // copy is complete and was not cancelled; otherwise the destination is
    // untouched and the temporary file removed. The source's position is
    // restored. buffer may be null (one of bufferSize bytes is allocated).
    // copied, when given, follows the bytes copied. control, when given,
    // receives the byte count to copy; storing kCopyCancel in it (also
    // before the call) cancels the copy.
    virtual bool CopyFromFile(IxaFile* source, const char* destination, uint32_t bufferSize, void* buffer = nullptr,
                              uint64_t* copied = nullptr, std::atomic<int64_t>* control = nullptr);
    virtual bool CopyFile(const char* source, const char* destination, uint32_t bufferSize, void* buffer = nullptr,
                          uint64_t* copied = nullptr, std::atomic<int64_t>* control = nullptr);
    // The lines of a file (flags as IxaFile::ReadLines); -1 when it cannot be
    // opened.
    virtual int ReadLines(const char* path, Strings& list, uint32_t flags = 0);
    // flags: kWriteAppend, kWriteNoEndingAfterLast; ending as
    // IxaFile::WriteString. True when everything was written.
    virtual bool WriteLines(const char* path, const Strings& list, uint32_t flags, int ending);
    virtual bool GetTimes(const char* path, FileTime* modified, FileTime* created, FileTime* accessed);
    virtual int Reserved();
    virtual bool GetSize(const char* path, int64_t& size);
    // The access log lists each distinct path opened for reading once.
    virtual void StartAccessLog(const char* path);
    virtual void SetAccessLogPath(const char* path);
    virtual void LogAccess(const char* path);

    const string& GetAccessLogPath() const { return m_accessLogPath; }

protected:
    string m_accessLogPath;

private:
    string TemporaryPathBeside(const char* destination);
    bool m_loggingAccess = false;
};

// Deletes the file system a pointer points to and clears the pointer.
void DeleteFileSys(FileSys*& fileSys);

class wxIxaFileSys : public FileSys {
public:
    static FileSys* New();

    uint32_t GetCapabilities() override { return 3; }
    IxaFile* Create(const char* path, uint32_t creator = 0, uint32_t type = 0) override;
    IxaFile* OpenRead(const char* path) override;
    IxaFile* OpenUpdate(const char* path) override;
    bool FileExists(const char* path) override;
    bool DirExists(const char* path) override;
    int List(Strings& list, const char* path, uint32_t flags) override;
    bool Remove(const char* path) override;
    bool Rename(const char* oldPath, const char* newPath) override;
    bool MakeDir(const char* path) override;
    bool GetTimes(const char* path, FileTime* modified, FileTime* created, FileTime* accessed) override;
};

class DataFileSys : public FileSys {
public:
    // From a serialised block (null gives an empty file system). With copy
    // the entries' bytes are copied and owned; without, they stay in the
    // block, which must outlive the file system.
    static DataFileSys* New(const void* block = nullptr, bool copy = true);
    ~DataFileSys() override;

    uint32_t GetCapabilities() override { return 0; }
    IxaFile* Create(const char* path, uint32_t creator = 0, uint32_t type = 0) override;
    IxaFile* OpenRead(const char* path) override;
    IxaFile* OpenUpdate(const char* path) override;
    bool FileExists(const char* path) override;
    bool DirExists(const char* path) override;
    int List(Strings& list, const char* path, uint32_t flags) override;
    bool Remove(const char* path) override;
    bool Rename(const char* oldPath, const char* newPath) override;
    bool MakeDir(const char* path) override { return true; }

    // Records the bytes under the name (a copy, owned), or only the length
    // when the entry already lies at these bytes. False when the bytes do not
    // fit the directory's 32-bit length.
    bool StoreEntry(const char* name, const void* bytes, uint64_t length);
    size_t EntryCount();

private:
    DataFileSys();
    struct Entry;
    template <class Visit>
    void ForEachEntry(Visit visit);
    void AppendRecord(const char* name, const void* data, uint32_t length, uint32_t owned);
    bool RebuildDirectory(const char* name, const char* newName);

    MemFile* m_directory;
    // Owned bytes of removed or replaced entries: files opened over them may
    // still read them, so they are freed only with the file system.
    MemFile* m_retired;
};

} // namespace basalt
