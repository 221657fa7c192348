// Reads a file through a buffer, so that decoders taking a byte or one pixel
// at a time (run-length packets) do not cost a file call each.
#pragma once

#include <cstdint>
#include <memory>

#include "basalt/file.h"

namespace codec {

class BufferedReader {
public:
    explicit BufferedReader(basalt::IxaFile* file);

    // All `count` bytes, or false at the end of the file or on a read error.
    bool Read(uint8_t* destination, uint32_t count);

private:
    static constexpr uint32_t kSize = 0x10000;

    bool Refill();

    basalt::IxaFile* m_file;
    std::unique_ptr<uint8_t[]> m_buffer;
    uint32_t m_position = 0;
    uint32_t m_fill = 0;
};

}  // namespace codec
