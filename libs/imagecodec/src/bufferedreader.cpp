/*
 * Serves reads from a 64 KiB buffer. Read copies what is buffered and calls Refill whenever the
 * buffer runs out. A refill that brings no data ends the read with false, after some bytes may
 * already have been copied.
 */
#include "bufferedreader.h"

#include <cstring>

namespace codec {

BufferedReader::BufferedReader(basalt::IxaFile* file) : m_file(file), m_buffer(new uint8_t[kSize]) {}

bool BufferedReader::Read(uint8_t* destination, uint32_t count) {
    while (count > 0) {
        if (m_position == m_fill && !Refill()) return false;
        // Takes the smaller of what is still wanted and what the buffer holds.
        const uint32_t n = count < m_fill - m_position ? count : m_fill - m_position;
        std::memcpy(destination, m_buffer.get() + m_position, n);
        m_position += n;
        destination += n;
        count -= n;
    }
    return true;
}

bool BufferedReader::Refill() {
    m_position = 0;
    m_fill = m_file->Read(m_buffer.get(), kSize);
    // A count beyond what was asked for is not trusted as data.
    if (m_fill > kSize) m_fill = 0;
    return m_fill > 0;
}

}  // namespace codec
