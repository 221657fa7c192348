#pragma once
// Little-endian packing of parameter values: a writer that appends to a
// byte vector and a bounds-checked cursor over a finished block.

#include <cstdint>
#include <cstring>
#include <vector>

namespace gfx::detail {

class BlockWriter {
public:
    void Int(int32_t v)
    {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Double(double v)
    {
        uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void Text(const char* s)
    {
        if (s)
            m_bytes.insert(m_bytes.end(), s, s + std::strlen(s));
        m_bytes.push_back(0);
    }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads stop at the end of the block: a value that does not fit reads as 0
// and leaves the cursor invalid.
class BlockCursor {
public:
    BlockCursor(const uint8_t* data, int64_t size, int64_t offset = 0) : m_data(data), m_size(size), m_pos(offset)
    {
        m_ok = data != nullptr && offset >= 0 && offset <= size;
    }
    bool Ok() const { return m_ok; }
    int64_t Position() const { return m_pos; }

    bool Skip(int64_t n)
    {
        if (!m_ok || n < 0 || n > m_size - m_pos)
            return m_ok = false;
        m_pos += n;
        return true;
    }
    int32_t Int()
    {
        if (!m_ok || m_size - m_pos < 4)
            return m_ok = false, 0;
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 4;
        return static_cast<int32_t>(u);
    }
    double Double()
    {
        if (!m_ok || m_size - m_pos < 8)
            return m_ok = false, 0.0;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= static_cast<uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 8;
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    // The NUL-terminated text at the cursor; null when no NUL ends it.
    const char* Text()
    {
        if (!m_ok)
            return nullptr;
        const void* nul = std::memchr(m_data + m_pos, 0, static_cast<size_t>(m_size - m_pos));
        if (!nul)
            return m_ok = false, nullptr;
        const char* s = reinterpret_cast<const char*>(m_data + m_pos);
        m_pos = static_cast<const uint8_t*>(nul) - m_data + 1;
        return s;
    }

private:
    const uint8_t* m_data;
    int64_t m_size;
    int64_t m_pos;
    bool m_ok;
};

// Writes v little-endian at offset; false when it does not fit.
inline bool PutInt(uint8_t* data, int64_t size, int64_t offset, int32_t v)
{
    if (!data || offset < 0 || size - offset < 4)
        return false;
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        data[offset + i] = static_cast<uint8_t>(u >> (8 * i));
    return true;
}

inline bool PutDouble(uint8_t* data, int64_t size, int64_t offset, double v)
{
    if (!data || offset < 0 || size - offset < 8)
        return false;
    uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i)
        data[offset + i] = static_cast<uint8_t>(u >> (8 * i));
    return true;
}

}  // namespace gfx::detail
