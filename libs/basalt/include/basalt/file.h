#pragma once
// The system's own file input and output: one abstract file, IxaFile, with a
// file in memory (MemFile) and a read cache over any other file
// (BufferedFile). Disk files come from the disk file system (filesys.h).
// Positions and lengths are 64-bit; a single read or write moves at most
// 4 GiB - 1 bytes. Typed values are stored little-endian.

#include <cstdint>

#include "basalt/strings.h"

namespace basalt {

class IxaFile {
public:
    IxaFile(const IxaFile&) = delete;
    IxaFile& operator=(const IxaFile&) = delete;

    // 0 created (new and empty), 1 opened for reading, 2 for reading and
    // writing.
    int32_t GetOpenMode() const { return m_openMode; }
    int32_t GetMapCount() const { return m_mapCount; }

    // A file that serves reads of this one through a cache; closing it
    // closes this file too. Files in memory return themselves.
    virtual IxaFile* BufferedView();
    // Return the bytes moved and advance the position by them; a failure
    // shows only as a short count.
    virtual uint32_t Read(void* destination, uint32_t count) = 0;
    virtual uint32_t Write(const void* source, uint32_t count) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Length();
    // Cuts the file at the position; false when the file cannot.
    virtual bool Truncate();
    // origin 0 from the start, 1 from the position, 2 from the end. Returns
    // the new position.
    virtual int64_t Seek(int64_t offset, int32_t origin) = 0;

protected:
    IxaFile() = default;
    explicit IxaFile(int32_t openMode) : m_openMode(openMode) {}
    virtual ~IxaFile();
    // Frees everything and deletes the object; reached through Close.
    virtual void Release();
    virtual void* DoMap();
    virtual void DoUnmap();

public:
    virtual string GetPath();

    // The whole content in memory, or null. Every Map is paired with an
    // Unmap or ended by Close.
    void* Map();
    void Unmap();
    // Ends any mapping and deletes the file; the pointer is dead afterwards.
    void Close();

    string GetName() { return GetPath(); }
    // Seeks and tells whether the position landed exactly where asked.
    bool SeekExact(int64_t offset, int32_t origin);
    bool IsEof();

    // A short read gives 0.
    int32_t ReadInt32();
    int64_t ReadInt64();
    double ReadDouble();
    uint32_t WriteByte(uint8_t value);
    uint32_t WriteInt32(int32_t value);
    uint32_t WriteInt64(int64_t value);
    uint32_t WriteDouble(double value);
    // The text and its terminating NUL.
    uint32_t WriteCString(const char* text);
    // The text, then the ending: 1 NUL, 2 CR, 3 LF, 4 CR LF, others none.
    uint32_t WriteString(const char* text, int ending);

    // The next line; CR LF, LF CR, CR, LF and NUL each end one line.
    string ReadLine();
    // The next NUL-terminated text.
    string ReadCString();
    // Appends entries until the end or maxCount (when >= 0). flags bit 0:
    // NUL-terminated texts instead of lines; bit 1: an ending at the end of
    // the file gives one more, empty entry. Returns the number appended.
    int ReadLines(Strings& list, int32_t maxCount = -1, uint32_t flags = 0);
    // Writes entries first ... first + count - 1 (cut to the list), each
    // with the ending, the last one only when endingAfterLast.
    bool WriteLines(const Strings& list, uint32_t first, uint64_t count, int ending, bool endingAfterLast);

protected:
    int32_t m_openMode = 0;
    int32_t m_mapCount = 0;

private:
    string ReadTerminated(bool lines);
};

// Closes the file a pointer points to (when both are non-null) and clears
// the pointer.
void CloseIxaFile(IxaFile*& file);

// A file held in a growable block of memory, or over memory of the caller
// that it writes in place until a write reaches past its end.
class MemFile : public IxaFile {
public:
    static MemFile* CreateOver(void* data, int64_t length);
    static MemFile* CreateEmpty();

    IxaFile* BufferedView() override { return this; }
    uint32_t Read(void* destination, uint32_t count) override;
    // Returns 0 and changes nothing when the block cannot grow.
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override { return m_position; }
    bool Truncate() override;
    int64_t Seek(int64_t offset, int32_t origin) override;

    uint8_t* Data() const { return m_data; }
    int64_t Size() const { return m_size; }
    int64_t Capacity() const { return m_capacity; }
    bool OwnsData() const { return m_owned; }

protected:
    MemFile(int32_t openMode) : IxaFile(openMode) {}
    void Release() override;
    void* DoMap() override { return m_data; }
    void DoUnmap() override {}

private:
    bool Grow(int64_t size);

    uint8_t* m_data = nullptr;
    int64_t m_capacity = 0;
    int64_t m_size = 0;
    int64_t m_position = 0;
    bool m_owned = false;
};

// A read cache with direction-aware read-ahead over another file, which it
// owns.
class BufferedFile : public IxaFile {
public:
    static constexpr uint32_t kCacheSize = 0x20000;

    explicit BufferedFile(IxaFile* inner);

    IxaFile* BufferedView() override { return this; }
    uint32_t Read(void* destination, uint32_t count) override;
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override { return m_position; }
    int64_t Length() override { return m_length; }
    int64_t Seek(int64_t offset, int32_t origin) override;

    // The cached window, for tests of the read-ahead.
    int64_t WindowStart() const { return m_windowStart; }
    uint32_t WindowFill() const { return m_windowFill; }

protected:
    void Release() override;
    void* DoMap() override;
    void DoUnmap() override;

private:
    bool Refill(int64_t position);
    uint32_t ReadDirect(uint8_t* destination, uint32_t count);
    void SeekInner(int64_t position);
    void DiscardCache();

    IxaFile* m_inner;
    int64_t m_innerPosition = 0;
    int64_t m_length = 0;
    uint8_t* m_cache = nullptr;
    int64_t m_windowStart = 0;
    uint32_t m_windowFill = 0;
    uint32_t m_cacheCapacity = 0;
    float m_direction = 0;
    int64_t m_position = 0;
};

} // namespace basalt
