/*
 * File helpers for the codec tests. MemoryFile fills a MemFile and rewinds it. VectorFile reads
 * and writes a shared vector and cuts writes at a capacity, modelling a full disk. MemorySink
 * hands one such file to an encoder while keeping the vector for the test. FailingFile cuts writes
 * at a capacity, optionally accepting everything after the first short write. The rest create and
 * remove temporary folders and read or write whole files.
 */
#include "test_files.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testfiles {

basalt::IxaFile* MemoryFile(const std::vector<uint8_t>& bytes) {
    basalt::MemFile* file = basalt::MemFile::CreateEmpty();
    if (!bytes.empty()) file->Write(bytes.data(), uint32_t(bytes.size()));
    // Rewound so a reader starts at byte 0.
    file->Seek(0, 0);
    return file;
}

namespace {

// The destructor is protected, so the object is deleted only through Release.
class VectorFile : public basalt::IxaFile {
public:
    // Writes stop at the capacity, as on a full disk.
    VectorFile(std::shared_ptr<std::vector<uint8_t>> bytes, uint64_t capacity)
        : basalt::IxaFile(0), m_bytes(std::move(bytes)), m_capacity(capacity) {}
    uint32_t Read(void* destination, uint32_t count) override {
        const int64_t left = int64_t(m_bytes->size()) - m_position;
        // Reads stop at the end of the data; a position at or past the end reads nothing.
        const uint32_t n = left <= 0 ? 0 : (uint64_t(left) < count ? uint32_t(left) : count);
        if (n) std::memcpy(destination, m_bytes->data() + m_position, n);
        m_position += n;
        return n;
    }
    uint32_t Write(const void* source, uint32_t count) override {
        uint64_t end = uint64_t(m_position) + count;
        // Capacity 10, position 8, count 5 gives end 10, so 2 bytes are written. At or past the
        // capacity, nothing is written.
        if (end > m_capacity) end = m_capacity > uint64_t(m_position) ? m_capacity : uint64_t(m_position);
        const uint32_t n = uint32_t(end - uint64_t(m_position));
        // The vector is shared, so the test still sees the bytes after the encoder releases the
        // file.
        if (m_bytes->size() < end) m_bytes->resize(end);
        if (n) std::memcpy(m_bytes->data() + m_position, source, n);
        m_position += n;
        return n;
    }
    int64_t Tell() override { return m_position; }
    int64_t Seek(int64_t offset, int32_t origin) override {
        // Origins 0, 1 and 2 are start, current and end. The target is clamped to the data, so a
        // seek never extends the file.
        int64_t target = origin == 1 ? m_position + offset : origin == 2 ? int64_t(m_bytes->size()) + offset : offset;
        if (target < 0) target = 0;
        if (target > int64_t(m_bytes->size())) target = int64_t(m_bytes->size());
        return m_position = target;
    }

protected:
    ~VectorFile() override = default;
    void Release() override { delete this; }

private:
    std::shared_ptr<std::vector<uint8_t>> m_bytes;
    uint64_t m_capacity;
    int64_t m_position = 0;
};

}  // namespace

basalt::IxaFile* CappedMemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes, uint64_t capacity) {
    return new VectorFile(std::move(bytes), capacity);
}

MemorySink::MemorySink() : m_bytes(std::make_shared<std::vector<uint8_t>>()) {}

basalt::IxaFile* MemorySink::Take() {
    // Only one file is handed out, so the vector has a single writer.
    if (m_taken) throw std::logic_error("MemorySink::Take twice");
    m_taken = true;
    return new VectorFile(m_bytes, UINT64_MAX);
}

FailingFile::FailingFile(uint64_t capacity, bool thenSucceed)
    : basalt::IxaFile(0), m_capacity(capacity), m_thenSucceed(thenSucceed) {}

uint32_t FailingFile::Read(void*, uint32_t) { return 0; }

uint32_t FailingFile::Write(const void*, uint32_t count) {
    ++m_attempts;
    // Capacity 100, position 90, count 20 writes 10 and marks the failure. With thenSucceed, every
    // later write is taken in full.
    uint64_t room = m_capacity > uint64_t(m_position) ? m_capacity - uint64_t(m_position) : 0;
    if (m_thenSucceed && m_failedOnce) room = count;
    const uint32_t n = room < count ? uint32_t(room) : count;
    if (n < count) m_failedOnce = true;
    m_position += n;
    return n;
}

int64_t FailingFile::Seek(int64_t offset, int32_t origin) {
    // Any origin other than 1 is taken as an absolute offset.
    m_position = origin == 1 ? m_position + offset : offset;
    if (m_position < 0) m_position = 0;
    return m_position;
}

std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "imagecodec-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place in the string's buffer, which then names the new
    // folder.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void RemoveTree(const std::string& path) {
    std::error_code ignored;
    // Errors are ignored, so a missing path is not a problem.
    std::filesystem::remove_all(path, ignored);
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopenable file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace testfiles
