/*
 * Thin wrappers over the C memory calls, pattern fills of 2 to 8 byte values, a strided row copy,
 * a growable byte buffer that may hold memory it does not own (m_external), a millisecond sleep
 * and one process-wide callback slot. The buffer's SetSize, Free and move operations release
 * m_data only when m_external is false, and afterwards leave it false.
 */
#include "basalt/memory.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace basalt {

void* MemAlloc(uint64_t n) { return std::malloc(n); }

void MemFree(void* p) { std::free(p); }

void* MemCopy(void* dst, const void* src, uint64_t n) {
    // Skipping the call when n is 0 lets callers pass null pointers with an empty length, which
    // memcpy, memmove and memset themselves do not allow.
    if (n)
        std::memcpy(dst, src, n);
    return dst;
}

void* MemMove(void* dst, const void* src, uint64_t n) {
    if (n)
        std::memmove(dst, src, n);
    return dst;
}

bool MemEqual(const void* a, const void* b, uint64_t n) {
    // Zero bytes compare equal without reading either pointer.
    return n == 0 || std::memcmp(a, b, n) == 0;
}

void* MemSet(void* dst, int value, uint64_t n) {
    if (n)
        std::memset(dst, value, n);
    return dst;
}

namespace {

// Writes count copies of the low `width` bytes of value, little-endian.
// Byte-wise pattern and memcpy keep it free of alignment assumptions.
template <unsigned width>
void FillPattern(void* dst, uint64_t value, uint64_t count) {
    // Lowest byte first: MemFill24 with 0x112233 writes 33 22 11 for each pixel, and bits above
    // the width are dropped.
    uint8_t pattern[width];
    for (unsigned i = 0; i < width; ++i)
        pattern[i] = static_cast<uint8_t>(value >> (8 * i));
    auto* out = static_cast<uint8_t*>(dst);
    for (uint64_t i = 0; i < count; ++i, out += width)
        std::memcpy(out, pattern, width);
}

}  // namespace

void MemFill16(void* dst, uint16_t value, uint64_t count) { FillPattern<2>(dst, value, count); }
void MemFill24(void* dst, uint32_t value, uint64_t count) { FillPattern<3>(dst, value, count); }
void MemFill32(void* dst, uint32_t value, uint64_t count) { FillPattern<4>(dst, value, count); }
void MemFill48(void* dst, uint64_t value, uint64_t count) { FillPattern<6>(dst, value, count); }
void MemFill64(void* dst, uint64_t value, uint64_t count) { FillPattern<8>(dst, value, count); }

void MemCopy2D(void* dst, const void* src, uint64_t bytesPerRow, uint64_t rows,
               int64_t dstStride, int64_t srcStride) {
    if (rows == 0 || bytesPerRow == 0)
        return;
    const auto row = static_cast<int64_t>(bytesPerRow);
    // When both strides equal the row length the rows are contiguous, so one copy covers them all.
    // Otherwise the signed strides also allow rows to be walked backwards.
    if (dstStride == row && srcStride == row) {
        std::memcpy(dst, src, bytesPerRow * rows);
        return;
    }
    auto* d = static_cast<uint8_t*>(dst);
    const auto* s = static_cast<const uint8_t*>(src);
    for (uint64_t y = 0; y < rows; ++y, d += dstStride, s += srcStride)
        std::memcpy(d, s, bytesPerRow);
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_external(other.m_external),
      m_capacity(other.m_capacity) {
    // The source is left empty and owning nothing, so a later Free on it releases no memory twice.
    other.m_data = nullptr;
    other.m_size = other.m_capacity = 0;
    other.m_external = false;
}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        Free();
        m_data = other.m_data;
        m_size = other.m_size;
        m_external = other.m_external;
        m_capacity = other.m_capacity;
        other.m_data = nullptr;
        other.m_size = other.m_capacity = 0;
        other.m_external = false;
    }
    return *this;
}

void ByteBuffer::SetSize(int n, int shrinkDivisor) {
    if (n < 0)
        n = 0;
    const bool grow = m_capacity < n;
    // Reallocates to grow, or when shrinkDivisor is positive and n falls below capacity /
    // shrinkDivisor. For example, capacity 1024, divisor 4 and n = 200 give a new 256-byte block.
    const bool shrink = shrinkDivisor > 0 && n < m_capacity / shrinkDivisor;
    if (grow || shrink) {
        int64_t capacity = 256;
        while (capacity < n)
            capacity *= 2;
        auto* data = static_cast<uint8_t*>(MemAlloc(static_cast<uint64_t>(capacity)));
        // Only the bytes both sizes share are kept; after growth the new tail is uninitialised.
        const int keep = m_size < n ? m_size : n;
        if (m_data && keep > 0)
            MemCopy(data, m_data, static_cast<uint64_t>(keep));
        // External memory is only dropped here, never freed.
        if (!m_external)
            MemFree(m_data);
        m_data = data;
        m_external = false;
        // A size near INT_MAX rounds up to 2^31, which an int cannot hold.
        m_capacity = capacity > 0x7fffffff ? 0x7fffffff : static_cast<int>(capacity);
    }
    m_size = n;
}

void ByteBuffer::Free() {
    if (!m_external)
        MemFree(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_external = false;
}

void SleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {
// One slot for the whole process: SetGlobalCallback overwrites it, and GetGlobalCallback returns
// the last value set, or null.
GlobalCallback g_globalCallback = nullptr;
}

void SetGlobalCallback(GlobalCallback fn) { g_globalCallback = fn; }

GlobalCallback GetGlobalCallback() { return g_globalCallback; }

}  // namespace basalt
