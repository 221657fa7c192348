// Files for codec tests: memory files over test bytes, a sink that keeps what
// an encoder wrote after the encoder closed it, a file whose writes fail
// after a given number of bytes, and temporary folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "basalt/file.h"

namespace testfiles {

// A memory file holding its own copy of the bytes, positioned at 0.
basalt::IxaFile* MemoryFile(const std::vector<uint8_t>& bytes);

// Writes go to a vector that outlives the file object.
class MemorySink {
public:
    MemorySink();
    // The file to hand to an encoder (which owns and closes it); once only.
    basalt::IxaFile* Take();
    const std::vector<uint8_t>& Bytes() const { return *m_bytes; }

private:
    std::shared_ptr<std::vector<uint8_t>> m_bytes;
    bool m_taken = false;
};

// A file over shared bytes, which outlive it: writes go into them up to
// `capacity` bytes, then write nothing (a full disk).
basalt::IxaFile* CappedMemoryFile(std::shared_ptr<std::vector<uint8_t>> bytes, uint64_t capacity);

// Accepts `capacity` bytes, then writes nothing (a full disk); with
// thenSucceed the first short write is followed by full writes again.
class FailingFile : public basalt::IxaFile {
public:
    explicit FailingFile(uint64_t capacity, bool thenSucceed = false);
    uint32_t Read(void* destination, uint32_t count) override;
    uint32_t Write(const void* source, uint32_t count) override;
    int64_t Tell() override { return m_position; }
    int64_t Seek(int64_t offset, int32_t origin) override;
    int WriteAttempts() const { return m_attempts; }

protected:
    ~FailingFile() override = default;
    void Release() override { delete this; }

private:
    uint64_t m_capacity;
    bool m_thenSucceed;
    bool m_failedOnce = false;
    int64_t m_position = 0;
    int m_attempts = 0;
};

std::string MakeTempDir();
void RemoveTree(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace testfiles
