#pragma once
// Memory primitives used by every owning container, string and image of the
// base library, a growable byte buffer, a millisecond sleep and the single
// process-wide begin/end callback slot. No toolkit dependency.

#include <cstddef>
#include <cstdint>

namespace basalt {

// Allocation goes through the C library's allocator; results are not checked.
void* MemAlloc(uint64_t n);
void MemFree(void* p);  // null is ignored

void* MemCopy(void* dst, const void* src, uint64_t n);  // ranges must not overlap
void* MemMove(void* dst, const void* src, uint64_t n);  // overlap allowed
bool MemEqual(const void* a, const void* b, uint64_t n);
void* MemSet(void* dst, int value, uint64_t n);

// Write count copies of a little-endian value one after another. The
// destination may have any alignment.
void MemFill16(void* dst, uint16_t value, uint64_t count);
void MemFill24(void* dst, uint32_t value, uint64_t count);  // low three bytes
void MemFill32(void* dst, uint32_t value, uint64_t count);
void MemFill48(void* dst, uint64_t value, uint64_t count);  // low 48 bits: words low, middle, high
void MemFill64(void* dst, uint64_t value, uint64_t count);

// Copies bytesPerRow bytes from each of rows source rows to the matching
// destination row. Strides are signed so bottom-up images work.
void MemCopy2D(void* dst, const void* src, uint64_t bytesPerRow, uint64_t rows,
               int64_t dstStride, int64_t srcStride);

// A growable byte buffer whose bytes may also belong to someone else
// (m_external), in which case they are never freed here.
class ByteBuffer {
public:
    ByteBuffer() = default;
    ~ByteBuffer() { Free(); }
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;

    // Sets the size in use, reallocating to a power of two (at least 256)
    // when the buffer is too small, or when shrinkDivisor is not 0 and n is
    // below capacity / shrinkDivisor. Kept bytes: min(old size, n).
    void SetSize(int n, int shrinkDivisor = 0);
    void Free();

    uint8_t* Data() const { return m_data; }
    int Size() const { return m_size; }
    int Capacity() const { return m_capacity; }
    bool IsExternal() const { return m_external; }

    uint8_t* m_data = nullptr;
    int m_size = 0;
    bool m_external = false;
    int m_capacity = 0;
};

void SleepMs(uint32_t milliseconds);

using GlobalCallback = void (*)(bool begin);
// Stores fn in the process-wide slot, replacing any earlier one.
void SetGlobalCallback(GlobalCallback fn);
GlobalCallback GetGlobalCallback();

}  // namespace basalt
